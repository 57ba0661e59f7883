#include "Platform/Qt/QtRunLoop.h"

#include "Platform/Support/ThreadHandOff.h"
#include "Platform/Support/ThreadSerialQueue.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <memory>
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

QElapsedTimer& clock() {
    static QElapsedTimer t = [] {
        QElapsedTimer e;
        e.start();
        return e;
    }();
    return t;
}

} // namespace

QtRunLoop::QtRunLoop() : context_(std::make_unique<QObject>()) { clock(); }
QtRunLoop::~QtRunLoop() = default;

Date QtRunLoop::now() {
    auto since = std::chrono::system_clock::now().time_since_epoch();
    return {std::chrono::duration<double>(since).count()};
}

double QtRunLoop::monotonic() { return double(clock().nsecsElapsed()) / 1e9; }

void QtRunLoop::sleep(double seconds) {
    if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

void QtRunLoop::async(Block block) {
    // The block crosses to the main thread in a box of its own, the token of the hand-off.
    auto box = std::make_shared<Block>(std::move(block));
    handOver(box.get());
    QMetaObject::invokeMethod(
        context_.get(),
        [box] {
            takeOver(box.get());
            (*box)();
        },
        Qt::QueuedConnection);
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
