#include "Quorbelle/DragKey.h"

namespace qb::dragkey {

std::string rawValue(DragKey key) {
    switch (key) {
    case DragKey::shift: return "shift";
    case DragKey::option: return "option";
    case DragKey::control: return "control";
    case DragKey::command: return "command";
    }
    return "shift";
}

std::optional<DragKey> fromRawValue(const std::string& text) {
    for (auto k : allCases)
        if (rawValue(k) == text) return k;
    return std::nullopt;
}

std::string symbol(DragKey key) {
    switch (key) {
    case DragKey::shift: return "⇧";
    case DragKey::option: return "⌥";
    case DragKey::control: return "⌃";
    case DragKey::command: return "⌘";
    }
    return "";
}

std::string label(DragKey key) {
    std::string raw = rawValue(key);
    raw[0] = char(raw[0] - 'a' + 'A');
    return symbol(key) + " " + raw;
}

uint64_t modifierFlag(DragKey key) {
    switch (key) {
    case DragKey::shift: return kEventFlagShift;
    case DragKey::option: return kEventFlagOption;
    case DragKey::control: return kEventFlagControl;
    case DragKey::command: return kEventFlagCommand;
    }
    return kEventFlagShift;
}

uint64_t spanKeyFlag(DragKey key) { return key == DragKey::command ? kEventFlagShift : kEventFlagCommand; }

std::string spanKeySymbol(DragKey key) { return key == DragKey::command ? "⇧" : "⌘"; }

} // namespace qb::dragkey
