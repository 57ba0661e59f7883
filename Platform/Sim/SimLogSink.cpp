#include "Platform/Sim/SimLogSink.h"

namespace qb {

void SimLogSink::write(LogLevel level, const std::string& subsystem, const std::string& category,
                       const std::string& text) {
    std::lock_guard lock(mutex_);
    lines_.push_back({level, subsystem, category, text});
}

std::vector<SimLogSink::Line> SimLogSink::lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

std::vector<std::string> SimLogSink::texts() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (auto& l : lines_) out.push_back(l.text);
    return out;
}

std::vector<std::string> SimLogSink::texts(LogLevel level) const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (auto& l : lines_)
        if (l.level == level) out.push_back(l.text);
    return out;
}

void SimLogSink::clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

} // namespace qb
