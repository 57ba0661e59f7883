#include "WindowCore/Logger.h"

#include <mutex>

namespace qb::log {

namespace {
std::mutex& sinkMutex() {
    static std::mutex m;
    return m;
}
std::shared_ptr<LogSink>& sinkSlot() {
    static std::shared_ptr<LogSink> s;
    return s;
}
} // namespace

void setSink(std::shared_ptr<LogSink> s) {
    std::lock_guard lock(sinkMutex());
    sinkSlot() = std::move(s);
}

std::shared_ptr<LogSink> sink() {
    std::lock_guard lock(sinkMutex());
    return sinkSlot();
}

void write(LogLevel level, const std::string& text) {
    if (auto s = sink()) s->write(level, kLogSubsystem, kLogCategory, text);
}

} // namespace qb::log
