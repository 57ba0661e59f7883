#pragma once
// Records every line of the program's logger while in scope, then puts back the sink that
// was installed before. Use as a member of a test fixture, or derive from LogCaptureTest.
#include "Platform/Sim/SimLogSink.h"
#include "WindowCore/Logger.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace qb::test {

class LogCapture {
public:
    LogCapture() : sink_(std::make_shared<SimLogSink>()), previous_(log::sink()) { log::setSink(sink_); }
    ~LogCapture() { log::setSink(previous_); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    SimLogSink& sink() { return *sink_; }
    std::vector<SimLogSink::Line> lines() const { return sink_->lines(); }
    std::vector<std::string> texts() const { return sink_->texts(); }
    std::vector<std::string> errors() const { return sink_->texts(LogLevel::error); }
    std::vector<std::string> infos() const { return sink_->texts(LogLevel::info); }
    std::vector<std::string> debugs() const { return sink_->texts(LogLevel::debug); }
    // The info lines that begin with the topic ("project: ").
    std::vector<std::string> infosStartingWith(const std::string& topic) const {
        std::vector<std::string> out;
        for (auto& line : infos())
            if (line.rfind(topic, 0) == 0) out.push_back(std::move(line));
        return out;
    }
    void clear() { sink_->clear(); }
    // Whether any line reads exactly so.
    bool contains(const std::string& text) const {
        for (const auto& t : texts())
            if (t == text) return true;
        return false;
    }

private:
    std::shared_ptr<SimLogSink> sink_;
    std::shared_ptr<LogSink> previous_;
};

// A fixture whose tests see the log as `logs`.
class LogCaptureTest : public ::testing::Test {
protected:
    LogCapture logs;
};

} // namespace qb::test
