#pragma once
// A movable window, as the mover, the controller and the restorer see it. Implementations
// are shared objects compared by identity.
#include "Platform/Types.h"

#include <functional>
#include <memory>
#include <optional>

namespace qb {

class WindowElement {
public:
    virtual ~WindowElement() = default;
    // The current frame in accessibility coordinates; none when it cannot be read.
    virtual std::optional<Rect> frame() = 0;
    // Moves the top-left corner; true on success.
    virtual bool setPosition(Point position) = 0;
    virtual bool setSize(Size size) = 0;
    // Runs the block with the owning application's enhanced accessibility mode off, and
    // restores the mode afterwards.
    virtual void withEnhancedUserInterfaceOff(const std::function<void()>& block) = 0;
    // Switches the mode off for a move that spans several turns of the main loop; the block
    // returned puts it back (none when there was nothing to switch off).
    virtual std::function<void()> switchEnhancedUserInterfaceOff() { return {}; }
    // Calls `then` once the writes so far have landed, so that `frame` answers without
    // waiting; at once by default.
    virtual void whenSettled(std::function<void()> then) { then(); }
};

using WindowElementRef = std::shared_ptr<WindowElement>;

} // namespace qb
