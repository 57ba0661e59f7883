#pragma once
// Inputs shared by the suggester's tests and its benchmark: eight windows of mixed shapes
// and an 8 × 6 custom grid with many zones.
#include "Platform/Types.h"
#include "WindowCore/GridSpec.h"
#include "WindowCore/PlacementCost.h"

#include <string>
#include <vector>

namespace qb::test {

// Front-most first; the first one is focused.
inline std::vector<LayoutSuggester::WindowInfo> mixedWindows(const Rect& v) {
    struct W {
        std::optional<AppShape> shape;
        double x, y, w, h;  // fractions of the visible frame
        const char* bundleID;
    } const table[] = {
        {AppShape::document, 0.05, 0.1, 0.3, 0.85, "com.apple.TextEdit"},
        {AppShape::browser, 0.3, 0.05, 0.45, 0.9, "com.apple.Safari"},
        {AppShape::list, 0.0, 0.2, 0.12, 0.7, "com.apple.MobileSMS"},
        {AppShape::canvas, 0.2, 0.0, 0.7, 1.0, "com.figma.Desktop"},
        {AppShape::utility, 0.8, 0.6, 0.08, 0.2, "com.apple.calculator"},
        {std::nullopt, 0.5, 0.3, 0.25, 0.5, "com.example.tool"},
        {AppShape::browser, 0.6, 0.1, 0.35, 0.8, "com.apple.mail"},
        {AppShape::document, 0.7, 0.0, 0.3, 1.0, "com.apple.Terminal"},
    };
    std::vector<LayoutSuggester::WindowInfo> windows;
    for (const auto& w : table)
        windows.push_back({w.shape,
                           Rect(v.minX() + w.x * v.width(), v.minY() + w.y * v.height(), w.w * v.width(),
                                w.h * v.height()),
                           windows.empty(), std::string(w.bundleID), std::nullopt});
    return windows;
}

// Eight columns and six rows; zones of one or two columns by two or three rows at every
// position, and the four 4 × 3 quarters: enough cuts to reach the 400-tiling limit.
inline GridSpec manyZoneGrid() {
    GridSpec g;
    g.id = "custom-many";
    g.name = "Many Zones";
    g.family = "Custom";
    g.columns.assign(8, 1.0);
    g.rows.assign(6, 1.0);
    int n = 0;
    auto add = [&](int64_t c, int64_t r, int64_t cs, int64_t rs) {
        g.explicitZones.push_back({"Zone " + std::to_string(++n), {c, r, cs, rs}});
    };
    for (int64_t cs : {1, 2})
        for (int64_t rs : {2, 3})
            for (int64_t r = 0; r + rs <= 6; ++r)
                for (int64_t c = 0; c + cs <= 8; ++c) add(c, r, cs, rs);
    for (int64_t r : {0, 3})
        for (int64_t c : {0, 4}) add(c, r, 4, 3);
    return g;
}

} // namespace qb::test
