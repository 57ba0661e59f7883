#pragma once
// The program's single logger: subsystem "com.ternwick.quorbelle", category "ax".
// Lines are already formatted text; string arguments are public, so names show in the log.
#include "Platform/LogSink.h"

#include <memory>
#include <string>

namespace qb {

inline constexpr const char* kLogSubsystem = "com.ternwick.quorbelle";
inline constexpr const char* kLogCategory = "ax";

namespace log {

// Installs the sink every line goes to (the production sink or a test's recorder).
// Without one, lines are dropped. Safe from any thread.
void setSink(std::shared_ptr<LogSink> sink);
std::shared_ptr<LogSink> sink();

void write(LogLevel level, const std::string& text);
inline void debug(const std::string& text) { write(LogLevel::debug, text); }
inline void info(const std::string& text) { write(LogLevel::info, text); }
inline void error(const std::string& text) { write(LogLevel::error, text); }

// While one lives, the lines this thread writes are kept, and they go to the sink in their
// order when the outermost one ends; other threads' lines go out as ever. For work that must
// not wait for the log on its way (a hot key's move request): a line written to a terminal or
// the journal can take longer than the move.
class Hold {
public:
    Hold();
    ~Hold();
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
};

} // namespace log
} // namespace qb
