#pragma once
// The contrast of text with what lies around it, read from pixels: relative luminance and
// the ratio of two luminances as accessibility guidelines define them (4.5 : 1 is the least
// for body text).
#include <QColor>
#include <QImage>
#include <QRect>

#include <algorithm>
#include <cmath>

namespace qb::test {

inline double luminance(QColor c) {
    auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

inline double contrastRatio(QColor a, QColor b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The contrast of light text in `box` with the background colour: the text's own colour is
// its brightest pixel (the cores of its strokes).
inline double lightTextContrast(const QImage& image, const QRect& box, QColor background) {
    QColor brightest = background;
    const QRect r = box.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (luminance(c) > luminance(brightest)) brightest = c;
        }
    return contrastRatio(brightest, background);
}

} // namespace qb::test
