#pragma once
// Keeps the connected displays with their monitor identifiers and reports display changes
// once they have settled: the first screen-parameter or wake notification of a burst is
// signalled at once, and the displays are read again when no notification has come for
// the settle delay.
#include "Platform/DisplayServices.h"
#include "Platform/RunLoop.h"
#include "Platform/Subscription.h"
#include "Platform/Workspace.h"
#include "WindowCore/Display.h"
#include "WindowCore/MonitorRegistry.h"

#include <functional>
#include <memory>
#include <vector>

namespace qb {

class DisplayWatcher {
public:
    struct Event {
        std::vector<Display> displays;  // as just resolved, in the platform's screen order
        MonitorConfiguration configuration;
        MonitorChange change;  // since the previous list
        bool operator==(const Event&) const = default;
    };

    static constexpr double kDefaultSettleDelay = 0.8;

    // Reads nothing and installs nothing.
    DisplayWatcher(std::shared_ptr<MonitorRegistry> registry, double settleDelay, std::shared_ptr<RunLoop> runLoop,
                   std::shared_ptr<DisplayServices> displayServices, std::shared_ptr<Workspace> workspace);
    ~DisplayWatcher();
    DisplayWatcher(const DisplayWatcher&) = delete;
    DisplayWatcher& operator=(const DisplayWatcher&) = delete;

    // Called at the first notification of a burst.
    std::function<void()> onBurstStart;
    // Called at every settle, also when nothing changed.
    std::function<void(const Event&)> onSettled;

    // Reads and logs the displays and starts observing; calls neither hook. Called once.
    void start();
    // Re-reads the displays now and reports an event; ends a burst in progress.
    void settle();

    const std::vector<Display>& displays() const { return displays_; }
    MonitorConfiguration configuration() const { return MonitorConfiguration(displays_); }
    bool isSettling() const { return isSettling_; }
    double settleDelay() const { return settleDelay_; }
    MonitorRegistry& registry() { return *registry_; }

private:
    void burst();
    void logLine(const char* word, const MonitorChange& change) const;

    std::shared_ptr<MonitorRegistry> registry_;
    double settleDelay_;
    std::shared_ptr<RunLoop> runLoop_;
    std::shared_ptr<DisplayServices> displayServices_;
    std::shared_ptr<Workspace> workspace_;

    std::vector<Display> displays_;
    CancellableHandle pending_;
    std::vector<SubscriptionToken> observers_;
    bool isSettling_ = false;
    // Callbacks hold this weakly: once the watcher is gone they do nothing.
    std::shared_ptr<DisplayWatcher*> self_;
};

} // namespace qb
