#include "Quorbelle/UI/Feedback/GlassPainter.h"

#include "Platform/Qt/PixelHandOff.h"
#include "Platform/Qt/RetainedCanvas.h"
#include "Quorbelle/UI/Feedback/ImageBlur.h"
#include "Quorbelle/UI/Symbols.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <functional>
#include <list>
#include <memory>
#include <mutex>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qb::glass {

namespace {

// Blurred layers are drawn at a resolution where their deviation is at most this many
// pixels: a wide glow is smooth, so a coarse image scaled up loses nothing visible.
constexpr double kBlurPixels = 4;
// The fill and the wide glows, composed together, at most this many pixels per deviation of
// the sharpest of them.
constexpr double kInteriorPixels = 2;
constexpr size_t kCacheLimit = 48;

// The pictures drawn recently, the latest first; the oldest goes beyond the limit. Looking
// one up makes it the latest. Panels are drawn on the pool's threads and on the main thread
// at once, so the list is locked, and a picture is held by whoever draws with it: one
// evicted or cleared meanwhile stays whole until that drawing is done.
template <class Key, class Value>
class RecentPictures {
public:
    using Held = std::shared_ptr<const Value>;

    Held find(const Key& key) {
        std::lock_guard lock(mutex_);
        return findLocked(key);
    }
    // Two threads may draw the same picture at once: the one kept first is the one both use.
    Held insert(Key key, Value value) {
        // Drawn by this thread's painter; read by whichever thread finds it here.
        tellPixelsWritten(value.image);
        auto held = std::make_shared<const Value>(std::move(value));
        Held gone;  // freed once unlocked
        std::lock_guard lock(mutex_);
        if (Held known = findLocked(key)) return known;
        entries_.emplace_front(std::move(key), held);
        if (entries_.size() > kCacheLimit) {
            gone = std::move(entries_.back().second);
            entries_.pop_back();
        }
        return held;
    }
    size_t size() const {
        std::lock_guard lock(mutex_);
        return entries_.size();
    }
    void clear() {
        std::list<std::pair<Key, Held>> gone;  // freed once unlocked
        std::lock_guard lock(mutex_);
        gone.swap(entries_);
    }

private:
    Held findLocked(const Key& key) {
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (!(it->first == key)) continue;
            if (it != entries_.begin()) entries_.splice(entries_.begin(), entries_, it);
            return entries_.front().second;
        }
        return nullptr;
    }

    mutable std::mutex mutex_;
    std::list<std::pair<Key, Held>> entries_;
};

// A transparent image for a size in points at s pixels per point, rounded up, with `extra`
// pixels more each way.
QImage transparentImage(double width, double height, double s, int extra = 0) {
    return blankImage(QSize(int(std::ceil(width * s)) + extra, int(std::ceil(height * s)) + extra));
}

double deviceScale(const QPainter& p) {
    const QTransform t = p.worldTransform();
    const double s = std::sqrt(std::abs(t.determinant()));
    const double ratio = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    return std::max(1e-3, s * ratio);
}

// Draws a picture made at the device's resolution over `target` (points). Where it lands on
// whole device pixels one to one it is laid down as it is, without resampling (the same
// pixels, and the painter's fastest path); elsewhere it is resampled smoothly.
void drawPicture(QPainter& p, const QRectF& target, const QImage& image) {
    tellPixelsRead(image);
    const QTransform t = p.deviceTransform();
    const double ratio = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    if (t.type() <= QTransform::TxScale && ratio == 1) {
        const QRectF device = t.mapRect(target);
        const double x = std::round(device.x()), y = std::round(device.y());
        auto near = [](double a, double b) { return std::abs(a - b) < 1e-6; };
        if (near(device.x(), x) && near(device.y(), y) && near(device.width(), image.width()) &&
            near(device.height(), image.height())) {
            p.save();
            p.setWorldTransform(QTransform());
            p.drawImage(QPoint(int(x), int(y)), image);
            p.restore();
            return;
        }
    }
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.drawImage(target, image);
    p.restore();
}

QPainterPath insetShape(const QRectF& rect, double radius, double inset) {
    const double dx = std::min(inset, rect.width() / 2), dy = std::min(inset, rect.height() / 2);
    return edgeShape(rect.adjusted(dx, dy, -dx, -dy), std::max(0.0, radius - inset));
}

// A solid stroke of a rounded rectangle's outline (its centre line `line`), drawn as four
// straight bands and four corner pieces: the rasterizer then only touches the pixels along
// the edge, where a stroked path makes it sweep the whole shape.
void strokeRoundedRect(QPainter& p, const QRectF& line, double radius, double width, const QColor& colour) {
    if (width <= 0 || line.width() < 0 || line.height() < 0) return;
    const double r = std::clamp(radius, 0.0, std::min(line.width(), line.height()) / 2);
    const double h = width / 2;
    const double left = line.left(), right = line.right(), top = line.top(), bottom = line.bottom();
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    if (r <= h) {
        // Corners too tight for a ring: the bands run through the corners, mitred.
        p.fillRect(QRectF(left - h, top - h, line.width() + width, width), colour);
        p.fillRect(QRectF(left - h, bottom - h, line.width() + width, width), colour);
        p.fillRect(QRectF(left - h, top + h, width, std::max(0.0, line.height() - width)), colour);
        p.fillRect(QRectF(right - h, top + h, width, std::max(0.0, line.height() - width)), colour);
        p.restore();
        return;
    }
    p.fillRect(QRectF(left + r, top - h, line.width() - 2 * r, width), colour);
    p.fillRect(QRectF(left + r, bottom - h, line.width() - 2 * r, width), colour);
    p.fillRect(QRectF(left - h, top + r, width, line.height() - 2 * r), colour);
    p.fillRect(QRectF(right - h, top + r, width, line.height() - 2 * r), colour);
    const double outer = r + h, inner = r - h;
    struct Corner {
        QPointF centre;
        double start;  // degrees, counter-clockwise from the positive x axis (y up on screen)
    };
    const Corner corners[] = {{{left + r, top + r}, 90}, {{right - r, top + r}, 0},
                              {{right - r, bottom - r}, 270}, {{left + r, bottom - r}, 180}};
    for (const auto& c : corners) {
        QPainterPath ring;
        const QRectF o(c.centre.x() - outer, c.centre.y() - outer, 2 * outer, 2 * outer);
        const QRectF i(c.centre.x() - inner, c.centre.y() - inner, 2 * inner, 2 * inner);
        ring.arcMoveTo(o, c.start);
        ring.arcTo(o, c.start, 90);
        ring.arcTo(i, c.start + 90, -90);
        ring.closeSubpath();
        p.drawPath(ring);
    }
    p.restore();
}

// One layer as vector drawing, without its blur.
void drawLayer(QPainter& p, const QRectF& rect, double radius, const EdgeLayer& layer) {
    p.save();
    p.setCompositionMode(layer.plusLighter ? QPainter::CompositionMode_Plus : QPainter::CompositionMode_SourceOver);
    p.translate(layer.offset.x, layer.offset.y);
    const QColor colour = toQColor(layer.color, layer.opacity);
    if (layer.kind == EdgeLayer::Kind::fill) {
        if (layer.clipped) p.setClipPath(edgeShape(rect, radius), Qt::IntersectClip);
        p.fillPath(edgeShape(rect, radius), colour);
        p.restore();
        return;
    }
    const double w = layer.width;
    const bool border = layer.kind == EdgeLayer::Kind::border;
    // The centre line: a border lies inside the shape, an outline on its edge.
    const double inset = border ? std::min({w / 2, rect.width() / 2, rect.height() / 2}) : 0;
    const QRectF line = rect.adjusted(inset, inset, -inset, -inset);
    const double lineRadius = std::max(0.0, radius - inset);
    if (layer.shadowOpacity > 0) {
        // A shadow this small is a soft seam along the line.
        strokeRoundedRect(p, line, lineRadius, w + 2 * layer.shadowRadius,
                          QColor(0, 0, 0, int(std::lround(255 * layer.shadowOpacity * 0.5))));
    }
    if (layer.clipped) p.setClipPath(edgeShape(rect, radius), Qt::IntersectClip);
    if (layer.dash > 0 && w > 0) {
        QPen pen(colour, w, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        pen.setMiterLimit(10);
        pen.setDashPattern({layer.dash / w, layer.dash / w});  // in pen widths
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawPath(border ? insetShape(rect, radius, w / 2) : edgeShape(rect, radius));
    } else {
        strokeRoundedRect(p, line, lineRadius, w, colour);
    }
    p.restore();
}

struct GroupKey {
    double width, height, radius, scale;
    EdgeDrawing drawing;
    bool operator==(const GroupKey&) const = default;
};
struct GroupPicture {
    double margin;
    QImage image;
};
RecentPictures<GroupKey, GroupPicture>& groups() {
    static RecentPictures<GroupKey, GroupPicture> cache;
    return cache;
}

// How far a layer reaches outside the shape.
double reachOf(const EdgeLayer& l) {
    if (l.clipped) return 0;
    const double stroke = l.kind == EdgeLayer::Kind::outline ? l.width / 2 : 0;
    return stroke + 3 * l.blur + std::max(std::abs(l.offset.x), std::abs(l.offset.y));
}

double marginOf(const EdgeDrawing& d) {
    double m = 0;
    for (const auto& l : d.layers) m = std::max(m, reachOf(l));
    return std::ceil(m + 1);
}

// One layer as a small picture of the shape with its corners, blurred when the layer is:
// along the straight parts of a rounded rectangle a layer is the same everywhere, so the
// picture's corners are drawn as they are and one row or column of it is stretched along
// each side (a nine-part image). Pictures are kept by layer, radius and resolution: every
// quiet edge of a grid shares one.
struct LayerPicture {
    QImage image;
    double ws = 1;       // pixels per point of the picture
    double reach = 0;    // points it reaches outside the shape
    int corner = 0;      // pixels of a corner part
    bool clearMiddle = false;
    double small = 0;    // the shape's size in the picture, points
    // Across each side (top, bottom, left, right) the pixels that are not clear, from and
    // to (exclusive), counted from the side's outer edge: only those are drawn.
    int inkFrom[4] = {0, 0, 0, 0}, inkTo[4] = {0, 0, 0, 0};
};

QImage drawLayerPicture(const QSizeF& shapeSize, double radius, const EdgeLayer& layer, double ws, double reach,
                        QSize pixels) {
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const QRectF shape(QPointF(0, 0), shapeSize);
    {
        QPainter lp(&image);
        lp.setRenderHint(QPainter::Antialiasing, true);
        lp.scale(ws, ws);
        lp.translate(reach, reach);
        EdgeLayer sharp = layer;
        sharp.clipped = false;
        sharp.offset = {};
        sharp.plusLighter = false;
        sharp.blur = 0;
        drawLayer(lp, shape, radius, sharp);
    }
    if (layer.blur > 0) gaussianBlur(image, layer.blur * ws);
    if (layer.clipped) {
        // What the blur spread outside the shape is cut off again.
        QPainter cp(&image);
        cp.setRenderHint(QPainter::Antialiasing, true);
        cp.scale(ws, ws);
        cp.translate(reach, reach);
        QPainterPath outside;
        outside.addRect(QRectF(-reach - 1, -reach - 1, image.width() / ws + 2, image.height() / ws + 2));
        outside = outside.subtracted(edgeShape(shape, radius));
        cp.setCompositionMode(QPainter::CompositionMode_Clear);
        cp.fillPath(outside, Qt::transparent);
    }
    return image;
}

struct PictureKey {
    EdgeLayer layer;
    double radius, scale;
    bool operator==(const PictureKey&) const = default;
};
RecentPictures<PictureKey, LayerPicture>& pictures() {
    static RecentPictures<PictureKey, LayerPicture> cache;
    return cache;
}

std::shared_ptr<const LayerPicture> layerPicture(double radius, const EdgeLayer& layer, double s) {
    const PictureKey key{layer, radius, s};
    if (auto known = pictures().find(key)) return known;
    LayerPicture pic;
    pic.ws = layer.blur > 0 ? std::min(s, kBlurPixels / layer.blur) : s;
    pic.reach = reachOf(layer);
    // Beyond this distance from a corner the layer no longer sees it.
    const double k = std::max(radius, 0.0) + layer.width + 3 * layer.blur + 2;
    pic.corner = int(std::ceil((pic.reach + k) * pic.ws));
    const int side = 2 * pic.corner + 1;
    pic.small = side / pic.ws - 2 * pic.reach;
    pic.image = drawLayerPicture(QSizeF(pic.small, pic.small), radius, layer, pic.ws, pic.reach, QSize(side, side));
    pic.clearMiddle = qAlpha(pic.image.pixel(pic.corner, pic.corner)) == 0;
    const int c = pic.corner;
    for (int sideIndex = 0; sideIndex < 4; ++sideIndex) {
        int from = c, to = 0;
        for (int i = 0; i < c; ++i) {
            // Pixel i of the side counted from its outer edge.
            const QPoint at = sideIndex == 0   ? QPoint(c, i)
                              : sideIndex == 1 ? QPoint(c, side - 1 - i)
                              : sideIndex == 2 ? QPoint(i, c)
                                               : QPoint(side - 1 - i, c);
            if (pic.image.pixel(at) == 0) continue;
            from = std::min(from, i);
            to = i + 1;
        }
        pic.inkFrom[sideIndex] = from;
        pic.inkTo[sideIndex] = std::max(from, to);
    }
    return pictures().insert(key, std::move(pic));
}

struct Part {
    QRectF to, from;  // points in the painter; pixels of the picture
};

constexpr int kRowsAhead = 16;

// The nine-part pieces laid over an unclipped premultiplied image whose pixels they meet one
// to one (a side is one row or column of the picture repeated), blended there as the painter
// blends a source over (the same sums): the painter's general path for a stretched piece is
// many times slower. False, with nothing drawn, where that does not hold.
bool blendPartsDirectly(QPainter& p, const QImage& picture, const Part* parts, int count) {
    auto* image = dynamic_cast<QImage*>(p.device());
    // A shared image would be copied by writing to it, away from the painter's own pixels.
    if (!image || !image->isDetached() || image->format() != QImage::Format_ARGB32_Premultiplied ||
        image->devicePixelRatio() != 1 ||
        picture.format() != QImage::Format_ARGB32_Premultiplied || p.hasClipping() || p.opacity() != 1 ||
        p.compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    const QTransform t = p.deviceTransform();
    if (t.type() > QTransform::TxScale) return false;
    auto whole = [](double v) { return std::abs(v - std::round(v)) < 1e-6; };
    QRect to[9];
    for (int i = 0; i < count; ++i) {
        const QRectF d = t.mapRect(parts[i].to);
        const QRectF& f = parts[i].from;
        if (!whole(d.x()) || !whole(d.y()) || !whole(d.width()) || !whole(d.height()) || !whole(f.x()) ||
            !whole(f.y()) || !whole(f.width()) || !whole(f.height()))
            return false;
        to[i] = QRect(int(std::round(d.x())), int(std::round(d.y())), int(std::round(d.width())), int(std::round(d.height())));
        // One to one, or one row or column of the picture stretched along a side.
        const bool across = std::round(f.width()) == to[i].width() || std::round(f.width()) == 1;
        const bool down = std::round(f.height()) == to[i].height() || std::round(f.height()) == 1;
        if (!across || !down || f.x() < 0 || f.y() < 0 || f.right() > picture.width() || f.bottom() > picture.height())
            return false;
    }
    const int w = image->width(), h = image->height();
    uchar* bits = image->bits();
    const size_t line = size_t(image->bytesPerLine());
    for (int i = 0; i < count; ++i) {
        const QRect& d = to[i];
        const int fx = int(std::round(parts[i].from.x())), fy = int(std::round(parts[i].from.y()));
        const bool stretchX = std::round(parts[i].from.width()) != d.width();
        const bool stretchY = std::round(parts[i].from.height()) != d.height();
        const int x0 = std::max(0, d.left()), x1 = std::min(w, d.left() + d.width());
        const int y1 = std::min(h, d.top() + d.height());
        for (int y = std::max(0, d.top()); y < y1; ++y) {
            const auto* src = reinterpret_cast<const uint32_t*>(picture.constScanLine(stretchY ? fy : fy + y - d.top()));
            auto* dst = reinterpret_cast<uint32_t*>(bits + size_t(y) * line);
            // A side a few pixels wide down a display-wide picture meets new memory on every
            // row: asking for rows well ahead keeps the loads from waiting one by one.
            if (y + kRowsAhead < y1) __builtin_prefetch(dst + x0 + kRowsAhead * line / 4, 1);
            if (stretchX) {
                blendColourOver(dst + x0, x1 - x0, src[fx]);
                continue;
            }
            if (x1 > x0) blendOver(dst + x0, src + fx + (x0 - d.left()), x1 - x0);
        }
    }
    return true;
}

// Each byte of a run of pixels plus the same bytes of others, held at 255: the painter's plus.
void addSaturated(uint32_t* d, const uint32_t* a, int n) {
    int x = 0;
#if defined(__SSE2__)
    for (; x + 4 <= n; x += 4) {
        const __m128i v = _mm_adds_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x)),
                                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + x)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), v);
    }
#endif
    for (; x < n; ++x) {
        const uint32_t p = d[x], q = a[x];
        uint32_t out = 0;
        for (int shift = 0; shift < 32; shift += 8)
            out |= std::min<uint32_t>(((p >> shift) & 0xFF) + ((q >> shift) & 0xFF), 255) << shift;
        d[x] = out;
    }
}

void addSaturatedConstant(uint32_t* d, uint32_t a, int n) {
    int x = 0;
#if defined(__SSE2__)
    const __m128i v = _mm_set1_epi32(int(a));
    for (; x + 4 <= n; x += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x),
                         _mm_adds_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x)), v));
#endif
    for (; x < n; ++x) {
        const uint32_t p = d[x];
        uint32_t out = 0;
        for (int shift = 0; shift < 32; shift += 8)
            out |= std::min<uint32_t>(((p >> shift) & 0xFF) + ((a >> shift) & 0xFF), 255) << shift;
        d[x] = out;
    }
}

// A side of a nine-part picture (one column or row of it stretched along the side) added
// smoothly enlarged into an unclipped premultiplied image whose pixels the side covers
// whole: the painter samples a one-pixel source the same all along the stretch, so one
// line of it drawn by the painter itself, then added along every line, gives its very
// pixels, without its general path for every pixel of a long side. False, with nothing
// drawn, where that does not hold.
bool addStretchedSide(QPainter& p, const QImage& picture, const Part& part) {
    auto* image = dynamic_cast<QImage*>(p.device());
    if (!image || !image->isDetached() || image->format() != QImage::Format_ARGB32_Premultiplied ||
        image->devicePixelRatio() != 1 || picture.format() != QImage::Format_ARGB32_Premultiplied ||
        p.hasClipping() || p.opacity() != 1 || p.compositionMode() != QPainter::CompositionMode_Plus)
        return false;
    const bool alongX = part.from.width() == 1 && part.from.height() > 1;
    const bool alongY = part.from.height() == 1 && part.from.width() > 1;
    if (!alongX && !alongY) return false;
    const QTransform t = p.deviceTransform();
    if (t.type() > QTransform::TxScale) return false;
    const QRectF d = t.mapRect(part.to);
    auto whole = [](double v) { return std::abs(v - std::round(v)) < 1e-6; };
    if (!whole(d.x()) || !whole(d.y()) || !whole(d.width()) || !whole(d.height())) return false;
    const QRect to(int(std::round(d.x())), int(std::round(d.y())), int(std::round(d.width())), int(std::round(d.height())));
    const QRect area = to & image->rect();
    if (area.isEmpty()) return true;
    // The one line, drawn as the painter would draw the side there: along x the first
    // column of the side, along y its first row, moved by whole pixels onto a clear strip.
    QImage strip(alongX ? QSize(1, image->height()) : QSize(image->width(), 1), QImage::Format_ARGB32_Premultiplied);
    strip.fill(Qt::transparent);
    {
        QPainter sp(&strip);
        sp.setRenderHints(p.renderHints());
        sp.setCompositionMode(QPainter::CompositionMode_Plus);
        sp.setWorldTransform(t * QTransform::fromTranslate(alongX ? -area.left() : 0, alongX ? 0 : -area.top()));
        sp.drawImage(part.to, picture, part.from);
    }
    uchar* bits = image->bits();
    const size_t line = size_t(image->bytesPerLine());
    const auto* column = reinterpret_cast<const uint32_t*>(strip.constBits());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto* row = reinterpret_cast<uint32_t*>(bits + size_t(y) * line) + area.left();
        if (alongX) addSaturatedConstant(row, column[size_t(y)], area.width());
        else addSaturated(row, column + area.left(), area.width());
    }
    return true;
}

// A layer drawn into `target` (in points) over the shape `local`.
void drawLayerImage(QPainter& target, const QRectF& local, double radius, const EdgeLayer& layer, double s) {
    if (layer.dash > 0 && layer.blur <= 0) {
        // A dashed line differs along each side: it is drawn as it is.
        target.save();
        target.translate(local.topLeft());
        drawLayer(target, QRectF(QPointF(0, 0), local.size()), radius, layer);
        target.restore();
        return;
    }
    target.save();
    target.setCompositionMode(layer.plusLighter ? QPainter::CompositionMode_Plus : QPainter::CompositionMode_SourceOver);
    target.translate(local.x() + layer.offset.x, local.y() + layer.offset.y);
    const auto held = layerPicture(radius, layer, s);
    const LayerPicture& pic = *held;
    tellPixelsRead(pic.image);
    const double c = pic.corner / pic.ws;  // a corner's size in points
    const bool ninePart = local.width() > 2 * c + 1 / pic.ws && local.height() > 2 * c + 1 / pic.ws;
    // A blurred picture at a coarser resolution is scaled smoothly; one at the target's
    // resolution maps pixel to pixel across its sides.
    target.setRenderHint(QPainter::SmoothPixmapTransform, pic.ws < s);
    if (!ninePart) {
        // Too small to stretch: drawn whole at its own size.
        const double ws = layer.blur > 0 ? pic.ws : s;
        const QImage whole =
            drawLayerPicture(local.size(), radius, layer, ws, pic.reach,
                             QSize(int(std::ceil((local.width() + 2 * pic.reach) * ws)) + 1,
                                   int(std::ceil((local.height() + 2 * pic.reach) * ws)) + 1));
        target.drawImage(QRectF(-pic.reach, -pic.reach, whole.width() / ws, whole.height() / ws), whole);
        target.restore();
        return;
    }
    const int corner = pic.corner;
    const double x0 = -pic.reach, y0 = -pic.reach;
    const double x1 = local.width() + pic.reach - c, y1 = local.height() + pic.reach - c;
    const double xs[3] = {x0, x0 + c, x1}, widths[3] = {c, x1 - x0 - c, c};
    const double ys[3] = {y0, y0 + c, y1}, heights[3] = {c, y1 - y0 - c, c};
    const double from[3] = {0, double(corner), double(corner + 1)}, span[3] = {double(corner), 1, double(corner)};
    Part parts[9];
    int count = 0;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            if (row == 1 && col == 1 && pic.clearMiddle) continue;
            QRectF to(xs[col], ys[row], widths[col], heights[row]);
            QRectF source(from[col], from[row], span[col], span[row]);
            // A side is drawn only where it has ink across it.
            const int sideIndex = col == 1 ? (row == 0 ? 0 : row == 2 ? 1 : -1) : row == 1 ? (col == 0 ? 2 : 3) : -1;
            if (sideIndex >= 0) {
                const int a = pic.inkFrom[sideIndex], b = pic.inkTo[sideIndex];
                if (a >= b) continue;
                const bool outerFirst = sideIndex == 0 || sideIndex == 2;  // top and left count from 0
                const double s0 = outerFirst ? a : corner - b, s1 = outerFirst ? b : corner - a;
                if (sideIndex <= 1) {
                    source.setTop(source.top() + s0), source.setHeight(s1 - s0);
                    to.setTop(to.top() + s0 / pic.ws), to.setHeight((s1 - s0) / pic.ws);
                } else {
                    source.setLeft(source.left() + s0), source.setWidth(s1 - s0);
                    to.setLeft(to.left() + s0 / pic.ws), to.setWidth((s1 - s0) / pic.ws);
                }
            }
            parts[count++] = {to, source};
        }
    if (!blendPartsDirectly(target, pic.image, parts, count))
        for (int i = 0; i < count; ++i)
            if (!addStretchedSide(target, pic.image, parts[i])) target.drawImage(parts[i].to, pic.image, parts[i].from);
    target.restore();
}

// Adds a plus-lighter layer's nine-part picture into the group image pixel by pixel, its
// outer rectangle (the shape with the layer's reach) starting at pixel `at`; true when the
// picture maps one to one (it was drawn at the group's resolution) and the shape is large
// enough. The painter's plus composition does the same, much more slowly.
bool addNinePart(QImage& group, QPointF at, const QRectF& local, const LayerPicture& pic, double s) {
    if (pic.ws != s) return false;
    const int c = pic.corner;
    const int outerW = int(std::lround((local.width() + 2 * pic.reach) * s));
    const int outerH = int(std::lround((local.height() + 2 * pic.reach) * s));
    if (outerW <= 2 * c + 1 || outerH <= 2 * c + 1) return false;
    const int x0 = int(std::lround(at.x())), y0 = int(std::lround(at.y()));
    auto sourceIndex = [c](int i, int outer) { return i < c ? i : (i >= outer - c ? i - (outer - c) + c + 1 : c); };
    const int groupW = group.width(), groupH = group.height();
    auto* bits = reinterpret_cast<uint32_t*>(group.bits());
    const size_t groupStride = size_t(group.bytesPerLine() / 4);
    // The picture's rows that hold any ink: the others add nothing.
    const int side = 2 * c + 1;
    std::vector<char> inked(size_t(side), 0);
    for (int y = 0; y < side && y < pic.image.height(); ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(pic.image.constScanLine(y));
        inked[size_t(y)] = std::any_of(row, row + std::min(side, pic.image.width()), [](uint32_t v) { return v != 0; });
    }
    // The corner columns and the stretched middle, clipped to the group.
    const int left = std::max(0, -x0), right = std::min(outerW, groupW - x0);  // x in [left, right)
    for (int y = std::max(0, -y0); y < outerH && y0 + y < groupH; ++y) {
        const int sy = sourceIndex(y, outerH);
        if (!inked[size_t(sy)]) continue;
        const auto* srow = reinterpret_cast<const uint32_t*>(pic.image.constScanLine(sy));
        // Pixel x of the picture's outer rectangle on this row is drow[x0 + x].
        uint32_t* drow = bits + size_t(y0 + y) * groupStride;
        const bool middleRow = y >= c && y < outerH - c;
        // [0, c): the picture's left columns; [c, outerW − c): its middle column repeated;
        // [outerW − c, outerW): its right columns.
        const int a0 = std::max(left, 0), a1 = std::min(right, c);
        if (a1 > a0) addSaturated(drow + x0 + a0, srow + a0, a1 - a0);
        if (!(middleRow && pic.clearMiddle) && srow[c]) {
            const int m0 = std::max(left, c), m1 = std::min(right, outerW - c);
            if (m1 > m0) addSaturatedConstant(drow + x0 + m0, srow[c], m1 - m0);
        }
        const int b0 = std::max(left, outerW - c), b1 = std::min(right, outerW);
        if (b1 > b0) addSaturated(drow + x0 + b0, srow + (b0 - (outerW - c) + c + 1), b1 - b0);
    }
    return true;
}

// The glass stack drawn into a transparent image of its own, its plus-lighter layers adding
// only to the layers below them in it.
QImage renderGroup(double w, double h, double radius, const EdgeDrawing& d, double s, double margin) {
    const QRectF local(0, 0, w, h);
    // The leading layers that stay inside the shape and are soft enough to be drawn coarsely
    // (the fill and the wide glows) are composed together at a low resolution, brought to
    // full resolution once, and clipped to the shape there.
    size_t first = 0;
    double coarsest = s;
    for (; first < d.layers.size(); ++first) {
        const auto& l = d.layers[first];
        const bool plainFill = l.kind == EdgeLayer::Kind::fill && l.blur <= 0 && l.offset == Point{};
        const bool softInside = l.clipped && l.blur > 0 && kBlurPixels / l.blur < s;
        if (!plainFill && !softInside) break;
        if (softInside) coarsest = std::min(coarsest, kInteriorPixels / l.blur);
    }
    const QSize groupSize(int(std::ceil((w + 2 * margin) * s)), int(std::ceil((h + 2 * margin) * s)));
    const QSize size(int(std::ceil(w * s)), int(std::ceil(h * s)));
    const double offset = margin * s;
    const QRect inside{QPoint(int(offset), int(offset)), size};
    // On a whole pixel the enlargement goes straight into the group and writes all of the
    // inside: only the margin around it needs clearing.
    const bool direct = first > 1 && offset == std::floor(offset) && QRect(QPoint(), groupSize).contains(inside);
    QImage group = direct ? blankImage(groupSize, inside) : transparentImage(w + 2 * margin, h + 2 * margin, s);
    QPainter gp(&group);
    gp.setRenderHint(QPainter::Antialiasing, true);
    gp.setRenderHint(QPainter::SmoothPixmapTransform, true);
    gp.scale(s, s);
    gp.translate(margin, margin);
    if (first > 1) {
        const double wi = coarsest;
        QImage interior = transparentImage(w, h, wi, 1);
        {
            QPainter ip(&interior);
            ip.setRenderHint(QPainter::Antialiasing, true);
            ip.setRenderHint(QPainter::SmoothPixmapTransform, true);
            ip.scale(wi, wi);
            for (size_t i = 0; i < first; ++i) {
                EdgeLayer open = d.layers[i];
                open.clipped = false;  // clipped once, at full resolution
                if (open.kind == EdgeLayer::Kind::fill) {
                    ip.setCompositionMode(open.plusLighter ? QPainter::CompositionMode_Plus
                                                           : QPainter::CompositionMode_SourceOver);
                    ip.fillRect(QRectF(-1, -1, w + 2, h + 2), toQColor(open.color, open.opacity));
                    ip.setCompositionMode(QPainter::CompositionMode_SourceOver);
                } else {
                    drawLayerImage(ip, local, radius, open, std::min(s, kBlurPixels / open.blur));
                }
            }
        }
        QPainterPath outside;
        outside.addRect(QRectF(-1, -1, w + 2, h + 2));
        outside = outside.subtracted(edgeShape(local, radius));
        if (direct) {
            // Enlarged straight into the group and clipped there: the same pixels without a
            // second image.
            upscaleBilinear(interior, group, inside, wi / s);
            gp.save();
            gp.setClipRect(QRectF(0, 0, size.width() / s, size.height() / s));
            gp.setCompositionMode(QPainter::CompositionMode_Clear);
            gp.fillPath(outside, Qt::transparent);
            gp.restore();
        } else {
            QImage sharp = upscaleBilinear(interior, size, wi / s);
            {
                QPainter cp(&sharp);
                cp.setRenderHint(QPainter::Antialiasing, true);
                cp.scale(s, s);
                cp.setCompositionMode(QPainter::CompositionMode_Clear);
                cp.fillPath(outside, Qt::transparent);
            }
            gp.save();
            gp.resetTransform();
            gp.drawImage(QPointF(offset, offset), sharp);
            gp.restore();
        }
    } else {
        first = 0;
    }
    for (size_t i = first; i < d.layers.size(); ++i) {
        const auto& layer = d.layers[i];
        if (layer.plusLighter) {
            const auto held = layerPicture(radius, layer, s);
            const LayerPicture& pic = *held;
            const QPointF at((margin + layer.offset.x - pic.reach) * s, (margin + layer.offset.y - pic.reach) * s);
            if (addNinePart(group, at, local, pic, s)) continue;
        }
        drawLayerImage(gp, local, radius, layer, s);
    }
    gp.end();
    return group;
}

std::shared_ptr<const GroupPicture> groupPicture(const QRectF& rect, double radius, const EdgeDrawing& d, double s) {
    GroupKey key{rect.width(), rect.height(), radius, s, d};
    if (auto group = groups().find(key)) return group;
    const double margin = marginOf(d);
    return groups().insert(std::move(key), {margin, renderGroup(rect.width(), rect.height(), radius, d, s, margin)});
}

} // namespace

QColor toQColor(Color c, double opacity) {
    return QColor::fromRgbF(float(std::clamp(c.red, 0.0, 1.0)), float(std::clamp(c.green, 0.0, 1.0)),
                            float(std::clamp(c.blue, 0.0, 1.0)), float(std::clamp(c.alpha * opacity, 0.0, 1.0)));
}

QPainterPath edgeShape(const QRectF& rect, double cornerRadius) {
    QPainterPath path;
    const double r = std::clamp(cornerRadius, 0.0, std::min(rect.width(), rect.height()) / 2);
    if (r <= 0) path.addRect(rect);
    else path.addRoundedRect(rect, r, r);
    return path;
}

namespace {
QFont sized(QFont f, double points, QFont::Weight weight) {
    f.setPixelSize(std::max(1, int(std::lround(points))));  // one pixel of a panel is one point
    f.setWeight(weight);
    f.setHintingPreference(QFont::PreferFullHinting);
    return f;
}
} // namespace

QFont font(double points, QFont::Weight weight) { return sized(QApplication::font(), points, weight); }

QFont font(const QString& family, double points, QFont::Weight weight) { return sized(QFont(family), points, weight); }

double edgeReach(const EdgeDrawing& d) {
    double shadow = 0;
    for (const auto& l : d.layers) shadow = std::max(shadow, l.shadowOpacity > 0 ? l.shadowRadius : 0.0);
    return marginOf(d) + shadow;
}

std::string edgeKey(const EdgeDrawing& d) {
    std::string key(1, d.grouped ? 'g' : 'p');
    for (const auto& l : d.layers) {
        const double values[] = {double(l.layer), double(int(l.kind)), l.color.red, l.color.green, l.color.blue,
                                 l.color.alpha, l.opacity, l.width, l.blur, double(l.clipped), double(l.plusLighter),
                                 l.offset.x, l.offset.y, l.dash, l.shadowOpacity, l.shadowRadius};
        key.append(reinterpret_cast<const char*>(values), sizeof values);
    }
    return key;
}

void paintEdge(QPainter& p, const QRectF& rect, double cornerRadius, const EdgeDrawing& d) {
    if (rect.width() <= 0 || rect.height() <= 0) return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    const double s = deviceScale(p);
    if (!d.grouped) {
        for (const auto& layer : d.layers) drawLayerImage(p, rect, cornerRadius, layer, s);
        p.restore();
        return;
    }
    const auto held = groupPicture(rect, cornerRadius, d, s);
    const GroupPicture& group = *held;
    drawPicture(p,
                QRectF(rect.x() - group.margin, rect.y() - group.margin, group.image.width() / s,
                       group.image.height() / s),
                group.image);
    p.restore();
}

std::vector<QRectF> edgeInk(const QRectF& rect, double cornerRadius, const EdgeDrawing& d) {
    // How far inside the shape's edge any layer reaches, with a point for antialiasing.
    double inner = 0;
    for (const auto& l : d.layers) {
        if (l.kind == EdgeLayer::Kind::fill) return {};
        const double stroke = l.kind == EdgeLayer::Kind::border ? l.width : l.width / 2;
        const double shadow = l.shadowOpacity > 0 ? l.shadowRadius : 0;
        inner = std::max(inner, stroke + shadow + 3 * l.blur + std::max(std::abs(l.offset.x), std::abs(l.offset.y)));
    }
    inner += 1;
    const double r = std::clamp(cornerRadius, 0.0, std::min(rect.width(), rect.height()) / 2);
    const double reach = edgeReach(d);
    const double band = reach + inner, square = reach + r + inner;
    const QRectF outer = rect.adjusted(-reach, -reach, reach, reach);
    if (2 * square >= std::min(outer.width(), outer.height())) return {};
    const double l = outer.left(), t = outer.top(), w = outer.width(), h = outer.height();
    const double right = outer.right(), bottom = outer.bottom();
    // A corner's arc bends inward by up to its radius: a square holds it.
    return {QRectF(l, t, w, band),
            QRectF(l, bottom - band, w, band),
            QRectF(l, t, band, h),
            QRectF(right - band, t, band, h),
            QRectF(l, t, square, square),
            QRectF(right - square, t, square, square),
            QRectF(l, bottom - square, square, square),
            QRectF(right - square, bottom - square, square, square)};
}

std::optional<EdgePicture> edgePicture(const QRectF& rect, double cornerRadius, const EdgeDrawing& d, double s) {
    if (!d.grouped || rect.width() <= 0 || rect.height() <= 0) return std::nullopt;
    const auto held = groupPicture(rect, cornerRadius, d, s);
    const GroupPicture& group = *held;
    // As `drawPicture` lays it: on whole device pixels, or resampled (then no picture).
    const double x = (rect.x() - group.margin) * s, y = (rect.y() - group.margin) * s;
    if (std::abs(x - std::round(x)) >= 1e-6 || std::abs(y - std::round(y)) >= 1e-6) return std::nullopt;
    return EdgePicture{group.image, QPoint(int(std::round(x)), int(std::round(y)))};
}

size_t cachedEdgeCount() { return groups().size(); }

void paintGlass(QPainter& p, const QPainterPath& shape, const LiquidGlass& glass, bool reduceTransparency) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    if (LiquidGlass::path(reduceTransparency) == LiquidGlass::Path::plain) {
        p.fillPath(shape, glass.tint ? toQColor(*glass.tint) : kWindowBackground);
        p.setPen(QPen(QColor(255, 255, 255, 51), 1));  // the primary colour at 0.2
        p.setBrush(Qt::NoBrush);
        p.drawPath(shape);
    } else {
        if (glass.tint) p.fillPath(shape, toQColor(*glass.tint, LiquidGlass::kTintOpacity));
        p.fillPath(shape, kMaterial);
    }
    p.restore();
}

namespace {
struct LabelRow {
    enum class Kind { symbol, title, subtitle, note } kind;
    QString text;
    QFont font;
    QSizeF size;
};

std::vector<LabelRow> labelRows(const GlassLabel& label) {
    std::vector<LabelRow> rows;
    auto textRow = [](LabelRow::Kind kind, const std::string& text, const QFont& f) {
        QFontMetricsF m(f);
        const QString s = QString::fromStdString(text);
        return LabelRow{kind, s, f, QSizeF(m.horizontalAdvance(s), m.height())};
    };
    if (label.symbol) {
        const double side = label.symbolPoints();
        rows.push_back(LabelRow{LabelRow::Kind::symbol, QString::fromStdString(*label.symbol),
                                font(side, QFont::DemiBold), QSizeF(side * 1.1, side * 1.1)});
    }
    if (label.title) rows.push_back(textRow(LabelRow::Kind::title, *label.title, font(label.titlePoints(), QFont::DemiBold)));
    rows.push_back(textRow(LabelRow::Kind::subtitle, label.subtitle, font(label.subtitlePoints(), QFont::Medium)));
    if (label.note) rows.push_back(textRow(LabelRow::Kind::note, *label.note, font(GlassLabel::kNotePoints, QFont::Normal)));
    return rows;
}

QSizeF stackSize(const std::vector<LabelRow>& rows) {
    double w = 0, h = 0;
    for (const auto& r : rows) {
        w = std::max(w, r.size.width());
        h += r.size.height();
    }
    if (!rows.empty()) h += GlassLabel::kSpacing * double(rows.size() - 1);
    return {w, h};
}
} // namespace

QSizeF labelSize(const GlassLabel& label) {
    const QSizeF stack = stackSize(labelRows(label));
    return {stack.width() + 2 * GlassLabel::kPaddingX, stack.height() + 2 * GlassLabel::kPaddingY};
}

namespace {
// A soft shadow (black at the opacity, blurred by the labels' shadow radius) of what `draw`
// paints in points over the box. Drawn at half the resolution: it is blurred anyway.
void drawShadow(QPainter& p, const QRectF& box, double opacity, const std::function<void(QPainter&)>& draw) {
    const double s = deviceScale(p) / 2;
    const double reach = 3 * GlassLabel::kShadowRadius;
    QImage shadow = transparentImage(box.width() + 2 * reach, box.height() + 2 * reach, s, 1);
    {
        QPainter sp(&shadow);
        sp.setRenderHint(QPainter::Antialiasing, true);
        sp.setRenderHint(QPainter::TextAntialiasing, true);
        sp.scale(s, s);
        sp.translate(reach - box.x(), reach - box.y());
        draw(sp);
        sp.resetTransform();
        sp.setCompositionMode(QPainter::CompositionMode_SourceIn);
        sp.fillRect(shadow.rect(), QColor(0, 0, 0, int(std::lround(255 * opacity))));
    }
    gaussianBlur(shadow, GlassLabel::kShadowRadius * s);
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.drawImage(QRectF(box.x() - reach, box.y() - reach, shadow.width() / s, shadow.height() / s), shadow);
    p.restore();
}
} // namespace

void paintShadowedText(QPainter& p, const QRectF& box, const QString& text, const QFont& f, const QColor& colour,
                       double shadowOpacity) {
    if (text.isEmpty()) return;
    auto draw = [&](QPainter& q, const QColor& c) {
        q.setFont(f);
        q.setPen(c);
        q.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, text);
    };
    drawShadow(p, box, shadowOpacity, [&](QPainter& q) { draw(q, Qt::white); });
    p.save();
    draw(p, colour);
    p.restore();
}

namespace {
void drawLabel(QPainter& p, const GlassLabel& label, const QPointF& centre, bool reduceTransparency) {
    const auto rows = labelRows(label);
    const QSizeF stack = stackSize(rows);
    const QSizeF outer(stack.width() + 2 * GlassLabel::kPaddingX, stack.height() + 2 * GlassLabel::kPaddingY);
    const QRectF box(centre.x() - outer.width() / 2, centre.y() - outer.height() / 2, outer.width(), outer.height());
    paintGlass(p, edgeShape(box, GlassLabel::kCornerRadius), LiquidGlass{GlassLabel::kTint, false}, reduceTransparency);
    // The whole stack, white, casts one shadow.
    auto drawStack = [&](QPainter& q, bool forShadow) {
        double y = box.y() + GlassLabel::kPaddingY;
        for (const auto& row : rows) {
            const QRectF line(centre.x() - stack.width() / 2, y, stack.width(), row.size.height());
            if (row.kind == LabelRow::Kind::symbol) {
                symbols::draw(q, row.text.toStdString(), line, Qt::white);
            } else {
                QColor c(Qt::white);
                if (row.kind == LabelRow::Kind::note && !forShadow) c.setAlphaF(GlassLabel::kNoteOpacity);
                q.setFont(row.font);
                q.setPen(c);
                q.drawText(line, Qt::AlignCenter | Qt::TextSingleLine, row.text);
            }
            y += row.size.height() + GlassLabel::kSpacing;
        }
    };
    const QRectF stackBox(centre.x() - stack.width() / 2, box.y() + GlassLabel::kPaddingY, stack.width(), stack.height());
    drawShadow(p, stackBox, GlassLabel::kShadowOpacity, [&](QPainter& q) { drawStack(q, true); });
    p.save();
    drawStack(p, false);
    p.restore();
}

// Labels drawn so far, by label, resolution and glass path: a label that only moves is not
// laid out, shadowed and drawn again.
struct LabelKey {
    GlassLabel label;
    double scale;
    LiquidGlass::Path path;
    bool operator==(const LabelKey&) const = default;
};
struct LabelPicture {
    QImage image;
    QSizeF size;  // points, with the shadow's reach around the label
};
RecentPictures<LabelKey, LabelPicture>& labelPictures() {
    static RecentPictures<LabelKey, LabelPicture> cache;
    return cache;
}
constexpr double kLabelReach = 3 * GlassLabel::kShadowRadius;
} // namespace

QRectF labelBounds(const GlassLabel& label, const QPointF& centre) {
    const QSizeF size = labelSize(label) + QSizeF(2 * kLabelReach, 2 * kLabelReach);
    return QRectF(centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(), size.height());
}

double shadowReach() { return kLabelReach; }

void paintLabel(QPainter& p, const GlassLabel& label, const QPointF& centre, bool reduceTransparency) {
    const double s = deviceScale(p);
    const auto path = LiquidGlass::path(reduceTransparency);
    LabelKey key{label, s, path};
    std::shared_ptr<const LabelPicture> picture = labelPictures().find(key);
    if (!picture) {
        const QSizeF size = labelSize(label) + QSizeF(2 * kLabelReach, 2 * kLabelReach);
        QImage image = transparentImage(size.width(), size.height(), s);
        {
            QPainter lp(&image);
            lp.setRenderHint(QPainter::Antialiasing, true);
            lp.setRenderHint(QPainter::TextAntialiasing, true);
            lp.scale(s, s);
            drawLabel(lp, label, QPointF(size.width() / 2, size.height() / 2), reduceTransparency);
        }
        picture = labelPictures().insert(std::move(key), {std::move(image), size});
    }
    p.save();
    drawPicture(p,
                QRectF(centre.x() - picture->size.width() / 2, centre.y() - picture->size.height() / 2,
                       picture->image.width() / s, picture->image.height() / s),
                picture->image);
    p.restore();
}

void clearEdgeCache() {
    groups().clear();
    pictures().clear();
    labelPictures().clear();
}

} // namespace qb::glass
