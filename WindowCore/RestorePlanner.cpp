#include "WindowCore/RestorePlanner.h"

#include "WindowCore/Geometry.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <unordered_map>

namespace qb::RestorePlanner {

std::optional<Rect> targetFrame(const WindowRecord& record, const std::vector<Display>& displays) {
    auto display = std::find_if(displays.begin(), displays.end(),
                                [&](const Display& d) { return d.monitorID == record.monitorID; });
    if (display == displays.end()) return std::nullopt;
    const double H = Geometry::primaryHeight(displays);
    const Rect D = Geometry::flipped(display->frame, H);
    const Rect V = Geometry::flipped(display->visibleFrame, H);

    // A remembered size of zero (or less) leaves that axis unscaled; so does one so small
    // that the ratio overflows, which would otherwise turn the frame into NaN.
    auto scale = [](double now, double then) {
        const double s = now / then;
        return then > 0 && std::isfinite(s) ? s : 1.0;
    };
    const double sx = scale(D.width(), record.monitorSize.width);
    const double sy = scale(D.height(), record.monitorSize.height);
    const Rect& r = record.relativeFrame;
    double x = D.minX() + r.minX() * sx;
    double y = D.minY() + r.minY() * sy;
    const double width = std::min(V.width(), r.width() * sx);
    const double height = std::min(V.height(), r.height() * sy);
    x = std::min(std::max(x, V.minX()), V.maxX() - width);
    y = std::min(std::max(y, V.minY()), V.maxY() - height);
    return Geometry::rounded(Rect(x, y, width, height));
}

std::map<size_t, size_t> match(const std::vector<WindowRecord>& records, const std::vector<WindowDescriptor>& windows) {
    std::map<size_t, size_t> pairs;
    std::vector<bool> recordPaired(records.size(), false), windowPaired(windows.size(), false);
    auto pair = [&](size_t r, size_t w) {
        pairs.emplace(r, w);
        recordPaired[r] = true;
        windowPaired[w] = true;
    };

    // Pass 1: window number, never across applications.
    for (size_t r = 0; r < records.size(); ++r) {
        const auto& rec = records[r];
        if (!rec.windowNumber) continue;
        for (size_t w = 0; w < windows.size(); ++w) {
            if (windowPaired[w]) continue;
            const auto& win = windows[w];
            if (win.windowNumber == rec.windowNumber && win.bundleID == rec.bundleID) {
                pair(r, w);
                break;
            }
        }
    }
    // Pass 2: non-empty title within the application.
    for (size_t r = 0; r < records.size(); ++r) {
        const auto& rec = records[r];
        if (recordPaired[r] || rec.title.empty()) continue;
        for (size_t w = 0; w < windows.size(); ++w) {
            if (windowPaired[w]) continue;
            const auto& win = windows[w];
            if (win.bundleID == rec.bundleID && win.title == rec.title) {
                pair(r, w);
                break;
            }
        }
    }
    // Pass 3: position within the application, only when the counts agree.
    std::unordered_map<std::string_view, std::pair<std::vector<size_t>, std::vector<size_t>>> groups;
    for (size_t r = 0; r < records.size(); ++r)
        if (!recordPaired[r]) groups[records[r].bundleID].first.push_back(r);
    for (size_t w = 0; w < windows.size(); ++w)
        if (!windowPaired[w]) {
            auto it = groups.find(windows[w].bundleID);
            if (it != groups.end()) it->second.second.push_back(w);
        }
    for (const auto& [bundle, lists] : groups) {
        const auto& [recs, wins] = lists;
        if (recs.size() != wins.size()) continue;
        for (size_t i = 0; i < recs.size(); ++i) pair(recs[i], wins[i]);
    }
    return pairs;
}

std::vector<Move> plan(const WindowSnapshot& snapshot, const std::vector<WindowDescriptor>& windows,
                       const std::vector<Display>& displays) {
    std::vector<Move> moves;
    for (const auto& [r, w] : match(snapshot.records, windows)) {
        const auto& win = windows[w];
        if (win.isMinimized || win.isFullscreen) continue;
        auto target = targetFrame(snapshot.records[r], displays);
        if (!target) continue;
        const Rect& f = win.frame;
        bool inPlace = std::fabs(f.minX() - target->minX()) <= 2 && std::fabs(f.minY() - target->minY()) <= 2 &&
                       std::fabs(f.width() - target->width()) <= 2 && std::fabs(f.height() - target->height()) <= 2;
        if (inPlace) continue;
        moves.push_back({static_cast<std::ptrdiff_t>(w), *target});
    }
    std::sort(moves.begin(), moves.end(), [](const Move& a, const Move& b) { return a.index < b.index; });
    return moves;
}

} // namespace qb::RestorePlanner
