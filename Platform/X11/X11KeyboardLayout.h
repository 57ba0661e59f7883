#pragma once
// The keyboard layout of an X session: the text of a key is what the key that carries the
// virtual key code's symbol types without modifiers on this keyboard (so a combination
// shows the key the grab is on); none when the keyboard has no such key.
#include "Platform/KeyboardLayout.h"
#include "Platform/X11/X11Connection.h"

#include <xcb/xcb_keysyms.h>

#include <memory>

namespace qb {

class X11KeyboardLayout : public KeyboardLayout {
public:
    explicit X11KeyboardLayout(std::shared_ptr<X11Connection> connection);
    ~X11KeyboardLayout() override;
    std::optional<std::string> character(uint32_t keyCode) override;

private:
    std::shared_ptr<X11Connection> conn_;
    xcb_key_symbols_t* symbols_ = nullptr;
    SubscriptionToken eventToken_;
};

} // namespace qb
