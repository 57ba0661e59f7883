#pragma once
// The model's rectangles and colours as Qt draws them.
#include "Platform/Types.h"

#include <QColor>
#include <QRectF>

namespace qb {

inline QRectF toQt(const Rect& r) { return QRectF(r.minX(), r.minY(), r.width(), r.height()); }
inline QColor toQt(const Color& c) {
    return QColor::fromRgbF(float(c.red), float(c.green), float(c.blue), float(c.alpha));
}

} // namespace qb
