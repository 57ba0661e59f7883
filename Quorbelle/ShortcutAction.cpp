#include "Quorbelle/ShortcutAction.h"

#include <cctype>

namespace qb::shortcutaction {

const std::array<ShortcutAction, kCount> allCases{
    ShortcutAction::zone1, ShortcutAction::zone2, ShortcutAction::zone3, ShortcutAction::zone4,
    ShortcutAction::zone5, ShortcutAction::zone6, ShortcutAction::zone7, ShortcutAction::zone8,
    ShortcutAction::zone9, ShortcutAction::cycleNext, ShortcutAction::cyclePrevious, ShortcutAction::nextZone,
    ShortcutAction::previousZone, ShortcutAction::zoneUp, ShortcutAction::zoneDown, ShortcutAction::nextDisplay,
    ShortcutAction::previousDisplay, ShortcutAction::growWidth, ShortcutAction::shrinkWidth,
    ShortcutAction::growHeight, ShortcutAction::shrinkHeight, ShortcutAction::maximize, ShortcutAction::center,
    ShortcutAction::restoreWindows, ShortcutAction::showMenu, ShortcutAction::applyRules,
    ShortcutAction::rememberPlace, ShortcutAction::fitShape, ShortcutAction::arrange, ShortcutAction::shuffle,
    ShortcutAction::captureProject, ShortcutAction::focusMode, ShortcutAction::spaceNext,
    ShortcutAction::spacePrevious,
};

namespace {
struct Row {
    const char* raw;
    const char* title;  // null: "Zone " and the number
};
constexpr Row kRows[kCount] = {
    {"zone1", nullptr}, {"zone2", nullptr}, {"zone3", nullptr}, {"zone4", nullptr}, {"zone5", nullptr},
    {"zone6", nullptr}, {"zone7", nullptr}, {"zone8", nullptr}, {"zone9", nullptr},
    {"cycleNext", "Next Zone (1 → 2 → 3)"},
    {"cyclePrevious", "Previous Zone"},
    {"nextZone", "Move Right"},
    {"previousZone", "Move Left"},
    {"zoneUp", "Move Up"},
    {"zoneDown", "Move Down"},
    {"nextDisplay", "Next Display"},
    {"previousDisplay", "Previous Display"},
    {"growWidth", "Grow Width"},
    {"shrinkWidth", "Shrink Width"},
    {"growHeight", "Grow Height"},
    {"shrinkHeight", "Shrink Height"},
    {"maximize", "Maximize"},
    {"center", "Center"},
    {"restoreWindows", "Restore Window Positions"},
    {"showMenu", "Show Quorbelle Menu at Pointer"},
    {"applyRules", "Apply App Rules"},
    {"rememberPlace", "Always Open This App Here"},
    {"fitShape", "Fit to App Shape"},
    {"arrange", "Arrange Windows on This Screen…"},
    {"shuffle", "Shuffle Arranged Windows"},
    {"captureProject", "Capture Current Layout as Project…"},
    {"focusMode", "Focus Mode"},
    {"spaceNext", "Move Window to Next Desktop"},
    {"spacePrevious", "Move Window to Previous Desktop"},
};
} // namespace

std::string rawValue(ShortcutAction action) { return kRows[size_t(action)].raw; }

std::optional<ShortcutAction> fromRawValue(const std::string& text) {
    for (auto a : allCases)
        if (text == kRows[size_t(a)].raw) return a;
    return std::nullopt;
}

std::optional<int> zoneNumber(ShortcutAction action) {
    std::string raw = rawValue(action);
    if (raw.rfind("zone", 0) != 0) return std::nullopt;
    std::string rest = raw.substr(4);
    if (rest.empty() || rest.size() > 9) return std::nullopt;
    for (char c : rest)
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    return std::stoi(rest);
}

std::string title(ShortcutAction action) {
    if (auto n = zoneNumber(action)) return "Zone " + std::to_string(*n);
    auto t = kRows[size_t(action)].title;
    return t ? t : rawValue(action);
}

uint32_t hotKeyNumber(ShortcutAction action) { return uint32_t(action) + 1; }

const std::map<ShortcutAction, KeyCombo>& defaultCombos() {
    static const std::map<ShortcutAction, KeyCombo> table = [] {
        constexpr uint32_t co = kControlKey | kOptionKey;          // 0x1800
        constexpr uint32_t cos = co | kShiftKey;                   // 0x1A00
        constexpr uint32_t coc = co | kCmdKey;                     // 0x1900
        std::map<ShortcutAction, KeyCombo> t;
        const uint32_t digits[9] = {18, 19, 20, 21, 23, 22, 26, 28, 25};
        for (int i = 0; i < 9; ++i) t[allCases[size_t(i)]] = {digits[i], co};
        t[ShortcutAction::cycleNext] = {48, co};
        t[ShortcutAction::cyclePrevious] = {48, cos};
        t[ShortcutAction::nextZone] = {124, co};
        t[ShortcutAction::previousZone] = {123, co};
        t[ShortcutAction::zoneUp] = {126, co};
        t[ShortcutAction::zoneDown] = {125, co};
        t[ShortcutAction::nextDisplay] = {124, coc};
        t[ShortcutAction::previousDisplay] = {123, coc};
        t[ShortcutAction::growWidth] = {24, co};
        t[ShortcutAction::shrinkWidth] = {27, co};
        t[ShortcutAction::growHeight] = {24, cos};
        t[ShortcutAction::shrinkHeight] = {27, cos};
        t[ShortcutAction::maximize] = {36, co};
        t[ShortcutAction::center] = {8, co};
        t[ShortcutAction::restoreWindows] = {15, co};
        t[ShortcutAction::showMenu] = {49, co};
        t[ShortcutAction::applyRules] = {0, co};
        t[ShortcutAction::fitShape] = {3, co};
        t[ShortcutAction::arrange] = {5, co};
        t[ShortcutAction::shuffle] = {1, co};
        t[ShortcutAction::focusMode] = {6, co};
        t[ShortcutAction::spaceNext] = {124, cos};
        t[ShortcutAction::spacePrevious] = {123, cos};
        return t;
    }();
    return table;
}

} // namespace qb::shortcutaction
