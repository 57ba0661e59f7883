#pragma once
// The keys this program names by virtual key code (the ANSI layout's numbering) as X key
// symbols, and the text a key symbol types.
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdint>
#include <optional>
#include <string>

namespace qb {

// The key symbol of a virtual key code: letters, digits and punctuation as their
// unshifted symbols, Return, Tab, Space, the arrows, the editing keys, the keypad and F1 to
// F20; none for other codes.
std::optional<xcb_keysym_t> keysymForKeyCode(uint32_t keyCode);
// What a key symbol types, in UTF-8: Latin-1 and Unicode symbols, the keypad's digits and
// operators; none for keys that type nothing (arrows, function keys).
std::optional<std::string> keysymText(xcb_keysym_t keysym);

inline constexpr xcb_keysym_t kKeysymNumLock = 0xff7f;

// This keyboard's first key code that carries the key symbol; none when no key does.
std::optional<xcb_keycode_t> firstKeyCode(xcb_key_symbols_t* symbols, xcb_keysym_t keysym);

} // namespace qb
