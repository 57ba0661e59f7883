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

} // namespace log
} // namespace qb
