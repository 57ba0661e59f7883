#pragma once
// Writes each log line to standard error as "level subsystem/category: text".
#include "Platform/LogSink.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace qb {

class LinuxLogSink : public LogSink {
public:
    explicit LinuxLogSink(LogLevel minimum = LogLevel::debug, std::FILE* out = stderr)
        : minimum_(minimum), out_(out) {}
    void write(LogLevel level, const std::string& subsystem, const std::string& category,
               const std::string& text) override;
    static std::string formatLine(LogLevel level, const std::string& subsystem, const std::string& category,
                                  const std::string& text);

private:
    std::mutex mutex_;
    LogLevel minimum_;
    std::FILE* out_;
};

} // namespace qb
