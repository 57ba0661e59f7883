#pragma once
// What the panel painters' tests compare pictures against, and a suggestion they show.
#include "Platform/Qt/RetainedCanvas.h"
#include "WindowCore/LayoutSuggester.h"

#include <QImage>
#include <QPainter>

#include <vector>

namespace qb::test {

// The items drawn on a clear picture of `pixels` at `scale` device pixels per point: the full
// paint a kept canvas must always equal.
inline QImage fullPaint(const std::vector<PaintItem>& items, QSize pixels, double scale) {
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.scale(scale, scale);
    RetainedCanvas::paintAll(p, items);
    return image;
}

// Two windows side by side in two halves.
inline LayoutSuggester::Suggestion halvesSuggestion(bool learned = false) {
    LayoutSuggester::Suggestion s;
    s.grid.name = "Halves";
    s.grid.columns = {1, 1};
    s.grid.rows = {1};
    s.pieces = {{0, 0, 1, 1}, {1, 0, 1, 1}};
    s.assignment = {{0, 0}, {1, 1}};
    s.frames = {{0, Rect()}, {1, Rect()}};
    s.usesLearned = learned;
    return s;
}

} // namespace qb::test
