#include "Platform/Sim/SimSyntheticInput.h"

#include <charconv>
#include <cinttypes>
#include <cmath>
#include <cstdio>

namespace qb {

namespace {

// The shortest text that reads back as the number: "110", "110.5".
std::string shortNumber(double v) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

std::string pointText(Point p) { return "(" + shortNumber(p.x) + ", " + shortNumber(p.y) + ")"; }

} // namespace

struct SimSyntheticInput::State {
    mutable std::mutex mutex;
    std::map<SyntheticEventType, int> failures;  // remaining failures per type; negative: all
    bool failSources = false;
    uint64_t nextSource = 1;
    std::shared_ptr<Sleeper> realSleeper;
    std::deque<std::string> log;
    std::optional<size_t> capacity;
    std::vector<SyntheticEvent> posted;
    double slept = 0;

    void write(std::string line) {  // requires mutex
        if (capacity == size_t(0)) return;
        log.push_back(std::move(line));
        if (capacity && log.size() > *capacity) log.pop_front();
    }
};

namespace {

class SimEventSource : public SyntheticEventSource {
public:
    SimEventSource(uint64_t id, std::weak_ptr<SimSyntheticInput::State> state) : id_(id), state_(std::move(state)) {}
    ~SimEventSource() override {
        if (auto state = state_.lock()) {
            std::lock_guard lock(state->mutex);
            state->write("release source " + std::to_string(id_));
        }
    }
    uint64_t identifier() const override { return id_; }

private:
    uint64_t id_;
    std::weak_ptr<SimSyntheticInput::State> state_;
};

} // namespace

SimSyntheticInput::SimSyntheticInput(std::shared_ptr<SimWindowServerInput> windowServer)
    : windowServer_(std::move(windowServer)), state_(std::make_shared<State>()) {}

const char* SimSyntheticInput::typeName(SyntheticEventType type) {
    switch (type) {
    case SyntheticEventType::null: return "null";
    case SyntheticEventType::mouseMoved: return "mouseMoved";
    case SyntheticEventType::leftMouseDown: return "leftMouseDown";
    case SyntheticEventType::leftMouseDragged: return "leftMouseDragged";
    case SyntheticEventType::leftMouseUp: return "leftMouseUp";
    case SyntheticEventType::keyDown: return "keyDown";
    case SyntheticEventType::keyUp: return "keyUp";
    }
    return "?";
}

// ---- Failures ----

void SimSyntheticInput::failEvents(SyntheticEventType type, int count) {
    std::lock_guard lock(state_->mutex);
    state_->failures[type] = count;
}

void SimSyntheticInput::failSources(bool fail) {
    std::lock_guard lock(state_->mutex);
    state_->failSources = fail;
}

void SimSyntheticInput::clearFailures() {
    std::lock_guard lock(state_->mutex);
    state_->failures.clear();
    state_->failSources = false;
}

// ---- Waits and the log ----

void SimSyntheticInput::setRealSleeper(std::shared_ptr<Sleeper> sleeper) {
    std::lock_guard lock(state_->mutex);
    state_->realSleeper = std::move(sleeper);
}

std::vector<std::string> SimSyntheticInput::log() const {
    std::lock_guard lock(state_->mutex);
    return {state_->log.begin(), state_->log.end()};
}

void SimSyntheticInput::clearLog() {
    std::lock_guard lock(state_->mutex);
    state_->log.clear();
    state_->posted.clear();
    state_->slept = 0;
}

void SimSyntheticInput::setLogCapacity(std::optional<size_t> capacity) {
    std::lock_guard lock(state_->mutex);
    state_->capacity = capacity;
    if (capacity)
        while (state_->log.size() > *capacity) state_->log.pop_front();
    // The posted events are kept for tests only; a bounded log keeps none of them.
    state_->posted.clear();
}

std::vector<SyntheticEvent> SimSyntheticInput::posted() const {
    std::lock_guard lock(state_->mutex);
    return state_->posted;
}

double SimSyntheticInput::sleptSeconds() const {
    std::lock_guard lock(state_->mutex);
    return state_->slept;
}

void SimSyntheticInput::sleep(double seconds) {
    std::shared_ptr<Sleeper> real;
    {
        std::lock_guard lock(state_->mutex);
        state_->write("sleep " + std::to_string(std::llround(seconds * 1000)) + " ms");
        state_->slept += seconds;
        real = state_->realSleeper;
    }
    if (real) real->sleep(seconds);
}

// ---- SyntheticInput ----

std::shared_ptr<SyntheticEventSource> SimSyntheticInput::makeSource() {
    std::lock_guard lock(state_->mutex);
    if (state_->failSources) {
        state_->write("cannot make source");
        return nullptr;
    }
    uint64_t id = state_->nextSource++;
    state_->write("source " + std::to_string(id));
    return std::make_shared<SimEventSource>(id, state_);
}

std::optional<SyntheticEvent> SimSyntheticInput::make(SyntheticEventType type, const SyntheticEventSource* source) {
    std::lock_guard lock(state_->mutex);
    auto it = state_->failures.find(type);
    if (it != state_->failures.end() && it->second != 0) {
        if (it->second > 0) --it->second;
        state_->write(std::string("cannot make ") + typeName(type));
        return std::nullopt;
    }
    SyntheticEvent event;
    event.type = type;
    event.sourceID = source ? source->identifier() : 0;
    return event;
}

std::optional<SyntheticEvent> SimSyntheticInput::makeEmptyEvent(const SyntheticEventSource* source) {
    auto event = make(SyntheticEventType::null, source);
    if (event && windowServer_) event->location = windowServer_->pointer();
    return event;
}

std::optional<SyntheticEvent> SimSyntheticInput::makeMouseEvent(const SyntheticEventSource* source,
                                                                SyntheticEventType type, Point point) {
    auto event = make(type, source);
    if (event) event->location = point;
    return event;
}

std::optional<SyntheticEvent> SimSyntheticInput::makeKeyEvent(const SyntheticEventSource* source, uint16_t keyCode,
                                                              bool keyDown) {
    auto event = make(keyDown ? SyntheticEventType::keyDown : SyntheticEventType::keyUp, source);
    if (event) event->keyCode = keyCode;
    return event;
}

void SimSyntheticInput::post(const SyntheticEvent& event) {
    {
        std::lock_guard lock(state_->mutex);
        std::string line = std::string("post ") + typeName(event.type);
        switch (event.type) {
        case SyntheticEventType::keyDown:
        case SyntheticEventType::keyUp: {
            char flags[32];
            std::snprintf(flags, sizeof flags, "0x%" PRIX64, event.flags);
            line += " " + std::to_string(event.keyCode) + " flags " + flags;
            break;
        }
        case SyntheticEventType::leftMouseDragged:
            line += " " + pointText(event.location) + " delta (" + std::to_string(event.deltaX) + ", " +
                    std::to_string(event.deltaY) + ")";
            break;
        default: line += " " + pointText(event.location); break;
        }
        state_->write(std::move(line));
        if (!state_->capacity) state_->posted.push_back(event);
    }
    if (windowServer_) windowServer_->handle(event);
}

void SimSyntheticInput::warpPointer(Point point) {
    {
        std::lock_guard lock(state_->mutex);
        state_->write("warp " + pointText(point));
    }
    if (windowServer_) windowServer_->warpPointer(point);
}

} // namespace qb
