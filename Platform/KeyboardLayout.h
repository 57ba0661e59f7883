#pragma once
// The current keyboard layout: what a key produces when typed without modifiers.
#include <cstdint>
#include <optional>
#include <string>

namespace qb {

class KeyboardLayout {
public:
    virtual ~KeyboardLayout() = default;
    // The text (UTF-8, at most four UTF-16 units' worth) that the key with this virtual
    // key code types with no modifier held; none when there is no layout or the key types
    // nothing.
    virtual std::optional<std::string> character(uint32_t keyCode) = 0;
};

// The characters of the U.S. ANSI layout for its virtual key codes, as typed without
// modifiers (letters lower case); none for keys that type no character.
std::optional<std::string> usAnsiCharacter(uint32_t keyCode);

inline std::optional<std::string> usAnsiCharacter(uint32_t keyCode) {
    static const char* const table[] = {
        "a", "s", "d", "f", "h", "g", "z", "x", "c", "v", "§", "b", "q", "w", "e", "r",  // 0-15
        "y", "t", "1", "2", "3", "4", "6", "5", "=", "9", "7", "-", "8", "0", "]", "o",  // 16-31
        "u", "[", "i", "p", nullptr, "l", "j", "'", "k", ";", "\\", ",", "/", "n", "m", ".",  // 32-47
        nullptr, nullptr, "`",                                                             // 48-50
    };
    if (keyCode < sizeof(table) / sizeof(table[0])) {
        if (auto c = table[keyCode]) return std::string(c);
        return std::nullopt;
    }
    switch (keyCode) {
    case 65: return ".";  // keypad
    case 67: return "*";
    case 69: return "+";
    case 75: return "/";
    case 78: return "-";
    case 81: return "=";
    case 82: return "0";
    case 83: return "1";
    case 84: return "2";
    case 85: return "3";
    case 86: return "4";
    case 87: return "5";
    case 88: return "6";
    case 89: return "7";
    case 91: return "8";
    case 92: return "9";
    default: return std::nullopt;
    }
}

} // namespace qb
