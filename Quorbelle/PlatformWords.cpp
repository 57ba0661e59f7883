#include "Quorbelle/PlatformWords.h"

namespace qb {

std::string PlatformWords::modifiers(uint32_t mask) const {
    struct Name {
        uint32_t bit;
        const char* symbol;
        const char* label;
    };
    static constexpr Name kNames[] = {
        {kControlKey, "⌃", "Ctrl"}, {kOptionKey, "⌥", "Alt"}, {kShiftKey, "⇧", "Shift"}, {kCmdKey, "⌘", "Super"}};
    std::string text;
    for (const auto& name : kNames)
        if (mask & name.bit) text += x11_ ? std::string(name.label) + "+" : std::string(name.symbol);
    return text;
}

std::string PlatformWords::keyName(uint32_t keyCode) const {
    if (x11_) {
        switch (keyCode) {
        case 36: return "Enter";
        case 48: return "Tab";
        case 51: return "Backspace";
        case 117: return "Delete";
        case 53: return "Esc";
        case 115: return "Home";
        case 119: return "End";
        case 116: return "Page Up";
        case 121: return "Page Down";
        case 76: return "Enter";
        default: break;
        }
    }
    return KeyCombo::keyName(keyCode);
}

std::string PlatformWords::combo(const KeyCombo& combo) const {
    return x11_ ? modifiers(combo.modifiers) + keyName(combo.keyCode) : combo.displayText();
}

std::string PlatformWords::key(DragKey key) const {
    if (!x11_) return dragkey::symbol(key);
    switch (key) {
    case DragKey::shift: return "Shift";
    case DragKey::option: return "Alt";
    case DragKey::control: return "Ctrl";
    case DragKey::command: return "Super";
    }
    return "Shift";
}

std::string PlatformWords::keyLabel(DragKey key) const { return x11_ ? this->key(key) : dragkey::label(key); }

std::string PlatformWords::spanKey(DragKey key) const {
    return this->key(key == DragKey::command ? DragKey::shift : DragKey::command);
}

std::string PlatformWords::triggerLabel(RadialTrigger trigger) const {
    switch (trigger) {
    case RadialTrigger::off: return "Off";
    case RadialTrigger::rightOption: return x11_ ? "Right Alt" : "Right ⌥ Option";
    case RadialTrigger::rightCommand: return x11_ ? "Right Super" : "Right ⌘ Command";
    case RadialTrigger::rightControl: return x11_ ? "Right Ctrl" : "Right ⌃ Control";
    case RadialTrigger::fn: return x11_ ? "Fn" : "fn / ⊕";  // the globe key; the bundled font has no 🌐
    }
    return "Off";
}

std::string PlatformWords::triggerName(RadialTrigger trigger) const {
    switch (trigger) {
    case RadialTrigger::off: return "";
    case RadialTrigger::rightOption: return x11_ ? "right Alt" : "right ⌥";
    case RadialTrigger::rightCommand: return x11_ ? "right Super" : "right ⌘";
    case RadialTrigger::rightControl: return x11_ ? "right Ctrl" : "right ⌃";
    case RadialTrigger::fn: return "fn";
    }
    return "";
}

std::string PlatformWords::shapeBlurb(AppShape shape) const {
    if (x11_) {
        switch (shape) {
        case AppShape::list: return "Narrow and tall: to-do lists, messengers, chat";
        case AppShape::document: return "Page width: text documents, PDFs";
        case AppShape::browser: return "Medium width: web, mail, files";
        default: break;
        }
    }
    return AppShapes::blurb(shape);
}

} // namespace qb
