#pragma once
// A panel's picture kept between frames at device resolution. A painter describes what it
// draws as a list of items, bottom first: an identity that lasts across frames, the bytes
// that decide the item's pixels, the rectangle it never draws outside, and how to draw it.
// Between two lists the canvas clears and redraws only the rectangles of items that came,
// went, moved or changed their look, each with every item that lies there, so the empty
// parts of a panel and the parts that did not change are never touched again. Drawing the
// list on a clear picture is the full paint; the kept picture always equals it. An item whose
// ink meets no other ink below it and that must be drawn again unchanged (a neighbour above
// it moved) is kept as its own picture and copied in place instead of drawn; an item that is
// one picture is copied where no ink lies under it, and blended only where some does. Pixels
// that are copied over are not cleared first.
#include <QImage>
#include <QRectF>
#include <QRegion>

#include <cstdint>
#include <cstring>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QEvent;
class QObject;
class QPainter;

namespace qb {

// A transparent premultiplied image on zeroed memory: clearing it writes nothing. A large one
// is on fresh pages, or on the memory of one of its size freed lately, cleared.
QImage blankImage(QSize pixels);
// The same for a caller that writes every pixel inside `written` before reading any: memory
// used before is cleared only outside it.
QImage blankImage(QSize pixels, QRect written);

// Frees the memory of large pictures kept for the next one of their size (see blankImage):
// once no picture is drawn for a while, it need not stay with the program.
void releaseKeptPictures();
// The bytes kept so.
size_t keptPictureBytes();

// Premultiplied pixels laid source-over a run of others, with the painter's own sums, four
// at a time and without a branch per pixel: where the run misses the cache, the next rows'
// loads need not wait for this one's.
void blendOver(uint32_t* dst, const uint32_t* src, int n);
// One premultiplied colour laid over a run the same way.
void blendColourOver(uint32_t* dst, int n, uint32_t colour);

// The bytes of the values an item's pixels depend on, appended in a fixed order.
class LookKey {
public:
    LookKey& add(double v) { return raw(&v, sizeof v); }
    LookKey& add(int64_t v) { return raw(&v, sizeof v); }
    LookKey& add(bool v) { return add(int64_t(v ? 1 : 0)); }
    LookKey& add(std::string_view s) {
        add(int64_t(s.size()));
        bytes_.append(s.data(), s.size());
        return *this;
    }
    LookKey& add(const QRectF& r) { return add(r.x()).add(r.y()).add(r.width()).add(r.height()); }
    const std::string& bytes() const { return bytes_; }
    std::string take() { return std::move(bytes_); }

private:
    LookKey& raw(const void* p, size_t n) {
        bytes_.append(static_cast<const char*>(p), n);
        return *this;
    }
    std::string bytes_;
};

// A picture at device resolution with the device pixel of its top-left corner.
struct PlacedPicture {
    QImage image;  // premultiplied ARGB
    QPoint at;
};

struct PaintItem {
    uint64_t id = 0;
    std::string look;
    QRectF bounds;  // points; the drawing stays inside
    std::function<void(QPainter&)> draw;  // in points, over the painter's state as given
    // Where the drawing can leave ink (points), when that is much less than its bounds (the
    // bands along a frame's edges); empty: anywhere in them. Every other pixel it leaves clear.
    std::vector<QRectF> ink;
    // At a scale (device pixels per point), the picture that drawing the item lays
    // source-over, if that is all it does: the canvas then lays it itself, copying it where
    // nothing lies under it. Empty where the drawing is not such a picture.
    std::function<std::optional<PlacedPicture>(double scale)> picture;
};

class RetainedCanvas {
public:
    // Draws every item in order: the full paint.
    static void paintAll(QPainter& painter, const std::vector<PaintItem>& items);

    // Brings the picture (device pixels, `scale` pixels per point) to the items. A new size,
    // scale or environment (whatever else every item's look depends on) starts a new clear
    // picture. Returns the device rectangles that changed.
    //
    // `pooled`: the items draw only on the picture (no pixmaps, widgets or other state of the
    // interface's thread), so they may draw on a thread of the application's pool while the
    // caller waits. The painter hands a fill of many rows to that pool piece by piece unless
    // it already runs there: for a repaint of a few dozen fills, one hand-off instead of one
    // per fill.
    QRegion update(const std::vector<PaintItem>& items, QSize pixels, double scale, const std::string& environment,
                   bool pooled = false);
    // The same for pooled items, drawn on a thread of the application's pool while the caller
    // goes on: returns the device rectangles that will change, and once they have, posts a
    // drawn note (see drawnNote) to `notified`, which outlives the drawing. Until then the
    // canvas is the pool's: only `latestDrawing` and `finishDrawing` may be called.
    // `alongside`, when given, runs on the same thread once the picture is drawn and before
    // the note is posted: what showing the picture needs ready besides it (the window's own
    // memory made present), so that the main loop does not wait for it then.
    QRegion updateAside(std::vector<PaintItem> items, QSize pixels, double scale, const std::string& environment,
                        QObject* notified, std::function<void()> alongside = {});
    // Waits until a drawing handed to the pool is done (at once when none is).
    void finishDrawing();
    // The drawing an event its receiver got tells of, when it is a canvas's drawn note; asked
    // of every event before anything else reads it (a note is made on the pool's thread).
    static std::optional<uint64_t> drawnNote(const QEvent* event);
    // The latest drawing handed to the pool, as its note names it.
    uint64_t latestDrawing() const { return drawing_; }

    const QImage& image() const { return image_; }
    // A clear picture of this size, nothing drawn: the next update draws everything. A new
    // size takes a blank picture; the same size clears only what was drawn.
    void reset(QSize pixels, double scale);
    // Where anything was drawn since the picture was blank: the rest is transparent.
    const QRegion& inked() const { return inked_; }

private:
    struct Piece {
        QRect rect;
        QImage image;
    };
    struct Kept {
        uint64_t id;
        std::string look;
        QRect rect;   // device pixels, rounded outward
        QRegion ink;  // device pixels, rounded outward, within `rect`
        // The item alone on a clear picture, one piece for each rectangle of its ink, made
        // when it had to be drawn again unchanged; copied where nothing lies under it, it
        // gives the very pixels drawing it would.
        std::vector<Piece> pictures;
    };
    QRect deviceRect(const QRectF& bounds) const;
    // Brings what is kept of the items up to date and returns what must be drawn again (empty:
    // nothing), with whether that is everything and which items stayed as they were.
    QRegion prepare(const std::vector<PaintItem>& items, QSize pixels, double scale, const std::string& environment,
                    bool& everything, std::vector<bool>& unchanged);
    // Clears what is dirty (unless the picture is blank) and draws the items that meet it.
    void draw(const std::vector<PaintItem>& items, const QRegion& dirty, bool everything,
              const std::vector<bool>& unchanged);

    QImage image_;
    double scale_ = 0;
    std::string environment_;
    std::vector<Kept> kept_;
    bool blank_ = true;  // nothing drawn since the picture was cleared
    QRegion inked_;
    std::shared_future<void> aside_;  // a drawing handed to the pool, while it runs
    uint64_t drawing_ = 0;
};

} // namespace qb
