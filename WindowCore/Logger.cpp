#include "WindowCore/Logger.h"

#include <mutex>
#include <utility>
#include <vector>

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
// The holds of this thread, and what they keep.
thread_local int holds = 0;
thread_local std::vector<std::pair<LogLevel, std::string>> held;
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
    if (holds > 0) {
        held.emplace_back(level, text);
        return;
    }
    if (auto s = sink()) s->write(level, kLogSubsystem, kLogCategory, text);
}

Hold::Hold() { ++holds; }

Hold::~Hold() {
    if (--holds > 0) return;
    // Taken out first: a sink that logs in turn writes straight through.
    auto lines = std::exchange(held, {});
    auto s = sink();
    if (!s) return;
    for (const auto& [level, text] : lines) s->write(level, kLogSubsystem, kLogCategory, text);
}

} // namespace qb::log
