#include "Platform/X11/X11Keys.h"

#include "Platform/Utf8.h"

#include <cstdlib>
#include <map>

namespace qb {

namespace {
std::string encoded(uint32_t cp) {
    std::string out;
    utf8::append(out, char32_t(cp));
    return out;
}
} // namespace

std::optional<xcb_keysym_t> keysymForKeyCode(uint32_t keyCode) {
    // Codes 0…50: the main block, in the order of the virtual key codes.
    static const char main[] = "asdfhgzxcv\xa7" "bqweryt123465=97-80]ou[ip\rlj'k;\\,/nm.\t ` ";
    static const std::map<uint32_t, xcb_keysym_t> special = {
        {36, 0xff0d},  {48, 0xff09},  {49, 0x0020},  {51, 0xff08},  {53, 0xff1b},  {117, 0xffff}, {114, 0xff63},
        {115, 0xff50}, {119, 0xff57}, {116, 0xff55}, {121, 0xff56}, {123, 0xff51}, {124, 0xff53}, {125, 0xff54},
        {126, 0xff52}, {76, 0xff8d},  {65, 0xffae},  {67, 0xffaa},  {69, 0xffab},  {75, 0xffaf},  {78, 0xffad},
        {81, 0xffbd},  {82, 0xffb0},  {83, 0xffb1},  {84, 0xffb2},  {85, 0xffb3},  {86, 0xffb4},  {87, 0xffb5},
        {88, 0xffb6},  {89, 0xffb7},  {91, 0xffb8},  {92, 0xffb9},  {71, 0xff0b},
        // F1 … F20
        {122, 0xffbe}, {120, 0xffbf}, {99, 0xffc0},  {118, 0xffc1}, {96, 0xffc2},  {97, 0xffc3},  {98, 0xffc4},
        {100, 0xffc5}, {101, 0xffc6}, {109, 0xffc7}, {103, 0xffc8}, {111, 0xffc9}, {105, 0xffca}, {107, 0xffcb},
        {113, 0xffcc}, {106, 0xffcd}, {64, 0xffce},  {79, 0xffcf},  {80, 0xffd0},  {90, 0xffd1},
    };
    if (auto it = special.find(keyCode); it != special.end()) return it->second;
    if (keyCode < sizeof(main) - 1) {
        unsigned char c = static_cast<unsigned char>(main[keyCode]);
        if (c == '\r' || c == '\t' || (c == ' ' && keyCode != 49)) return std::nullopt;
        return xcb_keysym_t(c);
    }
    return std::nullopt;
}

std::optional<xcb_keycode_t> firstKeyCode(xcb_key_symbols_t* symbols, xcb_keysym_t keysym) {
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, keysym);
    if (!codes) return std::nullopt;
    xcb_keycode_t first = codes[0];
    std::free(codes);
    if (first == XCB_NO_SYMBOL) return std::nullopt;
    return first;
}

std::optional<std::string> keysymText(xcb_keysym_t keysym) {
    if ((keysym >= 0x20 && keysym <= 0x7e) || (keysym >= 0xa0 && keysym <= 0xff)) return encoded(keysym);
    if (keysym >= 0x01000100 && keysym <= 0x0110ffff) return encoded(keysym - 0x01000000);
    if (keysym >= 0xffb0 && keysym <= 0xffb9) return encoded('0' + (keysym - 0xffb0));
    switch (keysym) {
    case 0xffaa: return "*";
    case 0xffab: return "+";
    case 0xffad: return "-";
    case 0xffae: return ".";
    case 0xffaf: return "/";
    case 0xffbd: return "=";
    default: return std::nullopt;
    }
}

} // namespace qb
