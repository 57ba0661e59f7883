#include "WindowCore/FocusLayout.h"

#include "WindowCore/Geometry.h"

#include <algorithm>

namespace qb::FocusLayout {

bool isUltrawide(const Display& display) {
    return display.frame.width() / std::max(1.0, display.frame.height()) >= 2.2;
}

Rect readingFrame(const Display& display, double widthMillimetres, double inset) {
    const Rect r = display.visibleFrame.insetBy(inset, inset);
    const double mm = display.fingerprint.widthMM;
    const double p = mm > 0 ? display.frame.width() / mm : 4.3;
    const double w = std::min(r.width(), widthMillimetres * p);
    return Geometry::rounded(Rect(r.midX() - w / 2, r.minY(), w, r.height()));
}

std::optional<Rect> holeRect(const Display& display, const Rect& windowFrame, double grow) {
    const Rect g = windowFrame.insetBy(-grow, -grow);
    const Rect overlap = g.intersection(display.frame);
    if (overlap.isEmpty() || !(overlap.width() > 1) || !(overlap.height() > 1)) return std::nullopt;
    return Rect(g.minX() - display.frame.minX(), g.minY() - display.frame.minY(), g.width(), g.height());
}

} // namespace qb::FocusLayout
