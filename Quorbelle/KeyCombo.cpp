#include "Quorbelle/KeyCombo.h"

#include "Quorbelle/DragKey.h"
#include "WindowCore/Json.h"

#include <array>
#include <mutex>

namespace qb {

namespace {
std::mutex& layoutMutex() {
    static std::mutex m;
    return m;
}
std::shared_ptr<KeyboardLayout>& layoutSlot() {
    static std::shared_ptr<KeyboardLayout> l;
    return l;
}

// F1 … F20 in order.
constexpr std::array<uint32_t, 20> kFunctionKeys{122, 120, 99, 118, 96, 97, 98, 100, 101, 109,
                                                 103, 111, 105, 107, 113, 106, 64, 79, 80, 90};

// Changes the case of ASCII and of the Latin-1, Greek and Cyrillic letters a layout may
// type; other characters stay as they are.
std::string caseMapped(const std::string& s, bool upper) {
    std::string out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            if (upper && c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 32);
            if (!upper && c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c + 32);
            out += char(c);
            ++i;
            continue;
        }
        if ((c & 0xE0) == 0xC0 && i + 1 < s.size()) {
            uint32_t cp = ((c & 0x1F) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3F);
            if (upper) {
                if (cp >= 0xE0 && cp <= 0xFE && cp != 0xF7) cp -= 0x20;
                else if (cp >= 0x3B1 && cp <= 0x3C9 && cp != 0x3C2) cp -= 0x20;
                else if (cp >= 0x430 && cp <= 0x44F) cp -= 0x20;
                else if (cp >= 0x450 && cp <= 0x45F) cp -= 0x50;
            } else {
                if (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7) cp += 0x20;
                else if (cp >= 0x391 && cp <= 0x3A9 && cp != 0x3A2) cp += 0x20;
                else if (cp >= 0x410 && cp <= 0x42F) cp += 0x20;
                else if (cp >= 0x400 && cp <= 0x40F) cp += 0x50;
            }
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
            i += 2;
            continue;
        }
        out += char(c);
        ++i;
    }
    return out;
}

// The first character (UTF-8 sequence) of a text.
std::string firstCharacter(const std::string& s) {
    unsigned char lead = static_cast<unsigned char>(s[0]);
    size_t len = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : 4;
    return s.substr(0, len);
}
} // namespace

void setKeyboardLayout(std::shared_ptr<KeyboardLayout> layout) {
    std::lock_guard lock(layoutMutex());
    layoutSlot() = std::move(layout);
}

std::shared_ptr<KeyboardLayout> keyboardLayout() {
    std::lock_guard lock(layoutMutex());
    return layoutSlot();
}

std::optional<std::string> KeyCombo::layoutCharacter(uint32_t keyCode) {
    auto layout = keyboardLayout();
    if (!layout) return std::nullopt;
    auto text = layout->character(keyCode);
    if (!text || text->empty()) return std::nullopt;
    return caseMapped(*text, true);
}

std::string KeyCombo::keyName(uint32_t keyCode) {
    switch (keyCode) {
    case 123: return "←";
    case 124: return "→";
    case 126: return "↑";
    case 125: return "↓";
    case 36: return "↩";
    case 49: return "Space";
    case 48: return "⇥";
    case 51: return "⌫";
    case 117: return "⌦";
    case 53: return "⎋";
    case 115: return "↖";
    case 119: return "↘";
    case 116: return "⇞";
    case 121: return "⇟";
    case 76: return "⌤";
    default: break;
    }
    for (size_t i = 0; i < kFunctionKeys.size(); ++i)
        if (kFunctionKeys[i] == keyCode) return "F" + std::to_string(i + 1);
    if (auto c = layoutCharacter(keyCode)) return *c;
    return "#" + std::to_string(keyCode);
}

std::string KeyCombo::displayText() const {
    std::string text;
    if (modifiers & kControlKey) text += "⌃";
    if (modifiers & kOptionKey) text += "⌥";
    if (modifiers & kShiftKey) text += "⇧";
    if (modifiers & kCmdKey) text += "⌘";
    return text + keyName(keyCode);
}

std::optional<KeyEquivalent> KeyCombo::keyboardShortcut() const {
    std::string key;
    switch (keyCode) {
    case 123: key = "left"; break;
    case 124: key = "right"; break;
    case 126: key = "up"; break;
    case 125: key = "down"; break;
    case 36: key = "return"; break;
    case 49: key = "space"; break;
    case 48: key = "tab"; break;
    case 53: key = "escape"; break;
    case 51: key = "delete"; break;
    default: {
        auto c = layoutCharacter(keyCode);
        if (!c) return std::nullopt;
        key = caseMapped(firstCharacter(*c), false);
    }
    }
    return KeyEquivalent{key, modifiers & (kControlKey | kOptionKey | kShiftKey | kCmdKey)};
}

uint32_t hotKeyModifiers(uint64_t eventFlags) {
    uint32_t mask = 0;
    if (eventFlags & kEventFlagControl) mask |= kControlKey;
    if (eventFlags & kEventFlagOption) mask |= kOptionKey;
    if (eventFlags & kEventFlagShift) mask |= kShiftKey;
    if (eventFlags & kEventFlagCommand) mask |= kCmdKey;
    return mask;
}

std::optional<KeyCombo> KeyCombo::fromEvent(const KeyEvent& event) {
    const uint32_t mask = hotKeyModifiers(event.modifierFlags);
    bool isFunctionKey = false;
    for (auto f : kFunctionKeys)
        if (f == event.keyCode) isFunctionKey = true;
    if (!isFunctionKey && !(mask & (kControlKey | kOptionKey | kCmdKey))) return std::nullopt;
    return KeyCombo{event.keyCode, mask};
}

void to_json(json::Json& j, const KeyCombo& c) {
    j = json::Json::object();
    j["keyCode"] = c.keyCode;
    j["modifiers"] = c.modifiers;
}

void from_json(const json::Json& j, KeyCombo& c) {
    c.keyCode = json::required<uint32_t>(j, "keyCode");
    c.modifiers = json::required<uint32_t>(j, "modifiers");
}

} // namespace qb
