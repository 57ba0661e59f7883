#pragma once
// Starting programs from their desktop entries. The "Exec" line becomes an argument vector
// (never a shell string: a file name with spaces, quotes or "$(…)" stays one argument and
// is never interpreted), and the program is started detached from this process, in a
// session of its own, so it outlives us and leaves no zombie behind.
#include "Platform/Result.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qb {

// What the field codes of an "Exec" line stand for.
struct ExecFields {
    std::vector<std::string> files;  // %f (the first), %F (all)
    std::vector<std::string> urls;   // %u (the first), %U (all); files stand in where none are given
    std::string name;                // %c
    std::string icon;                // %i: "--icon" and the icon, when there is one
    std::string entryLocation;       // %k
};

// The argument vector of an "Exec" value (already unescaped as a desktop-entry string):
// arguments split at spaces, double-quoted arguments kept whole with \" \` \$ \\ inside
// them unescaped, field codes replaced, the deprecated ones (%d %D %n %N %v %m) dropped,
// "%%" a percent sign. A lone %f, %u or %i with nothing to stand for goes away whole. When
// the line takes no file or address but some are given, they follow the last argument.
// None for a line with an unterminated quote or without a program.
std::optional<std::vector<std::string>> execArguments(const std::string& exec, const ExecFields& fields);

// The program of a desktop entry's file and the window class its windows will carry
// ("StartupWMClass", else the file's name without ".desktop").
struct DesktopEntryLaunch {
    std::string exec;
    std::string name;
    std::string icon;
    std::string windowClass;
};
std::optional<DesktopEntryLaunch> readDesktopEntryLaunch(const std::filesystem::path& entry);

// Starts the program (searched in $PATH when the first argument has no slash) detached;
// it gets this process's environment with the entries given ("KEY=value") put in place.
// The process id of the started program, or why it could not start.
Result<int> spawnDetached(const std::vector<std::string>& argv, const std::vector<std::string>& environment = {});

} // namespace qb
