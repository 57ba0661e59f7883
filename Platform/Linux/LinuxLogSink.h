#pragma once
// Writes each log line to standard error as "level subsystem/category: text". Names in a
// text come from files and other programs, so the text is written escaped: one entry is
// always one line and never drives the terminal.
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
    // The text with every control character written out: \n, \r and \t by their letters,
    // other C0 characters and DEL as \xHH, C1 characters (U+0080 … U+009F) as \u00HH and a
    // byte that is not part of valid UTF-8 as \xHH. Everything else stays as it is.
    static std::string escape(const std::string& text);

private:
    std::mutex mutex_;
    LogLevel minimum_;
    std::FILE* out_;
};

} // namespace qb
