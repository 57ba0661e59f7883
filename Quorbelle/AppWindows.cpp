#include "Quorbelle/AppWindows.h"

#include <cmath>
#include <sstream>

namespace qb {

std::string frameAutosaveText(const Rect& frame) {
    auto whole = [](double v) { return std::to_string(static_cast<long long>(std::llround(v))); };
    return whole(frame.minX()) + " " + whole(frame.minY()) + " " + whole(frame.width()) + " " + whole(frame.height());
}

std::optional<Rect> parseFrameAutosaveText(const std::string& text) {
    std::istringstream in(text);
    double v[4];
    for (double& x : v)
        if (!(in >> x) || !std::isfinite(x)) return std::nullopt;
    std::string rest;
    if (in >> rest) return std::nullopt;
    if (!(v[2] > 0) || !(v[3] > 0)) return std::nullopt;
    return Rect(v[0], v[1], v[2], v[3]);
}

} // namespace qb
