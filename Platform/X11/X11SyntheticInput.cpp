#include "Platform/X11/X11SyntheticInput.h"

#include "Platform/X11/X11Keys.h"

#include <xcb/xtest.h>

#include <cmath>
#include <cstdlib>

namespace qb {

namespace {

class X11EventSource : public SyntheticEventSource {
public:
    explicit X11EventSource(uint64_t id) : id_(id) {}
    uint64_t identifier() const override { return id_; }

private:
    uint64_t id_;
};

uint64_t sourceID(const SyntheticEventSource* source) { return source ? source->identifier() : 0; }

// The modifier keys held for a key event's flags, in pressing order.
std::vector<xcb_keysym_t> modifierKeysyms(uint64_t flags) {
    std::vector<xcb_keysym_t> keys;
    if (flags & kEventFlagControl) keys.push_back(0xffe3);  // Control_L
    if (flags & kEventFlagOption) keys.push_back(0xffe9);   // Alt_L
    if (flags & kEventFlagShift) keys.push_back(0xffe1);    // Shift_L
    if (flags & kEventFlagCommand) keys.push_back(0xffeb);  // Super_L
    return keys;
}

} // namespace

X11SyntheticInput::X11SyntheticInput(std::shared_ptr<X11Connection> connection, std::shared_ptr<X11Displays> displays)
    : conn_(std::move(connection)), displays_(std::move(displays)) {
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(conn_->xcb(), &xcb_test_id);
    available_ = ext && ext->present;
    symbols_ = xcb_key_symbols_alloc(conn_->xcb());
}

X11SyntheticInput::~X11SyntheticInput() {
    if (symbols_) xcb_key_symbols_free(symbols_);
}

std::shared_ptr<SyntheticEventSource> X11SyntheticInput::makeSource() {
    if (!available_) return nullptr;
    return std::make_shared<X11EventSource>(nextSource_++);
}

std::optional<SyntheticEvent> X11SyntheticInput::makeEmptyEvent(const SyntheticEventSource* source) {
    if (!available_ || conn_->isBroken()) return std::nullopt;
    xcb_connection_t* c = conn_->xcb();
    auto* pointer = xcb_query_pointer_reply(c, xcb_query_pointer(c, conn_->root()), nullptr);
    conn_->wakeIfOffMainThread();
    if (!pointer) return std::nullopt;
    Point origin = displays_->cachedOriginFrame().origin;
    SyntheticEvent event;
    event.type = SyntheticEventType::null;
    event.location = Point{pointer->root_x - origin.x, pointer->root_y - origin.y};
    event.sourceID = sourceID(source);
    std::free(pointer);
    return event;
}

std::optional<SyntheticEvent> X11SyntheticInput::makeMouseEvent(const SyntheticEventSource* source,
                                                                SyntheticEventType type, Point point) {
    if (!available_) return std::nullopt;
    switch (type) {
    case SyntheticEventType::mouseMoved:
    case SyntheticEventType::leftMouseDown:
    case SyntheticEventType::leftMouseDragged:
    case SyntheticEventType::leftMouseUp: break;
    default: return std::nullopt;
    }
    SyntheticEvent event;
    event.type = type;
    event.location = point;
    event.sourceID = sourceID(source);
    return event;
}

std::optional<SyntheticEvent> X11SyntheticInput::makeKeyEvent(const SyntheticEventSource* source, uint16_t keyCode,
                                                              bool keyDown) {
    if (!available_ || !keysymForKeyCode(keyCode)) return std::nullopt;
    SyntheticEvent event;
    event.type = keyDown ? SyntheticEventType::keyDown : SyntheticEventType::keyUp;
    event.keyCode = keyCode;
    event.sourceID = sourceID(source);
    return event;
}

void X11SyntheticInput::fake(uint8_t type, uint8_t detail, int16_t rootX, int16_t rootY) {
    xcb_test_fake_input(conn_->xcb(), type, detail, XCB_CURRENT_TIME, type == XCB_MOTION_NOTIFY ? conn_->root() : XCB_NONE,
                        rootX, rootY, 0);
}

void X11SyntheticInput::fakeKeysym(uint8_t type, xcb_keysym_t keysym) {
    std::optional<xcb_keycode_t> key;
    {
        std::lock_guard lock(symbolsMutex_);
        key = firstKeyCode(symbols_, keysym);
    }
    if (key) fake(type, *key);
}

void X11SyntheticInput::moveTo(Point point) {
    Point origin = displays_->cachedOriginFrame().origin;
    fake(XCB_MOTION_NOTIFY, 0, int16_t(std::lround(point.x + origin.x)), int16_t(std::lround(point.y + origin.y)));
}

void X11SyntheticInput::post(const SyntheticEvent& event) {
    if (!available_ || conn_->isBroken()) return;
    switch (event.type) {
    case SyntheticEventType::null: return;
    case SyntheticEventType::mouseMoved:
    case SyntheticEventType::leftMouseDragged: moveTo(event.location); break;
    case SyntheticEventType::leftMouseDown:
        moveTo(event.location);
        fake(XCB_BUTTON_PRESS, 1);
        break;
    case SyntheticEventType::leftMouseUp:
        moveTo(event.location);
        fake(XCB_BUTTON_RELEASE, 1);
        break;
    case SyntheticEventType::keyDown:
    case SyntheticEventType::keyUp: {
        auto keysym = keysymForKeyCode(event.keyCode);
        if (!keysym) return;
        auto modifiers = modifierKeysyms(event.flags);
        if (event.type == SyntheticEventType::keyDown) {
            for (xcb_keysym_t m : modifiers) fakeKeysym(XCB_KEY_PRESS, m);
            fakeKeysym(XCB_KEY_PRESS, *keysym);
        } else {
            fakeKeysym(XCB_KEY_RELEASE, *keysym);
            for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it) fakeKeysym(XCB_KEY_RELEASE, *it);
        }
        break;
    }
    }
    conn_->flush();
    conn_->wakeIfOffMainThread();
}

void X11SyntheticInput::warpPointer(Point point) {
    if (conn_->isBroken()) return;
    Point origin = displays_->cachedOriginFrame().origin;
    xcb_warp_pointer(conn_->xcb(), XCB_NONE, conn_->root(), 0, 0, 0, 0, int16_t(std::lround(point.x + origin.x)),
                     int16_t(std::lround(point.y + origin.y)));
    conn_->flush();
}

} // namespace qb
