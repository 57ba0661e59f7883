#include "Platform/Linux/LinuxProcesses.h"

#include <glib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <unistd.h>

namespace qb::process {

namespace {
std::string procPath(int pid, const char* what) { return "/proc/" + std::to_string(pid) + "/" + what; }

bool isProgramFile(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec) && ::access(path.c_str(), X_OK) == 0;
}
} // namespace

std::optional<std::string> executable(int pid) {
    if (pid <= 0) return std::nullopt;
    std::error_code ec;
    std::string target = std::filesystem::read_symlink(procPath(pid, "exe"), ec).string();
    if (ec || target.empty()) return std::nullopt;
    // The kernel marks a program file removed or replaced since (an upgrade) this way.
    const std::string deleted = " (deleted)";
    if (target.size() > deleted.size() && target.compare(target.size() - deleted.size(), deleted.size(), deleted) == 0)
        target.resize(target.size() - deleted.size());
    return target;
}

std::vector<std::string> commandLine(int pid) {
    if (pid <= 0) return {};
    std::ifstream in(procPath(pid, "cmdline"), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\0', start);
        if (end == std::string::npos) end = text.size();
        out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

std::optional<std::string> programPath(const std::string& command) {
    if (command.empty()) return std::nullopt;
    if (command.find('/') != std::string::npos) {
        if (command.front() != '/' || !isProgramFile(command)) return std::nullopt;
        return command;
    }
    std::unique_ptr<char, decltype(&g_free)> found(g_find_program_in_path(command.c_str()), &g_free);
    if (!found || found.get()[0] != '/' || !isProgramFile(found.get())) return std::nullopt;
    return std::string(found.get());
}

} // namespace qb::process
