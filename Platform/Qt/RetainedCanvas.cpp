#include "Platform/Qt/RetainedCanvas.h"

#include "Platform/Qt/PixelHandOff.h"
#include "Platform/Support/ThreadHandOff.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPainter>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <unordered_map>
#include <vector>

#include <sys/mman.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qb {

namespace {

// Blocks this large are mapped on their own, in huge pages where the system allows: a
// picture the size of a display, drawn on along its columns, otherwise takes a page-table
// walk for nearly every row it meets.
constexpr size_t kHugePage = size_t(2) << 20;
constexpr size_t kOwnMapping = 4 * kHugePage;

struct Mapping {
    void* base;
    size_t length;
};

// A large picture (the lit zone's, some ten megabytes at scale 2) is made again for each drag's
// first paint: the last one freed is kept for the next, so that paint writes to pages already
// there instead of taking a fault and a kernel-zeroed page for every two megabytes. Two are
// kept at most, the newest.
constexpr size_t kKeptMappings = 2;
// A panel's whole backing (over 100 MB on a wide display at scale 2) goes back to the system
// when freed: only pictures up to this size are kept, so the memory held stays small.
constexpr size_t kKeptLargest = 12 * kHugePage;

// The token of a repaint's hand-off to the pool and back (the job is made before it is
// handed over); the pool's thread knows it before it reads anything of the job's.
constexpr char kPoolHandOff = 0;

std::mutex& keptMutex() {
    static std::mutex m;
    return m;
}

// Freed with the program, as the leak checker expects of every block.
struct KeptMappings : std::vector<Mapping*> {
    ~KeptMappings() {
        for (Mapping* m : *this) {
            ::munmap(m->base, m->length);
            delete m;
        }
    }
};

std::vector<Mapping*>& keptMappings() {
    static KeptMappings kept;
    return kept;
}

uchar* pixelsOf(const Mapping* mapping) {
    const uintptr_t base = reinterpret_cast<uintptr_t>(mapping->base);
    return reinterpret_cast<uchar*>((base + kHugePage - 1) / kHugePage * kHugePage);
}

void releaseMapping(void* m) {
    auto* mapping = static_cast<Mapping*>(m);
    if (mapping->length <= kKeptLargest) {
        std::lock_guard lock(keptMutex());
        auto& kept = keptMappings();
        kept.push_back(mapping);
        if (kept.size() <= kKeptMappings) return;
        mapping = kept.front();
        kept.erase(kept.begin());
    }
    ::munmap(mapping->base, mapping->length);
    delete mapping;
}

// Pixels outside `written` are cleared; the caller writes every one inside it before any is read.
uchar* mapZeroed(size_t bytes, qsizetype line, QRect written, Mapping*& mapping) {
    const size_t length = (bytes + kHugePage - 1) / kHugePage * kHugePage + kHugePage;
    {
        std::lock_guard lock(keptMutex());
        auto& kept = keptMappings();
        for (auto it = kept.end(); it != kept.begin();) {
            --it;
            if ((*it)->length != length) continue;
            mapping = *it;
            kept.erase(it);
            break;
        }
    }
    if (mapping) {
        uchar* data = pixelsOf(mapping);
        const int rows = int(bytes / size_t(line));
        if (written.isEmpty()) {
            std::memset(data, 0, bytes);
            return data;
        }
        std::memset(data, 0, size_t(written.top()) * size_t(line));
        for (int y = written.top(); y <= written.bottom(); ++y) {
            uchar* row = data + size_t(y) * size_t(line);
            std::memset(row, 0, size_t(written.left()) * 4);
            std::memset(row + size_t(written.right() + 1) * 4, 0, size_t(line) - size_t(written.right() + 1) * 4);
        }
        std::memset(data + size_t(written.bottom() + 1) * size_t(line), 0, size_t(rows - written.bottom() - 1) * size_t(line));
        return data;
    }
    void* base = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED) return nullptr;
    mapping = new Mapping{base, length};
    // The pixels start on a huge-page boundary, so every huge page is whole.
    uchar* data = pixelsOf(mapping);
    ::madvise(data, length - size_t(data - static_cast<uchar*>(base)), MADV_HUGEPAGE);
    return data;
}

// Source-over as the painter sums it: each channel becomes the source's plus the
// destination's times (255 − the source's alpha), that product rounded as
// (t + t / 256 + 128) / 256. A clear source leaves the destination as it is and an opaque one
// replaces it, by the same sums.
inline uint32_t over(uint32_t dp, uint32_t sp) {
    const uint32_t a = 255 - (sp >> 24);
    uint32_t rb = (dp & 0x00FF00FF) * a;
    rb = ((rb + ((rb >> 8) & 0x00FF00FF) + 0x00800080) >> 8) & 0x00FF00FF;
    uint32_t ag = ((dp >> 8) & 0x00FF00FF) * a;
    ag = (ag + ((ag >> 8) & 0x00FF00FF) + 0x00800080) & 0xFF00FF00;
    return sp + (rb | ag);
}

#if defined(__SSE2__)
// The same for four pixels: every product fits 16 bits, and no channel's sum carries into
// the next. A source the same for every call is worked out once, outside the caller's loop.
inline __m128i over(__m128i d, __m128i s) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i half = _mm_set1_epi16(0x80);
    const __m128i full = _mm_set1_epi16(0xFF);
    // 255 − alpha in every lane of its pixel.
    const __m128i alphas = _mm_srli_epi32(s, 24);
    __m128i lo = _mm_unpacklo_epi32(alphas, alphas), hi = _mm_unpackhi_epi32(alphas, alphas);
    lo = _mm_or_si128(lo, _mm_slli_epi32(lo, 16));
    hi = _mm_or_si128(hi, _mm_slli_epi32(hi, 16));
    lo = _mm_sub_epi16(full, lo);
    hi = _mm_sub_epi16(full, hi);
    __m128i tl = _mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), lo);
    __m128i th = _mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), hi);
    tl = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(tl, _mm_srli_epi16(tl, 8)), half), 8);
    th = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(th, _mm_srli_epi16(th, 8)), half), 8);
    return _mm_add_epi32(_mm_packus_epi16(tl, th), s);
}
#endif

} // namespace

void blendOver(uint32_t* dst, const uint32_t* src, int n) {
    int x = 0;
#if defined(__SSE2__)
    for (; x + 4 <= n; x += 4) {
        auto* d = reinterpret_cast<__m128i*>(dst + x);
        _mm_storeu_si128(d, over(_mm_loadu_si128(d), _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x))));
    }
#endif
    for (; x < n; ++x) dst[x] = over(dst[x], src[x]);
}

void blendColourOver(uint32_t* dst, int n, uint32_t colour) {
    if (n <= 0 || colour == 0) return;
    if (colour >= 0xFF000000u) {
        std::fill(dst, dst + n, colour);
        return;
    }
    int x = 0;
#if defined(__SSE2__)
    const __m128i source = _mm_set1_epi32(int(colour));
    for (; x + 4 <= n; x += 4) {
        auto* d = reinterpret_cast<__m128i*>(dst + x);
        _mm_storeu_si128(d, over(_mm_loadu_si128(d), source));
    }
#endif
    for (; x < n; ++x) dst[x] = over(dst[x], colour);
}

void releaseKeptPictures() {
    std::vector<Mapping*> freed;
    {
        std::lock_guard lock(keptMutex());
        freed.swap(keptMappings());
    }
    for (Mapping* m : freed) {
        ::munmap(m->base, m->length);
        delete m;
    }
}

size_t keptPictureBytes() {
    std::lock_guard lock(keptMutex());
    size_t bytes = 0;
    for (const Mapping* m : keptMappings()) bytes += m->length;
    return bytes;
}

QImage blankImage(QSize pixels) { return blankImage(pixels, QRect()); }

QImage blankImage(QSize pixels, QRect written) {
    if (pixels.isEmpty()) return {};
    written &= QRect(QPoint(), pixels);
    const qsizetype line = qsizetype(pixels.width()) * 4;
    const size_t bytes = size_t(line) * size_t(pixels.height());
    if (bytes >= kOwnMapping) {
        Mapping* mapping = nullptr;
        if (uchar* data = mapZeroed(bytes, line, written, mapping))
            return QImage(data, pixels.width(), pixels.height(), line, QImage::Format_ARGB32_Premultiplied,
                          releaseMapping, mapping);
    }
    // calloc hands out fresh pages for a large block, already zero: nothing to fill.
    void* data = std::calloc(bytes, 1);
    if (!data) return {};
    return QImage(static_cast<uchar*>(data), pixels.width(), pixels.height(), line,
                  QImage::Format_ARGB32_Premultiplied, [](void* p) { std::free(p); }, data);
}

void RetainedCanvas::paintAll(QPainter& p, const std::vector<PaintItem>& items) {
    for (const auto& item : items) {
        if (!item.draw) continue;
        p.save();
        item.draw(p);
        p.restore();
    }
}

void RetainedCanvas::reset(QSize pixels, double scale) {
    if (image_.size() != pixels || image_.isNull()) {
        image_ = QImage();  // the old picture goes before the new one is made
        image_ = blankImage(pixels);
    } else if (!inked_.isEmpty()) {
        QPainter p(&image_);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        for (const QRect& r : inked_) p.fillRect(r, Qt::transparent);
    }
    inked_ = QRegion();
    scale_ = scale;
    kept_.clear();
    blank_ = true;
}

QRect RetainedCanvas::deviceRect(const QRectF& b) const {
    if (b.isEmpty()) return {};
    // One pixel more each way for what antialiasing spills.
    const QRect r = QRectF(b.x() * scale_, b.y() * scale_, b.width() * scale_, b.height() * scale_)
                        .toAlignedRect()
                        .adjusted(-1, -1, 1, 1);
    return r.intersected(image_.rect());
}

QRegion RetainedCanvas::prepare(const std::vector<PaintItem>& items, QSize pixels, double scale,
                                const std::string& environment, bool& everything, std::vector<bool>& unchanged) {
    if (pixels.isEmpty()) return {};
    if (image_.size() != pixels || scale_ != scale) reset(pixels, scale);
    QRegion stale;  // what the kept picture holds that no longer stands
    everything = kept_.empty();
    if (environment != environment_) {
        for (const auto& k : kept_) stale += k.rect;
        everything = true;
        environment_ = environment;
    }

    std::vector<Kept> now;
    now.reserve(items.size());
    for (const auto& item : items) {
        // The exact bounds join the look: a move below a pixel still changes pixels.
        std::string look = item.look;
        look.append(reinterpret_cast<const char*>(&item.bounds), sizeof(QRectF));
        const QRect rect = deviceRect(item.bounds);
        QRegion ink;
        const size_t at = now.size();
        if (item.ink.empty()) {
            ink = rect;
        } else if (!everything && at < kept_.size() && kept_[at].id == item.id && kept_[at].rect == rect &&
                   kept_[at].look == look) {
            ink = kept_[at].ink;  // the same item in the same place: the same ink
        } else {
            for (const QRectF& r : item.ink) ink += deviceRect(r);
            ink &= rect;
        }
        now.push_back(Kept{item.id, std::move(look), rect, std::move(ink), {}});
    }

    QRegion dirty = stale;
    // Items whose look and place are as before; their kept pictures carry over.
    unchanged.assign(now.size(), false);
    if (!everything) {
        const bool sameOrder = now.size() == kept_.size() &&
                               std::equal(now.begin(), now.end(), kept_.begin(),
                                          [](const Kept& a, const Kept& b) { return a.id == b.id; });
        if (sameOrder) {
            for (size_t i = 0; i < now.size(); ++i) {
                if (now[i].look == kept_[i].look && now[i].rect == kept_[i].rect) {
                    unchanged[i] = true;
                    now[i].pictures = std::move(kept_[i].pictures);
                    continue;
                }
                // Outside its ink, before and after, an item leaves the pixels clear.
                dirty += kept_[i].ink;
                dirty += now[i].ink;
            }
        } else {
            // Items came, went or changed places: what changed redraws, and a change of
            // order redraws every item that stayed.
            std::unordered_map<uint64_t, size_t> before;
            for (size_t i = 0; i < kept_.size(); ++i) before.emplace(kept_[i].id, i);
            std::vector<size_t> stayedOrder;
            std::vector<bool> stayed(kept_.size(), false);
            for (size_t j = 0; j < now.size(); ++j) {
                Kept& n = now[j];
                auto it = before.find(n.id);
                if (it == before.end()) {
                    dirty += n.ink;
                    continue;
                }
                Kept& k = kept_[it->second];
                stayed[it->second] = true;
                stayedOrder.push_back(it->second);
                if (k.look != n.look || k.rect != n.rect) {
                    dirty += k.ink;
                    dirty += n.ink;
                } else {
                    unchanged[j] = true;
                    n.pictures = std::move(k.pictures);
                }
            }
            for (size_t i = 0; i < kept_.size(); ++i)
                if (!stayed[i]) dirty += kept_[i].ink;
            if (!std::is_sorted(stayedOrder.begin(), stayedOrder.end()))
                for (size_t i : stayedOrder) dirty += kept_[i].ink;
        }
    } else {
        for (const auto& n : now) dirty += n.ink;
    }
    kept_ = std::move(now);
    if (dirty.isEmpty()) return dirty;
    if (image_.isNull()) return {};
    inked_ += dirty;
    return dirty;
}

namespace {
// The pool's limit and how many drawings of the canvases hold a thread of it, changed
// together.
struct PoolPlaces {
    std::mutex mutex;
    int drawing = 0;
};
PoolPlaces& poolPlaces() {
    static PoolPlaces places;
    return places;
}

// Runs a drawing on a thread of the pool at once, even while every thread the pool may run
// is busy with another drawing (one or two on a small machine: a ring frame would wait for
// the overlay's whole drawing): the pool may then run one thread more until this drawing is
// done. A drawing aside takes one more too, as the main loop goes on meanwhile and the
// painter's fills there are handed to the pool. Only the drawings hold the pool's threads for
// long: a drawing the caller waits for, with none of them running, takes a reserved thread
// within the limit, waiting at most for a thread to finish its last few instructions (the
// last drawing's return), so that the pool keeps its threads and what each has loaded (fonts)
// instead of starting one and ending another every few frames. A thread of the pool and not
// one of our own, so that the painter's fills on it run there instead of being handed piece by
// piece to a pool that is busy. The thread is reserved before the limit is raised, so nothing
// queued takes the place first. The job is told whether the limit was raised and gives its
// place back (`givePlaceBack`) before it tells anyone it is done.
enum class Waited { byCaller, aside };
void startAtOnce(QThreadPool& pool, Waited waited, std::function<void(bool raised)> job) {
    bool raised = false;
    {
        PoolPlaces& places = poolPlaces();
        std::lock_guard lock(places.mutex);
        raised = places.drawing > 0 || waited == Waited::aside;
        ++places.drawing;
        pool.reserveThread();
        if (raised) pool.setMaxThreadCount(pool.maxThreadCount() + 1);
    }
    // Made, and only then handed over: the pool's thread reads it first. (Moved into the pool,
    // it keeps the memory it was made in.)
    std::function<void()> run = [job = std::move(job), raised] {
        takeOver(&kPoolHandOff);
        job(raised);
    };
    handOver(&kPoolHandOff);
    pool.startOnReservedThread(std::move(run));
}

void givePlaceBack(QThreadPool& pool, bool raised) {
    PoolPlaces& places = poolPlaces();
    std::lock_guard lock(places.mutex);
    --places.drawing;
    if (raised) pool.setMaxThreadCount(pool.maxThreadCount() - 1);
}
} // namespace

QRegion RetainedCanvas::update(const std::vector<PaintItem>& items, QSize pixels, double scale,
                               const std::string& environment, bool pooled) {
    bool everything = false;
    std::vector<bool> unchanged;
    const QRegion dirty = prepare(items, pixels, scale, environment, everything, unchanged);
    if (dirty.isEmpty()) return dirty;
    QThreadPool* pool = pooled ? QThreadPool::globalInstance() : nullptr;
    if (pool && !pool->contains(QThread::currentThread())) {
        QSemaphore done;
        std::function<void(bool)> job = [&](bool raised) {
            takeOver(&kPoolHandOff);
            draw(items, dirty, everything, unchanged);
            givePlaceBack(*pool, raised);
            handOver(&kPoolHandOff);
            done.release();
        };
        handOver(&kPoolHandOff);
        startAtOnce(*pool, Waited::byCaller, std::move(job));
        done.acquire();
        takeOver(&kPoolHandOff);
        return dirty;
    }
    draw(items, dirty, everything, unchanged);
    return dirty;
}

namespace {
// A drawing on the pool is done; drawings are numbered across canvases, so that a note of a
// canvas let go of never names a later drawing.
struct DrawnNote : QEvent {
    static QEvent::Type kind() {
        static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
        return type;
    }
    explicit DrawnNote(uint64_t drawing) : QEvent(kind()), drawing(drawing) {}
    // Read or not (a receiver that goes first drops it), it is freed on the main thread.
    ~DrawnNote() override { takeOverPosted(); }
    uint64_t drawing;
};
std::atomic<uint64_t> drawings{0};
} // namespace

QRegion RetainedCanvas::updateAside(std::vector<PaintItem> items, QSize pixels, double scale,
                                    const std::string& environment, QObject* notified,
                                    std::function<void()> alongside) {
    finishDrawing();
    bool everything = false;
    std::vector<bool> unchanged;
    const QRegion dirty = prepare(items, pixels, scale, environment, everything, unchanged);
    drawing_ = ++drawings;
    if (dirty.isEmpty() && !alongside) {
        QCoreApplication::postEvent(notified, new DrawnNote(drawing_));
        return dirty;
    }
    auto finished = std::make_shared<std::promise<void>>();
    aside_ = finished->get_future().share();
    QThreadPool* pool = QThreadPool::globalInstance();
    std::function<void(bool)> job = [this, items = std::move(items), dirty, everything,
                                     unchanged = std::move(unchanged), finished, notified, drawing = drawing_,
                                     alongside = std::move(alongside), pool](bool raised) {
        takeOver(&kPoolHandOff);
        if (!dirty.isEmpty()) draw(items, dirty, everything, unchanged);
        if (alongside) alongside();
        // Posted before the canvas is free: a receiver that waits for it and then goes takes
        // the note with it, so it never reaches one that is gone.
        auto* note = new DrawnNote(drawing);
        givePlaceBack(*pool, raised);
        handOver(&kPoolHandOff);
        handOverPosted();
        QCoreApplication::postEvent(notified, note);
        finished->set_value();
    };
    handOver(&kPoolHandOff);
    startAtOnce(*pool, Waited::aside, std::move(job));
    return dirty;
}

void RetainedCanvas::finishDrawing() {
    if (!aside_.valid()) return;
    aside_.wait();
    takeOver(&kPoolHandOff);
    aside_ = {};
}

std::optional<uint64_t> RetainedCanvas::drawnNote(const QEvent* event) {
    takeOverPosted();
    takeOver(&kPoolHandOff);
    if (event->type() != DrawnNote::kind()) return std::nullopt;
    return static_cast<const DrawnNote*>(event)->drawing;
}

namespace {

// The pieces' pixels over `copy` and `blend` (device pixels) of the image, copied or
// blended, row by row down the image: the memory is met in order, as it lies.
void layPictures(QImage& image, const std::vector<PlacedPicture>& pieces, const QRegion& copy, const QRegion& blend) {
    struct Span {
        int top, bottom, left, right;  // inclusive
        const uint32_t* source;        // the piece's pixel at (left, top)
        size_t sourceLine;             // pixels
        bool copy;
    };
    std::vector<Span> spans;
    for (const auto& piece : pieces) {
        const QRect bounds(piece.at, piece.image.size());
        const auto* bits = reinterpret_cast<const uint32_t*>(piece.image.constBits());
        const size_t line = size_t(piece.image.bytesPerLine()) / 4;
        auto add = [&](const QRegion& region, bool copying) {
            for (const QRect& r : region) {
                const QRect q = r & bounds;
                if (q.isEmpty()) continue;
                const uint32_t* source =
                    bits + size_t(q.top() - bounds.top()) * line + size_t(q.left() - bounds.left());
                spans.push_back({q.top(), q.bottom(), q.left(), q.right(), source, line, copying});
            }
        };
        add(copy, true);
        add(blend, false);
    }
    if (spans.empty()) return;
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.top < b.top; });
    uchar* bits = image.bits();
    const size_t line = size_t(image.bytesPerLine());
    std::vector<Span> active;
    size_t next = 0;
    for (int y = spans.front().top;; ++y) {
        const size_t before = active.size();
        active.erase(std::remove_if(active.begin(), active.end(), [y](const Span& s) { return s.bottom < y; }),
                     active.end());
        bool changed = active.size() != before;
        if (active.empty() && next < spans.size() && spans[next].top > y) y = spans[next].top;
        while (next < spans.size() && spans[next].top <= y) active.push_back(spans[next++]), changed = true;
        if (active.empty()) break;
        if (changed)
            std::sort(active.begin(), active.end(), [](const Span& a, const Span& b) { return a.left < b.left; });
        auto* row = reinterpret_cast<uint32_t*>(bits + size_t(y) * line);
        for (const Span& span : active) {
            const uint32_t* src = span.source + size_t(y - span.top) * span.sourceLine;
            const int n = span.right - span.left + 1;
            if (span.copy) std::memcpy(row + span.left, src, size_t(n) * 4);
            else blendOver(row + span.left, src, n);
        }
    }
}

} // namespace

void RetainedCanvas::draw(const std::vector<PaintItem>& items, const QRegion& dirty, bool everything,
                          const std::vector<bool>& unchanged) {
    // How each item goes down: drawn, or laid from pictures, copied where no ink of the items
    // below lies and blended where some does. Outside its ink an item has nothing to draw.
    struct Laid {
        std::vector<PlacedPicture> pictures;
        QRegion copy, blend;
    };
    std::vector<Laid> laid(items.size());
    std::vector<bool> drawn(items.size(), false);
    const QRect area = everything ? image_.rect() : dirty.boundingRect();
    QRegion below;  // the ink of the items so far, within the area
    QRegion copied;
    for (size_t i = 0; i < items.size(); ++i) {
        const auto& item = items[i];
        if (!item.draw) continue;
        Kept& kept = kept_[i];
        const QRegion reach = everything ? kept.ink : kept.ink & dirty;
        const QRegion under = reach.intersects(below) ? reach & below : QRegion();
        if (!reach.isEmpty()) {
            Laid& l = laid[i];
            std::optional<PlacedPicture> own;
            if (item.picture) own = item.picture(scale_);
            if (own && own->image.format() == QImage::Format_ARGB32_Premultiplied) {
                // Outside its picture the item draws nothing.
                const QRect bounds(own->at, own->image.size());
                l.copy = (reach - under) & bounds;
                l.blend = under & bounds;
                l.pictures.push_back(std::move(*own));
            } else if (unchanged[i] && under.isEmpty()) {
                if (kept.pictures.empty()) {
                    for (const QRect& r : kept.ink) {
                        QImage picture = blankImage(r.size());
                        if (picture.isNull()) {
                            kept.pictures.clear();
                            break;
                        }
                        QPainter own(&picture);
                        own.setRenderHint(QPainter::Antialiasing, true);
                        own.translate(-r.x(), -r.y());
                        own.scale(scale_, scale_);
                        item.draw(own);
                        own.end();
                        tellPixelsWritten(picture);
                        kept.pictures.push_back({r, std::move(picture)});
                    }
                }
                if (!kept.pictures.empty()) {
                    for (const auto& piece : kept.pictures) l.pictures.push_back({piece.image, piece.rect.topLeft()});
                    l.copy = reach;
                }
            }
            if (l.pictures.empty()) {
                drawn[i] = true;
                if (!unchanged[i]) kept.pictures.clear();
            }
            copied += l.copy;
        }
        if (kept.rect.intersects(area)) below += area == image_.rect() ? kept.ink : kept.ink & area;
    }

    QPainter p(&image_);
    if (!blank_) {
        p.setCompositionMode(QPainter::CompositionMode_Source);
        for (const QRect& r : dirty - copied) p.fillRect(r, Qt::transparent);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    p.setRenderHint(QPainter::Antialiasing, true);
    // Everything drawn on a clear picture needs no clip: it is the full paint itself.
    if (!everything) p.setClipRegion(dirty);
    p.scale(scale_, scale_);
    for (size_t i = 0; i < items.size(); ++i) {
        const auto& item = items[i];
        Laid& l = laid[i];
        if (!l.pictures.empty()) {
            // The painter writes straight to the image's memory: laying pixels between its
            // drawings keeps the order.
            layPictures(image_, l.pictures, l.copy, l.blend);
            continue;
        }
        if (!drawn[i]) continue;
        p.save();
        // An item wholly inside what is redrawn needs no clip: it never draws outside its
        // rectangle, and the painter's unclipped paths are the fast ones.
        if (!everything && (QRegion(kept_[i].rect) - dirty).isEmpty()) p.setClipping(false);
        item.draw(p);
        p.restore();
    }
    p.end();
    // The painter's writes, as ours: whoever reads the picture next must have it handed over.
    tellPixelsWritten(image_, everything ? QRegion(image_.rect()) : dirty);
    blank_ = false;
}

} // namespace qb
