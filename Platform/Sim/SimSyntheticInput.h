#pragma once
// Synthetic input on the simulated desktop: posted events reach the simulated window
// server's input handling; every post, wait, pointer warp, event that could not be made
// and event source made or released is written to one event log, so a test can assert the
// whole timeline of a gesture. Waits are only recorded (the main loop's clock stays where
// it is) unless a real sleeper is set, as the start command does so a person can watch.
// Safe to call from several threads.
#include "Platform/Sim/SimWindowServerInput.h"
#include "Platform/SyntheticInput.h"

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace qb {

class SimSyntheticInput : public SyntheticInput, public Sleeper {
public:
    // Events are posted to the window server's input handling (none: only logged).
    explicit SimSyntheticInput(std::shared_ptr<SimWindowServerInput> windowServer);

    // ---- Failures ----
    // The next `count` events of the type cannot be made; a negative count: none can,
    // until cleared. An unreadable pointer is an empty (null) event that cannot be made.
    void failEvents(SyntheticEventType type, int count = 1);
    // No event source can be made.
    void failSources(bool fail);
    void clearFailures();

    // ---- Waits ----
    void setRealSleeper(std::shared_ptr<Sleeper> sleeper);

    // ---- What happened ----
    // "source 1", "post leftMouseDown (110, 14)", "post leftMouseDragged (111, 14) delta (1, 0)",
    // "post keyDown 20 flags 0x40000", "sleep 60 ms", "cannot make leftMouseUp",
    // "warp (400, 300)", "release source 1".
    std::vector<std::string> log() const;
    void clearLog();
    // How many entries the log keeps, the newest (none: every one, the default).
    void setLogCapacity(std::optional<size_t> capacity);
    std::vector<SyntheticEvent> posted() const;
    // The total of the recorded waits, in seconds.
    double sleptSeconds() const;

    static const char* typeName(SyntheticEventType type);

    // ---- SyntheticInput ----
    std::shared_ptr<SyntheticEventSource> makeSource() override;
    std::optional<SyntheticEvent> makeEmptyEvent(const SyntheticEventSource* source) override;
    std::optional<SyntheticEvent> makeMouseEvent(const SyntheticEventSource* source, SyntheticEventType type,
                                                 Point point) override;
    std::optional<SyntheticEvent> makeKeyEvent(const SyntheticEventSource* source, uint16_t keyCode,
                                               bool keyDown) override;
    void post(const SyntheticEvent& event) override;
    void warpPointer(Point point) override;

    // ---- Sleeper ----
    void sleep(double seconds) override;

    struct State;

private:
    // None when an injected failure takes this event.
    std::optional<SyntheticEvent> make(SyntheticEventType type, const SyntheticEventSource* source);

    std::shared_ptr<SimWindowServerInput> windowServer_;
    std::shared_ptr<State> state_;
};

} // namespace qb
