#include "Quorbelle/PlatformWords.h"

#include <optional>
#include <string>
#include <vector>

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

std::string PlatformWords::comboList(const std::vector<KeyCombo>& combos) const {
    struct Run {
        uint32_t modifiers = 0;
        int first = 0, last = 0;
    };
    std::vector<std::string> keys;
    std::optional<Run> run;
    auto closeRun = [&] {
        if (!run) return;
        const std::string mods = modifiers(run->modifiers);
        if (run->last - run->first >= 2) {
            keys.push_back(mods + std::to_string(run->first) + "–" + std::to_string(run->last));
        } else {
            for (int n = run->first; n <= run->last; ++n) keys.push_back(mods + std::to_string(n));
        }
        run.reset();
    };
    for (const KeyCombo& each : combos) {
        const std::string key = keyName(each.keyCode);
        if (key.size() == 1 && key[0] >= '1' && key[0] <= '9') {
            const int n = key[0] - '0';
            if (run && run->modifiers == each.modifiers && run->last + 1 == n) {
                run->last = n;
                continue;
            }
            closeRun();
            run = Run{each.modifiers, n, n};
            continue;
        }
        closeRun();
        keys.push_back(combo(each));
    }
    closeRun();
    std::string text;
    for (size_t i = 0; i < keys.size(); ++i) text += (i ? ", " : "") + keys[i];
    return text;
}

std::string PlatformWords::keysIn(const std::string& text) const {
    if (!x11_) return text;
    struct Glyph {
        const char* symbol;
        const char* name;
        bool modifier;
    };
    static constexpr Glyph kGlyphs[] = {{"⌃", "Ctrl", true},      {"⌥", "Alt", true},    {"⇧", "Shift", true},
                                        {"⌘", "Super", true},     {"⇥", "Tab", false},   {"⎋", "Esc", false},
                                        {"↩", "Enter", false},    {"⌫", "Backspace", false}};
    auto glyphAt = [&](size_t i) -> const Glyph* {
        for (const auto& g : kGlyphs)
            if (text.compare(i, std::char_traits<char>::length(g.symbol), g.symbol) == 0) return &g;
        return nullptr;
    };
    std::string out;
    for (size_t i = 0; i < text.size();) {
        const Glyph* g = glyphAt(i);
        if (!g) {
            out += text[i++];
            continue;
        }
        out += g->name;
        i += std::char_traits<char>::length(g->symbol);
        // A modifier joins what it is held with by "+"; before a space, "-", "/" or the
        // end it stands alone ("Shift-click").
        const bool joined = i < text.size() && text[i] != ' ' && text[i] != '-' && text[i] != '/' && text[i] != ')' &&
                            text[i] != ',' && text[i] != '.';
        if (g->modifier && joined) out += "+";
    }
    return out;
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
