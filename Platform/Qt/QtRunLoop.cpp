#include "Platform/Qt/QtRunLoop.h"

#include "Platform/Support/ThreadHandOff.h"
#include "Platform/Support/ThreadSerialQueue.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QMetaObject>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace qb {

namespace {

class TimerHandle : public Cancellable {
public:
    TimerHandle(QTimer* timer, bool repeating) : timer_(timer), repeating_(repeating) {}
    void cancel() override {
        cancelled_ = true;
        if (timer_) {
            timer_->stop();
            timer_->deleteLater();
        }
    }
    bool isValid() const override { return !cancelled_ && !fired_; }
    void markFired() {
        if (!repeating_) fired_ = true;
    }

private:
    QPointer<QTimer> timer_;
    bool repeating_;
    bool cancelled_ = false;
    bool fired_ = false;
};

// A block on its way to the main thread, carried by Qt's event queue as an event of our own:
// everything made on the sending side, the event included, is made before the hand-off is
// told to the checker, and the main thread takes over before it reads or frees any of it.
struct BlockEvent : QEvent {
    static QEvent::Type kind() {
        static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
        return type;
    }
    explicit BlockEvent(RunLoop::Block block) : QEvent(kind()), block(std::move(block)) {}
    // Run or not, it is freed on the main thread; what it carries holds the loop's queue only
    // weakly, so freeing it ends nothing of ours.
    ~BlockEvent() override { takeOverPosted(); }
    RunLoop::Block block;
};

class Context : public QObject {
public:
    bool event(QEvent* e) override {
        takeOverPosted();
        if (e->type() != BlockEvent::kind()) return QObject::event(e);
        static_cast<BlockEvent*>(e)->block();
        return true;
    }
};

QElapsedTimer& clock() {
    static QElapsedTimer t = [] {
        QElapsedTimer e;
        e.start();
        return e;
    }();
    return t;
}

} // namespace

QtRunLoop::QtRunLoop() : context_(std::make_unique<Context>()), pending_(std::make_shared<Pending>()) { clock(); }

QtRunLoop::~QtRunLoop() { dropPending(); }

Date QtRunLoop::now() {
    auto since = std::chrono::system_clock::now().time_since_epoch();
    return {std::chrono::duration<double>(since).count()};
}

double QtRunLoop::monotonic() { return double(clock().nsecsElapsed()) / 1e9; }

void QtRunLoop::sleep(double seconds) {
    if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// The blocks handed to `async`, in order. The event posted for each owns none of them: Qt
// deletes the events still queued when the application object goes, under its own lock, and a
// block's captures dropped there could end objects that lock it again (a run loop's timers).
struct QtRunLoop::Pending {
    std::mutex mutex;
    std::deque<Block> blocks;

    // The oldest block, or none once they were dropped.
    Block next() {
        std::lock_guard lock(mutex);
        if (blocks.empty()) return {};
        Block block = std::move(blocks.front());
        blocks.pop_front();
        return block;
    }
};

void QtRunLoop::async(Block block) {
    {
        std::lock_guard lock(pending_->mutex);
        pending_->blocks.push_back(std::move(block));
    }
    // One event per block, each running the oldest: the blocks keep their order among the
    // loop's other events. The event holds the queue only weakly.
    auto* event = new BlockEvent([pending = std::weak_ptr(pending_)] {
        auto blocks = pending.lock();
        if (!blocks) return;
        if (auto block = blocks->next()) block();
    });
    handOverPosted();
    QCoreApplication::postEvent(context_.get(), event);
}

void QtRunLoop::dropPending() {
    // Ended outside the lock, until none is left: a block's captures, ending, may hand new
    // blocks to this loop.
    for (;;) {
        std::deque<Block> dropped;
        {
            std::lock_guard lock(pending_->mutex);
            dropped.swap(pending_->blocks);
        }
        if (dropped.empty()) return;
    }
}

CancellableHandle QtRunLoop::asyncAfter(double seconds, Block block) {
    auto* timer = new QTimer(context_.get());
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    auto handle = std::make_shared<TimerHandle>(timer, false);
    std::weak_ptr<TimerHandle> weak = handle;
    QObject::connect(timer, &QTimer::timeout, timer, [timer, weak, block = std::move(block)] {
        timer->deleteLater();
        if (auto h = weak.lock()) h->markFired();
        block();
    });
    timer->start(int(std::max(0.0, seconds) * 1000.0 + 0.5));
    return handle;
}

CancellableHandle QtRunLoop::scheduleRepeating(double interval, double tolerance, Block block) {
    auto* timer = new QTimer(context_.get());
    // A tolerance lets the system coalesce wake-ups; Qt's coarse timers do the same.
    timer->setTimerType(tolerance > 0 ? Qt::CoarseTimer : Qt::PreciseTimer);
    auto handle = std::make_shared<TimerHandle>(timer, true);
    QObject::connect(timer, &QTimer::timeout, timer, std::move(block));
    timer->start(int(std::max(0.001, interval) * 1000.0 + 0.5));
    return handle;
}

std::shared_ptr<SerialQueue> QtRunLoop::makeSerialQueue(const std::string& label) {
    return std::make_shared<ThreadSerialQueue>(label);
}

bool QtRunLoop::isMainThread() {
    auto* app = QCoreApplication::instance();
    return app ? QThread::currentThread() == app->thread() : true;
}

} // namespace qb
