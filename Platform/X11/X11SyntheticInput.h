#pragma once
// Synthetic input on X11 through the XTest extension: the server handles a faked event like
// one from the user's own devices (the window manager sees the button go down on a title
// bar and starts its move). A mouse event first moves the pointer to its point; a key
// event holds the modifier keys of its flags around the key. Points are accessibility
// coordinates (the origin display's top left, y down), turned into root coordinates here.
// Safe to call from any thread: the connection is.
#include "Platform/SyntheticInput.h"
#include "Platform/X11/X11Displays.h"

#include <xcb/xcb_keysyms.h>

#include <atomic>
#include <memory>
#include <mutex>

namespace qb {

class X11SyntheticInput : public SyntheticInput {
public:
    X11SyntheticInput(std::shared_ptr<X11Connection> connection, std::shared_ptr<X11Displays> displays);
    ~X11SyntheticInput() override;

    // Whether the server has XTest; without it no event can be made.
    bool available() const { return available_; }

    std::shared_ptr<SyntheticEventSource> makeSource() override;
    std::optional<SyntheticEvent> makeEmptyEvent(const SyntheticEventSource* source) override;
    std::optional<SyntheticEvent> makeMouseEvent(const SyntheticEventSource* source, SyntheticEventType type,
                                                 Point point) override;
    std::optional<SyntheticEvent> makeKeyEvent(const SyntheticEventSource* source, uint16_t keyCode,
                                               bool keyDown) override;
    void post(const SyntheticEvent& event) override;
    void warpPointer(Point point) override;

private:
    void fake(uint8_t type, uint8_t detail, int16_t rootX = 0, int16_t rootY = 0);
    void fakeKeysym(uint8_t type, xcb_keysym_t keysym);
    void moveTo(Point point);

    std::shared_ptr<X11Connection> conn_;
    std::shared_ptr<X11Displays> displays_;
    bool available_ = false;
    std::mutex symbolsMutex_;  // the key-symbol table is not safe across threads
    xcb_key_symbols_t* symbols_ = nullptr;
    std::atomic<uint64_t> nextSource_{1};
};

} // namespace qb
