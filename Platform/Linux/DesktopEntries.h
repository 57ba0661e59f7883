#pragma once
// Desktop entries as the desktop itself reads them (GIO): which entry has an identifier,
// what it shows, whether the desktop's launcher offers it, which entry opens a document by
// default, and starting an entry. GIO's headers stay in the source file: they clash with
// Qt's keywords, and callers see plain values only.
#include "Platform/Result.h"

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qb::desktop {

// The file of the entry with this identifier ("org.example.App" for
// "org.example.App.desktop") in the user's or the system's application folders, as the
// desktop resolves it; none when no entry has it or the desktop ignores it (Hidden, a
// TryExec or program that is not there).
std::optional<std::string> entryForID(const std::string& bundleID);

// What an entry's file says, as the desktop reads it.
struct EntryFacts {
    std::optional<std::string> id;    // without ".desktop"; none outside the application folders
    std::optional<std::string> name;  // in the user's language
    // The icon: a file's path when `iconIsFile`, else an icon name of the theme; none when
    // the entry names none.
    std::optional<std::string> icon;
    bool iconIsFile = false;
    std::string windowClass;  // "StartupWMClass", else the file's name without ".desktop"
    bool shown = true;        // false when the desktop's launcher does not offer it
    bool operator==(const EntryFacts&) const = default;
};
// None when the file is no entry the desktop would start.
std::optional<EntryFacts> readEntry(const std::string& location);

// The document's type ("text/plain"), from its name and its first bytes; none when the
// desktop cannot tell.
std::optional<std::string> contentType(const std::string& documentPath);
// The file of the entry that opens documents of the type by default, as the file manager
// would choose it (the mimeapps.list files, the desktop's own ones, the associations and
// each folder's mimeinfo.cache); none when nothing opens it.
std::optional<std::string> defaultEntryForType(const std::string& contentType);

// The shown name of the entry for a window class: one whose "StartupWMClass" is the class,
// else one whose identifier is the class (either case); none when no entry matches.
std::optional<std::string> nameForWindowClass(const std::string& windowClass);
// False when an entry for the class exists and the desktop's launcher does not offer it.
bool windowClassShown(const std::string& windowClass);

// What to hand the started program.
struct LaunchRequest {
    std::vector<std::string> files;      // paths of documents
    std::vector<std::string> urls;       // web addresses
    std::vector<std::string> arguments;  // put after the entry's own command line
    std::vector<std::pair<std::string, std::string>> environment;  // set for the program
};
// The window class the windows of a started application carry: the entry's (see
// `EntryFacts::windowClass`) or the program file's name; none when `application` is
// neither an entry the desktop would start nor a program file.
std::optional<std::string> launchWindowClass(const std::filesystem::path& application);
// Starts the entry (or the program file) as the desktop's launcher does: its command line
// with the field codes filled, never through a shell, in a terminal when it asks for one,
// with a startup notification id, detached in a session of its own. The process id of the
// first program started (0 when the desktop started it by other means), or why it could
// not start.
Result<int> launch(const std::filesystem::path& application, const LaunchRequest& request);

} // namespace qb::desktop
