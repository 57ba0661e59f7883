#include "WindowCore/LayoutEngine.h"

#include "WindowCore/Geometry.h"
#include "WindowCore/Json.h"

#include <algorithm>

namespace qb {

namespace {
const json::EnumNames<WindowAction>& names() {
    static const json::EnumNames<WindowAction> table{{
        {WindowAction::leftHalf, "leftHalf"},
        {WindowAction::rightHalf, "rightHalf"},
        {WindowAction::topHalf, "topHalf"},
        {WindowAction::bottomHalf, "bottomHalf"},
        {WindowAction::maximize, "maximize"},
        {WindowAction::center, "center"},
        {WindowAction::nextDisplay, "nextDisplay"},
        {WindowAction::previousDisplay, "previousDisplay"},
    }};
    return table;
}
} // namespace

const std::vector<WindowAction>& allWindowActions() {
    static const std::vector<WindowAction> all = [] {
        std::vector<WindowAction> v;
        for (const auto& [action, name] : names().cases) v.push_back(action);
        return v;
    }();
    return all;
}

std::string rawValue(WindowAction action) { return names().name(action); }

std::optional<WindowAction> parseWindowAction(const std::string& text) { return names().value(text); }

std::string title(WindowAction action) {
    switch (action) {
    case WindowAction::leftHalf: return "Left Half";
    case WindowAction::rightHalf: return "Right Half";
    case WindowAction::topHalf: return "Top Half";
    case WindowAction::bottomHalf: return "Bottom Half";
    case WindowAction::maximize: return "Maximize";
    case WindowAction::center: return "Center";
    case WindowAction::nextDisplay: return "Move to Next Display";
    case WindowAction::previousDisplay: return "Move to Previous Display";
    }
    return "";
}

void to_json(json::Json& j, const WindowAction& a) { j = rawValue(a); }
void from_json(const json::Json& j, WindowAction& a) { a = names().decode(j); }

namespace LayoutEngine {

std::optional<Rect> frame(WindowAction action, const std::vector<Display>& displays, const Rect& windowFrame) {
    auto display = Geometry::display(windowFrame, displays);
    if (!display) return std::nullopt;
    const Rect v = display->visibleFrame;
    const Rect& w = windowFrame;

    Rect raw;
    switch (action) {
    case WindowAction::leftHalf: raw = {v.minX(), v.minY(), v.width() * 0.5, v.height()}; break;
    case WindowAction::rightHalf: raw = {v.midX(), v.minY(), v.width() * 0.5, v.height()}; break;
    case WindowAction::topHalf: raw = {v.minX(), v.midY(), v.width(), v.height() * 0.5}; break;
    case WindowAction::bottomHalf: raw = {v.minX(), v.minY(), v.width(), v.height() * 0.5}; break;
    case WindowAction::maximize: raw = v; break;
    case WindowAction::center: {
        double width = std::min(v.width(), w.width());
        double height = std::min(v.height(), w.height());
        raw = {v.midX() - width * 0.5, v.midY() - height * 0.5, width, height};
        break;
    }
    case WindowAction::nextDisplay:
    case WindowAction::previousDisplay: {
        auto sorted = Geometry::sortedDisplays(displays);
        const auto n = static_cast<long>(sorted.size());
        if (n < 2) return std::nullopt;
        auto it = std::find(sorted.begin(), sorted.end(), *display);
        if (it == sorted.end()) return std::nullopt;
        const long i = it - sorted.begin();
        const long target = action == WindowAction::nextDisplay ? (i + 1 + n) % n : (i - 1 + n) % n;
        raw = mapToDisplay(w, v, sorted[static_cast<size_t>(target)].visibleFrame);
        break;
    }
    }
    return Geometry::rounded(raw);
}

Rect mapToDisplay(const Rect& window, const Rect& source, const Rect& target) {
    const double fx = source.width() > 0 ? (window.midX() - source.minX()) / source.width() : 0.5;
    const double fy = source.height() > 0 ? (window.midY() - source.minY()) / source.height() : 0.5;
    const double width = std::min(window.width(), target.width());
    const double height = std::min(window.height(), target.height());
    const double cx = target.minX() + fx * target.width();
    const double cy = target.minY() + fy * target.height();
    const double x = std::min(std::max(cx - width / 2, target.minX()), target.maxX() - width);
    const double y = std::min(std::max(cy - height / 2, target.minY()), target.maxY() - height);
    return {x, y, width, height};
}

} // namespace LayoutEngine
} // namespace qb
