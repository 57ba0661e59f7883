#pragma once
// A simulated desktop with two monitors, a display watcher and a window restorer wired the
// way the application wires them, recording every status, snapshot, setup report and log
// line with the virtual time it happened at.
#include "Platform/LogSink.h"
#include "Platform/Sim/SimDesktopPreset.h"
#include "Platform/Sim/SimDisplays.h"
#include "Platform/Sim/SimFileSystem.h"
#include "Platform/Sim/SimTextServices.h"
#include "Support/SimWindowDesktop.h"
#include "WindowCore/DisplayWatcher.h"
#include "WindowCore/Logger.h"
#include "WindowCore/MonitorRegistry.h"
#include "WindowCore/WindowRestorer.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace qb::test {

// Log lines with the virtual time they were written at.
class TimedLogSink : public LogSink {
public:
    struct Line {
        double at;
        LogLevel level;
        std::string text;
    };
    explicit TimedLogSink(std::shared_ptr<SimRunLoop> loop) : loop_(std::move(loop)) {}
    void write(LogLevel level, const std::string&, const std::string&, const std::string& text) override {
        std::lock_guard lock(mutex_);
        lines_.push_back({loop_->monotonic(), level, text});
    }
    std::vector<Line> lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    // Texts of the lines that begin with the prefix, in order.
    std::vector<std::string> starting(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& l : lines())
            if (l.text.rfind(prefix, 0) == 0) out.push_back(l.text);
        return out;
    }
    // Times of the lines that begin with the prefix, in order.
    std::vector<double> timesOf(const std::string& prefix) const {
        std::vector<double> out;
        for (const auto& l : lines())
            if (l.text.rfind(prefix, 0) == 0) out.push_back(l.at);
        return out;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        lines_.clear();
    }

private:
    std::shared_ptr<SimRunLoop> loop_;
    mutable std::mutex mutex_;
    std::vector<Line> lines_;
};

struct RestorerDesktop : SimWindowDesktop {
    struct Recorded {
        double at;
        WindowSnapshot snapshot;
    };
    struct SetupReport {
        std::string key;
        ConnectPolicy policy;
        std::optional<Date> frozenAt;
    };

    std::shared_ptr<SimDisplays> displays = std::make_shared<SimDisplays>(SimDesktopPreset::defaultDisplays());
    std::shared_ptr<SimFileSystem> fs = std::make_shared<SimFileSystem>();
    std::shared_ptr<SimTextServices> text = std::make_shared<SimTextServices>();
    std::shared_ptr<MonitorRegistry> registry =
        std::make_shared<MonitorRegistry>(JSONFile<std::vector<KnownMonitor>>(fs, MonitorRegistry::kFileName));
    std::shared_ptr<DisplayWatcher> watcher = std::make_shared<DisplayWatcher>(
        registry, DisplayWatcher::kDefaultSettleDelay, loop, displays, workspace);
    std::unique_ptr<WindowRestorer> restorer;

    std::shared_ptr<TimedLogSink> log = std::make_shared<TimedLogSink>(loop);
    std::shared_ptr<LogSink> previousSink = qb::log::sink();

    std::vector<WindowRestorer::Status> statuses;
    std::vector<Recorded> snapshots;  // every snapshot reported through onSnapshot
    std::vector<SetupReport> setupReports;
    // Connect policy and pinned layout per configuration key, as the setups would answer.
    std::map<std::string, ConnectPolicy> policies;
    std::map<std::string, WindowSnapshot> pinned;

    RestorerDesktop() { qb::log::setSink(log); }
    ~RestorerDesktop() {
        restorer.reset();
        qb::log::setSink(previousSink);
    }

    std::filesystem::path snapshotsPath() const { return fs->settingsFolder() / "snapshots.json"; }

    // Starts the watcher and creates the restorer with every hook set, not started.
    WindowRestorer& create(double interval = WindowRestorer::kDefaultInterval) {
        watcher->start();
        WindowRestorer::Services services{loop, workspace, ax, displays, text};
        auto trusted = ax;
        restorer = std::make_unique<WindowRestorer>(
            watcher, SnapshotStore(JSONFile<SnapshotStore::Map>(fs, "snapshots.json")),
            [trusted] { return trusted->isProcessTrusted(); }, interval, services);
        auto* r = restorer.get();
        watcher->onBurstStart = [r] { r->displaysChanging(); };
        watcher->onSettled = [r](const DisplayWatcher::Event& e) { r->displaysChanged(e); };
        r->onStatus = [this](const WindowRestorer::Status& s) { statuses.push_back(s); };
        r->onSnapshot = [this](const WindowSnapshot& s) { snapshots.push_back({loop->monotonic(), s}); };
        r->onSetupConnected = [this](const std::string& key, ConnectPolicy p, std::optional<Date> at) {
            setupReports.push_back({key, p, at});
        };
        r->connectPolicy = [this](const std::string& key) {
            auto it = policies.find(key);
            return it == policies.end() ? ConnectPolicy::restoreLast : it->second;
        };
        r->pinnedSnapshot = [this](const std::string& key) -> std::optional<WindowSnapshot> {
            auto it = pinned.find(key);
            if (it == pinned.end()) return std::nullopt;
            return it->second;
        };
        return *r;
    }

    // Creates (when needed) and starts the restorer, then lets the first snapshot come back.
    WindowRestorer& start() {
        if (!restorer) create();
        restorer->start();
        loop->runPending();
        return *restorer;
    }

    std::string key() const { return watcher->configuration().key(); }
    std::shared_ptr<SimSerialQueue> queue() const { return loop->queue(WindowRestorer::kQueueLabel); }
    Date at(double monotonicSeconds) const { return {SimRunLoop::kStartDate + monotonicSeconds}; }

    // Reasons of the snapshots reported so far, in order.
    std::vector<std::string> snapshotReasons() const {
        std::vector<std::string> out;
        for (const auto& r : snapshots) out.push_back(r.snapshot.reason);
        return out;
    }
};

} // namespace qb::test
