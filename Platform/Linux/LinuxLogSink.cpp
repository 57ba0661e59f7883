#include "Platform/Linux/LinuxLogSink.h"

namespace qb {

std::string LinuxLogSink::formatLine(LogLevel level, const std::string& subsystem, const std::string& category,
                                     const std::string& text) {
    const char* name = level == LogLevel::error ? "error" : level == LogLevel::info ? "info" : "debug";
    return std::string(name) + " " + subsystem + "/" + category + ": " + text + "\n";
}

void LinuxLogSink::write(LogLevel level, const std::string& subsystem, const std::string& category,
                         const std::string& text) {
    if (static_cast<int>(level) < static_cast<int>(minimum_)) return;
    auto line = formatLine(level, subsystem, category, text);
    std::lock_guard lock(mutex_);
    std::fwrite(line.data(), 1, line.size(), out_);
    std::fflush(out_);
}

} // namespace qb
