#include "Platform/X11/X11KeyboardLayout.h"

#include "Platform/X11/X11Keys.h"


namespace qb {

X11KeyboardLayout::X11KeyboardLayout(std::shared_ptr<X11Connection> connection) : conn_(std::move(connection)) {
    symbols_ = xcb_key_symbols_alloc(conn_->xcb());
    eventToken_ = conn_->onEvent([this](const xcb_generic_event_t& event) {
        if ((event.response_type & 0x7f) != XCB_MAPPING_NOTIFY) return;
        auto e = reinterpret_cast<const xcb_mapping_notify_event_t&>(event);
        xcb_refresh_keyboard_mapping(symbols_, &e);
    });
}

X11KeyboardLayout::~X11KeyboardLayout() {
    eventToken_.reset();
    if (symbols_) xcb_key_symbols_free(symbols_);
}

std::optional<std::string> X11KeyboardLayout::character(uint32_t keyCode) {
    auto keysym = keysymForKeyCode(keyCode);
    if (!keysym) return std::nullopt;
    auto key = firstKeyCode(symbols_, *keysym);
    if (!key) return std::nullopt;
    return keysymText(xcb_key_symbols_get_keysym(symbols_, *key, 0));
}

} // namespace qb
