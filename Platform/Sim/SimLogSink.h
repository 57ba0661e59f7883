#pragma once
// A log sink that records every line, safe to write from any thread.
#include "Platform/LogSink.h"

#include <mutex>
#include <string>
#include <vector>

namespace qb {

class SimLogSink : public LogSink {
public:
    struct Line {
        LogLevel level;
        std::string subsystem;
        std::string category;
        std::string text;
        bool operator==(const Line&) const = default;
    };

    void write(LogLevel level, const std::string& subsystem, const std::string& category,
               const std::string& text) override;

    std::vector<Line> lines() const;
    // The texts of every line, in order.
    std::vector<std::string> texts() const;
    // The texts of the lines at one level, in order.
    std::vector<std::string> texts(LogLevel level) const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::vector<Line> lines_;
};

} // namespace qb
