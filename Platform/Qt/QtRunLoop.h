#pragma once
// The main run loop on Qt's event loop: delayed blocks and timers are QTimers on the main
// thread, serial queues are worker threads. Construct it on the thread that runs the
// QApplication.
#include "Platform/RunLoop.h"

#include <memory>

class QObject;

namespace qb {

class QtRunLoop : public RunLoop {
public:
    QtRunLoop();
    ~QtRunLoop() override;

    Date now() override;
    double monotonic() override;
    void sleep(double seconds) override;
    void async(Block block) override;
    CancellableHandle asyncAfter(double seconds, Block block) override;
    CancellableHandle scheduleRepeating(double interval, double tolerance, Block block) override;
    std::shared_ptr<SerialQueue> makeSerialQueue(const std::string& label) override;
    bool isMainThread() override;

    // Drops the blocks handed to `async` that have not run yet (at quit, before the objects
    // they hold on to are taken down).
    void dropPending();

private:
    struct Pending;
    std::unique_ptr<QObject> context_;  // owns every timer; blocks die with the loop
    std::shared_ptr<Pending> pending_;
};

} // namespace qb
