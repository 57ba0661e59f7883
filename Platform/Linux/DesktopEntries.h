#pragma once
// Desktop entries as the desktop itself reads them (GIO): which entry has an identifier,
// what it shows, whether the desktop's launcher offers it, which entry opens a document by
// default, and starting an entry. GIO's headers stay in the source file: they clash with
// Qt's keywords, and callers see plain values only.
#include "Platform/Result.h"

#include <cstdint>
#include <filesystem>
#include <memory>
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

// ---- Which entry a running program is ----
// What a running program's window and process say of it.
struct ProgramFacts {
    std::optional<std::string> applicationID;  // its window's "_GTK_APPLICATION_ID"
    std::string instance;                      // "WM_CLASS" instance ("xterm")
    std::string windowClass;                   // "WM_CLASS" class ("XTerm")
    // The process's program file, links resolved, and its arguments (its own name first);
    // none and empty when the process cannot be seen from here.
    std::optional<std::string> executable;
    std::vector<std::string> commandLine;
};

// An application entry as the matching needs it.
struct CatalogEntry {
    EntryFacts facts;
    std::string file;
    std::optional<std::string> startupWMClass;
    // The file of the program its command line runs, links resolved, and the arguments it
    // gives the program (field codes left out); the file its "TryExec" names.
    std::optional<std::string> program;
    std::vector<std::string> arguments;
    std::optional<std::string> tryExec;
    bool terminal = false;  // runs in a terminal, whose window is the terminal's
    std::vector<std::string> categories;  // "Categories", in the entry's order
};

// The entry a running program is, as the desktop's launchers and task bars tell it, first
// rule that finds one: the identifier its window declares ("_GTK_APPLICATION_ID"); an entry
// whose "StartupWMClass" is the window's class instance, then its class; an entry whose
// identifier is the instance or the class (either case); the one entry whose command line
// the process runs (its program, or its "TryExec", is the process's program file, and its
// own arguments lead the process's), terminal entries left out. Among several an entry the
// launcher shows wins, then the first in the desktop's order; several that run the same
// command line are none. None when no rule finds one.
std::optional<size_t> entryForProgram(const std::vector<CatalogEntry>& entries, const ProgramFacts& program);

// The entry of the applications whose windows carry this window class (the "WM_CLASS"
// instance or class, in any case): the one `entryForProgram` finds for such a window, else
// the one entry that runs a program of that name with no arguments of its own (an X
// client's instance is its program's name). None when no entry, or several, fit.
std::optional<size_t> entryForWindowClass(const std::vector<CatalogEntry>& entries, const std::string& windowClass);

// Every application entry the desktop knows, as it read them at once.
struct Catalog {
    std::vector<CatalogEntry> entries;  // in the desktop's order
    uint64_t generation = 0;            // one more at each reading
    const CatalogEntry* byID(const std::string& id) const;
};
// The entries read once and kept until GIO's application monitor says they changed (it
// tells on the main loop of the thread that asked first); a reading is never changed, a new
// one stands beside it.
std::shared_ptr<const Catalog> catalog();
// How often the entries were read in this process (for the tests of the catalog).
uint64_t catalogReadings();
// What the application folders ("applications" in each data folder, sub-folders too) hold
// now: one line per file or folder with its identity, size and times, a missing folder
// as such. The entries are read again only when this changed.
std::vector<std::string> entryFolderState(const std::vector<std::filesystem::path>& dataFolders);
// Of the user's and the system's data folders, as GIO finds them.
std::vector<std::string> entryFolderState();

// The entry of the running program; none when no rule finds one.
std::optional<CatalogEntry> entryForProgram(const ProgramFacts& program);
// False when the desktop's launcher does not offer the application: the entry with the
// identifier, else (a program without an entry of that identifier) the one of that window
// class. True when no entry is found.
bool launcherOffers(const std::string& bundleIDOrClass);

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
