#pragma once
// Where the program's single logger writes its lines.
#include <string>

namespace qb {

enum class LogLevel { debug, info, error };

class LogSink {
public:
    virtual ~LogSink() = default;
    // Must be safe to call from any thread.
    virtual void write(LogLevel level, const std::string& subsystem, const std::string& category,
                       const std::string& text) = 0;
};

} // namespace qb
