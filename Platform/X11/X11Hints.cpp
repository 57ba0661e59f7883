#include "Platform/X11/X11Hints.h"

#include <xcb/xcb_icccm.h>

#include <algorithm>
#include <cmath>

namespace qb {

Size X11SizeLimits::acceptable(Size wanted) const {
    double w = std::max(1.0, std::round(wanted.width)), h = std::max(1.0, std::round(wanted.height));
    if (maximum) {
        w = std::min(w, maximum->width);
        h = std::min(h, maximum->height);
    }
    if (minimum) {
        w = std::max(w, minimum->width);
        h = std::max(h, minimum->height);
    }
    if (increment) {
        // Steps count from the base size, else from the minimum (as the hints' rules say).
        Size from = base ? *base : (minimum ? *minimum : Size{0, 0});
        auto step = [](double v, double origin, double inc, std::optional<double> least) {
            if (inc <= 1 || v <= origin) return v;
            double snapped = origin + std::floor((v - origin) / inc) * inc;
            if (least && snapped < *least) snapped += inc;
            return snapped;
        };
        w = step(w, from.width, increment->width, minimum ? std::optional<double>(minimum->width) : std::nullopt);
        h = step(h, from.height, increment->height, minimum ? std::optional<double>(minimum->height) : std::nullopt);
    }
    return Size{w, h};
}

X11SizeLimits parseSizeLimits(const std::vector<uint32_t>& v) {
    X11SizeLimits limits;
    // flags, x, y, width, height, min, max, increment, two aspects, base, gravity
    if (v.size() < 15) return limits;
    auto at = [&](size_t i) { return double(int32_t(v[i])); };
    uint32_t flags = v[0];
    if ((flags & XCB_ICCCM_SIZE_HINT_P_MIN_SIZE) && (at(5) > 0 || at(6) > 0))
        limits.minimum = Size{std::max(0.0, at(5)), std::max(0.0, at(6))};
    if ((flags & XCB_ICCCM_SIZE_HINT_P_MAX_SIZE) && at(7) > 0 && at(8) > 0) limits.maximum = Size{at(7), at(8)};
    if ((flags & XCB_ICCCM_SIZE_HINT_P_RESIZE_INC) && (at(9) > 1 || at(10) > 1))
        limits.increment = Size{std::max(1.0, at(9)), std::max(1.0, at(10))};
    if ((flags & XCB_ICCCM_SIZE_HINT_BASE_SIZE) && v.size() >= 17)
        limits.base = Size{std::max(0.0, at(15)), std::max(0.0, at(16))};
    return limits;
}

X11FrameExtents parseFrameExtents(const std::optional<std::vector<uint32_t>>& v) {
    if (!v || v->size() < 4) return {};
    // A margin is never negative: a wrapped-around value is none.
    auto at = [&](size_t i) { return std::max(0.0, double(int32_t((*v)[i]))); };
    return {at(0), at(1), at(2), at(3)};
}

X11FrameExtents visibleExtents(const X11FrameExtents& frame, const X11FrameExtents& margins) {
    return {frame.left - margins.left, frame.right - margins.right, frame.top - margins.top,
            frame.bottom - margins.bottom};
}

Rect grownBy(const Rect& r, const X11FrameExtents& e) {
    return Rect(r.x() - e.left, r.y() - e.top, r.width() + e.left + e.right, r.height() + e.top + e.bottom);
}

std::optional<std::vector<uint32_t>> parseStrut(const std::optional<std::vector<uint32_t>>& partial,
                                                const std::optional<std::vector<uint32_t>>& full, Size root) {
    if (partial && partial->size() >= 12) return std::vector<uint32_t>(partial->begin(), partial->begin() + 12);
    if (!full || full->size() < 4) return std::nullopt;
    // The older four-number strut spans the whole edge.
    uint32_t h = uint32_t(std::max(1.0, root.height)) - 1, w = uint32_t(std::max(1.0, root.width)) - 1;
    const auto& f = *full;
    return std::vector<uint32_t>{f[0], f[1], f[2], f[3], 0, h, 0, h, 0, w, 0, w};
}

Rect subtractStruts(Rect monitor, const std::vector<std::vector<uint32_t>>& struts, Size root) {
    double left = monitor.minX(), right = monitor.maxX(), top = monitor.minY(), bottom = monitor.maxY();
    auto overlaps = [](double a0, double a1, double b0, double b1) { return a0 < b1 && b0 < a1; };
    for (const auto& s : struts) {
        if (s.size() < 12) continue;
        // Each band runs from a root edge inwards, along the range its start and end give.
        if (s[0] > 0 && overlaps(s[4], double(s[5]) + 1, monitor.minY(), monitor.maxY()) && s[0] > monitor.minX())
            left = std::max(left, double(s[0]));
        if (s[1] > 0 && overlaps(s[6], double(s[7]) + 1, monitor.minY(), monitor.maxY()) &&
            root.width - s[1] < monitor.maxX())
            right = std::min(right, root.width - s[1]);
        if (s[2] > 0 && overlaps(s[8], double(s[9]) + 1, monitor.minX(), monitor.maxX()) && s[2] > monitor.minY())
            top = std::max(top, double(s[2]));
        if (s[3] > 0 && overlaps(s[10], double(s[11]) + 1, monitor.minX(), monitor.maxX()) &&
            root.height - s[3] < monitor.maxY())
            bottom = std::min(bottom, root.height - s[3]);
    }
    if (right <= left || bottom <= top) return monitor;  // a strut over the whole monitor is a mistake
    return Rect(left, top, right - left, bottom - top);
}

Rect usableFrame(Rect monitor, const std::vector<std::vector<uint32_t>>& struts, std::optional<Rect> workArea,
                 Size root) {
    if (!struts.empty() || !workArea) return subtractStruts(monitor, struts, root);
    Rect cut = monitor.intersection(*workArea);
    return cut.isEmpty() ? monitor : cut;
}

std::optional<Rect> workAreaOf(const std::optional<std::vector<uint32_t>>& areas,
                               const std::optional<std::vector<uint32_t>>& currentDesktop) {
    size_t index = currentDesktop && !currentDesktop->empty() ? (*currentDesktop)[0] : 0;
    if (!areas || areas->size() < 4) return std::nullopt;
    // A window manager that keeps one area for every desktop gives it once.
    if (areas->size() < 4 * (index + 1)) index = 0;
    const uint32_t* a = areas->data() + 4 * index;
    if (a[2] == 0 || a[3] == 0) return std::nullopt;
    return Rect(double(int32_t(a[0])), double(int32_t(a[1])), a[2], a[3]);
}

bool onDesktop(const std::optional<std::vector<uint32_t>>& windowDesktop,
               const std::optional<std::vector<uint32_t>>& currentDesktop) {
    if (!windowDesktop || windowDesktop->empty() || !currentDesktop || currentDesktop->empty()) return true;
    const uint32_t d = (*windowDesktop)[0];
    return d == 0xFFFFFFFFu || d == (*currentDesktop)[0];
}

} // namespace qb
