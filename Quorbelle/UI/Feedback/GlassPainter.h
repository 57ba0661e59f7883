#pragma once
// Draws the glass views with Qt's painter: lit edges (their glass stack composited as one
// group in an image of its own, blurred layers at a resolution their blur allows), quiet
// edges, glass backgrounds and labels on glass. Painting is in points: the painter's
// transform maps points to its device. Lit edges are cached by size and look, so a lit zone
// that only moves is not drawn again.
#include "Quorbelle/Feedback/GlassViews.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QRectF>

#include <optional>
#include <string>
#include <vector>

class QPainter;

namespace qb::glass {

QColor toQColor(Color c, double opacity = 1);
// The rounded-rectangle shape of an edge.
QPainterPath edgeShape(const QRectF& rect, double cornerRadius);
// The application's font, or a family's, at a size in points and a weight. Hinted in full, so
// that glyphs lie on whole pixels: placed at fractions of one, the same text came out a level
// off along its edges depending on what had been drawn before it, so a kept picture made again,
// or on another thread, no longer matched the one it stands for.
QFont font(double points, QFont::Weight weight);
QFont font(const QString& family, double points, QFont::Weight weight);

// How far an edge drawing reaches outside its rectangle, in points.
double edgeReach(const EdgeDrawing& drawing);
// The bytes of a drawing, for telling whether two draw the same.
std::string edgeKey(const EdgeDrawing& drawing);

// Paints an edge drawing over the rectangle.
void paintEdge(QPainter& painter, const QRectF& rect, double cornerRadius, const EdgeDrawing& drawing);

// Where an edge drawing over the rectangle can leave ink, in points: the bands along its sides
// and the squares of its corners. Empty when that is everything within its reach (a fill).
std::vector<QRectF> edgeInk(const QRectF& rect, double cornerRadius, const EdgeDrawing& drawing);

// The picture that painting a grouped edge drawing lays source-over, at `scale` device pixels
// per point (a painter that only scales), with the device pixel of its top-left corner; none
// where the drawing is not one picture laid on whole pixels.
struct EdgePicture {
    QImage image;
    QPoint at;
};
std::optional<EdgePicture> edgePicture(const QRectF& rect, double cornerRadius, const EdgeDrawing& drawing,
                                       double scale);

// The glass background of a shape (material, or the plain fallback).
void paintGlass(QPainter& painter, const QPainterPath& shape, const LiquidGlass& glass, bool reduceTransparency);

// The label's size with its padding, and the label drawn centred on a point.
QSizeF labelSize(const GlassLabel& label);
void paintLabel(QPainter& painter, const GlassLabel& label, const QPointF& centre, bool reduceTransparency);
// Where a label centred on the point draws, its shadow included.
QRectF labelBounds(const GlassLabel& label, const QPointF& centre);
// How far shadowed text draws outside its box.
double shadowReach();

// Text in white with the labels' shadow (black 0.4, radius 2).
void paintShadowedText(QPainter& painter, const QRectF& box, const QString& text, const QFont& font,
                       const QColor& colour, double shadowOpacity = GlassLabel::kShadowOpacity);

// The colours of the glass in this program's dark appearance.
inline const QColor kWindowBackground(44, 44, 48);
inline const QColor kMaterial(28, 28, 32, 184);  // ultra-thin: the desktop shows through

// Lit edges drawn so far and not yet evicted; forgetting them forgets the layer and label
// pictures too (for tests and the benchmark).
size_t cachedEdgeCount();
void clearEdgeCache();

} // namespace qb::glass
