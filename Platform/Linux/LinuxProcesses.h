#pragma once
// What this machine's process table says of a running process: the program file it runs
// and the command line it was started with (/proc). The answers are only as true as the
// process identifier: one from another machine's window names some other process here.
#include <optional>
#include <string>
#include <vector>

namespace qb::process {

// The program file the process runs, links resolved ("/usr/bin/xterm"); a file replaced
// since it started is named as it was. None when the process is gone or not ours to see.
std::optional<std::string> executable(int pid);
// The arguments the process was started with, its own name first; empty when it is gone,
// not ours to see, or a kernel thread.
std::vector<std::string> commandLine(int pid);
// The program file a command names: a full path as it stands, a bare name looked up in
// $PATH, links kept; none for a relative path (it depends on a folder no longer known) or
// when no executable regular file is there.
std::optional<std::string> programPath(const std::string& command);

} // namespace qb::process
