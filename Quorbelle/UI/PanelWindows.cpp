#include "Quorbelle/UI/PanelWindows.h"

#include "Platform/Qt/PixelHandOff.h"
#include "Platform/Qt/QtPanelHost.h"
#include "Quorbelle/UI/QtKeys.h"
#include "Quorbelle/UI/X11WindowState.h"

#include <QBackingStore>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QWindow>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>
#include <numeric>

#include <sys/mman.h>
#include <unistd.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace qb {

namespace {

// Alpha at or above which a pixel counts as opaque when windows cannot blend.
constexpr int kOpaqueAlpha = 160;
// Without blending, how many pixels a window's cut may add to a row's opaque run at either end
// to take the row in one rectangle with its neighbours: a curve then costs the X server a
// few rectangles instead of one a row each time the cut changes or the window maps or goes.
constexpr int kCutSlack = 3;
// Fewer clear pixels than this between two parts of a key-taking panel's picture make them
// one when the overlays behind it leave out its parts' bounding boxes.
constexpr int kCoverReach = 4;
// Bytes of picture from which a window draws it on the pool rather than on the main loop,
// when its panels are set to: a display's, not a menu's or a panel's of a few hundred points.
constexpr size_t kAsidePicture = size_t(4) << 20;

// Makes the pages of a block present and writable without changing what they hold: a fresh
// display-sized block is otherwise met page by page by the first paint into it, each a fault
// (tens of milliseconds on the main loop for a window's backing store).
void makePresent(const void* data, size_t bytes) {
#if defined(MADV_POPULATE_WRITE)
    constexpr int kPopulateWrite = MADV_POPULATE_WRITE;
#else
    constexpr int kPopulateWrite = 23;  // Linux 5.14 on; older kernels refuse it, and nothing is done
#endif
    const auto page = uintptr_t(::sysconf(_SC_PAGESIZE));
    const uintptr_t from = uintptr_t(data) & ~(page - 1), to = uintptr_t(data) + bytes;
    if (bytes == 0 || page == 0) return;
    ::madvise(reinterpret_cast<void*>(from), size_t(to - from), kPopulateWrite);
}

// The core's frames are the X screen's device pixels, measured from the primary display.
QRect primaryRect() { return devicePrimaryRect(); }

const ScreenScale* screenHolding(QPointF point, const std::vector<ScreenScale>& screens, bool device) {
    for (const auto& s : screens)
        if (QRectF(device ? s.device() : s.logical).contains(point)) return &s;
    return screens.empty() ? nullptr : &screens.front();
}

// A region of device pixels in the window's own (logical) pixels, grown to whole ones.
QRegion logicalRegion(const QRegion& device, double ratio) {
    if (ratio == 1) return device;
    QRegion logical;
    for (const QRect& r : device)
        logical += QRectF(r.x() / ratio, r.y() / ratio, r.width() / ratio, r.height() / ratio).toAlignedRect();
    return logical;
}

Qt::WindowFlags panelFlags(const PanelSpec& spec) {
    Qt::WindowFlags flags = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
    // A panel that never takes the keyboard is no window the window manager should
    // manage, focus or place: it lies over everything, where it is put.
    if (!spec.canBecomeKey) flags |= Qt::X11BypassWindowManagerHint | Qt::WindowDoesNotAcceptFocus;
    if (spec.ignoresMouse) flags |= Qt::WindowTransparentForInput;
    return flags;
}

} // namespace

// What shows one panel on the desktop: a window painted from its picture, or a plain window
// of one colour.
class PanelSurface {
public:
    virtual ~PanelSurface() = default;
    // Brings the window to the panel: its frame and opacity, and its look when the content
    // changed.
    virtual void update(bool contentChanged) = 0;
    // Shows the window from now on, whenever it has something to show; or hides it until
    // presented again.
    virtual void present() = 0;
    virtual void park() = 0;
    virtual QWindow* surface() = 0;
    virtual QWidget* widget() { return nullptr; }
    virtual void raise() = 0;
    virtual void activate() {}
    // The part of the window (its own device pixels) left out because a panel that should be
    // in front shows there.
    virtual void setCut(const QRegion&) {}
    // What the window shows opaque, in its own device pixels.
    virtual QRegion opaqueArea() { return {}; }
    // Lets go of what the window keeps to show its picture again at once, while it is hidden;
    // the next update draws it whole.
    virtual void dropPicture() {}
    // The bytes of what dropPicture lets go of: the picture and the backing store.
    virtual size_t pictureBytes() const { return 0; }
    // Takes on a desktop that blends windows or one that does not, in place; false when the
    // window must be made anew for it.
    virtual bool followCompositing(bool composited) {
        (void)composited;
        return false;
    }
};

namespace {

QWindow* nativeWindowOf(QWidget& w) { return w.windowHandle(); }
QWindow* nativeWindowOf(QWindow& w) { return &w; }

// Shows and hides a window the window manager leaves alone (a toast, an overlay, the dim) by
// its own requests, with no wait: Qt's show of a top-level window asks the server twice and
// waits for each answer. A window Qt paints is shown by Qt the first time, and Qt keeps it
// for shown from then on (painting it as it is exposed again); a plain window of one colour
// is never shown by Qt at all.
class MappingByRequest {
public:
    explicit MappingByRequest(bool qtShowsFirst) : qtShowsFirst_(qtShowsFirst) {}
    void allow(PanelWindows::NativeMapping mapping) { mapping_ = std::move(mapping); }
    template <class Window>
    bool mapped(const Window& window) const {
        return requested_.value_or(window.isVisible());
    }
    template <class Window>
    void map(Window& window, bool shown) {
        if (mapping_ && (window.isVisible() || !qtShowsFirst_)) {
            if (mapped(window) == shown) return;
            if (mapping_(*nativeWindowOf(window), shown)) {
                requested_ = shown;
                return;
            }
            mapping_ = nullptr;  // Qt's way from now on
            nativeWindowGoes(window);
        }
        window.setVisible(shown);
    }
    // Before the native window goes: Qt takes it for hidden where it is.
    template <class Window>
    void nativeWindowGoes(Window& window) {
        if (requested_ == false && window.isVisible()) window.hide();
        requested_.reset();
    }

private:
    bool qtShowsFirst_;
    PanelWindows::NativeMapping mapping_;
    std::optional<bool> requested_;  // mapped or not by the last request of its own
};

// One panel's window: paints the host's picture of the panel and hands the mouse to it.
class PanelWindow : public QWidget, public PanelSurface {
public:
    PanelWindow(std::shared_ptr<QtPanelHost> host, std::shared_ptr<BasicPanel> panel, bool composited, bool drawsAside,
                const PanelWindows::NativeMapping& mapping)
        : host_(std::move(host)), panel_(std::move(panel)), composited_(composited), drawsAside_(drawsAside) {
        const PanelSpec& spec = panel_->spec();
        setWindowFlags(panelFlags(spec));
        // Once Qt has shown a window the window manager leaves alone (a toast, an overlay), it is
        // unmapped and mapped again by its own request, with no wait: Qt keeps it for shown, and
        // paints it as it is exposed again.
        if (windowFlags() & Qt::X11BypassWindowManagerHint) mapping_.allow(mapping);
        setAttribute(Qt::WA_ShowWithoutActivating, !spec.canBecomeKey);
        setAttribute(Qt::WA_TranslucentBackground, composited_);
        setAttribute(Qt::WA_NoSystemBackground, true);
        setMouseTracking(!spec.ignoresMouse);
        setWindowTitle(QStringLiteral("Quorbelle"));
    }
    ~PanelWindow() override { canvas_.finishDrawing(); }

    void update(bool pictureChanged) override {
        const QRect rect = logicalRect(desktopRect(panel_->frame(), primaryRect()));
        if (geometry() != rect) {
            setGeometry(rect);
            pictureChanged = true;
        }
        if (composited_) setWindowOpacity(panel_->alpha());
        if (pictureChanged) {
            // A frame's unit is a device pixel already: the picture is drawn one to one and
            // shown at the window's ratio.
            if (drawingAside_) {
                redrawWanted_ = true;  // once the drawing under way is shown
            } else if (!drawAside()) {
                // Drawn at once: with what a drawing aside left to show, if any.
                firstDrawing_ = false;
                const QRegion left = asideChanged_ + missedPaint_;
                asideChanged_ = missedPaint_ = QRegion();
                showPicture(host_->updateCanvas(canvas_, *panel_, 1) + left);
            }
        }
        if (presented_) map(showing());
    }
    // A large picture (a display's overlay), or one of a kind drawn aside at any size (the
    // arrange panel), is drawn on the pool while the main loop goes on taking input; a window
    // showing keeps its picture until the new one is done, one about to show shows once it is.
    bool drawAside() {
        const QRect device = desktopRect(panel_->frame(), primaryRect());
        const bool large = size_t(device.width()) * size_t(device.height()) * 4 >= kAsidePicture;
        const auto content = panel_->content();
        if (!drawsAside_ || !(large || (content && host_->drawsAside(*content)))) return false;
        const bool hadPicture = !canvas_.image().isNull() && !canvas_.inked().isEmpty();
        auto changed = host_->updateCanvasAside(canvas_, *panel_, 1, this, hadPicture ? nullptr : readyBackingStore());
        if (!changed) return false;  // a kind drawn whole, on the main loop
        // A first picture drawn again before it showed (see pictureDrawn) is still the first,
        // and so is one for a window about to show again: what it kept from its last showing
        // (another arrangement's cards) is not shown while the current content is drawn.
        firstDrawing_ = firstDrawing_ || !hadPicture || !presented_;
        drawingAside_ = true;
        asideChanged_ += *changed;
        return true;
    }
    // A window about to show for the first time since it went with its memory gets its
    // backing store now, made present on the pool beside the drawing: the first paint then
    // writes into memory that is there. Nothing paints into it meanwhile (the window stays
    // hidden until the drawing's note), and the pool thread only asks for its pages.
    std::function<void()> readyBackingStore() {
        if (!testAttribute(Qt::WA_WState_Created)) create();
        QBackingStore* store = backingStore();
        if (!store) return nullptr;
        if (store->size() != size()) store->resize(size());
        QPaintDevice* device = store->paintDevice();
        if (!device || device->devType() != QInternal::Image) return nullptr;
        const auto* image = static_cast<const QImage*>(device);
        const uchar* bits = image->constBits();
        const auto bytes = size_t(image->sizeInBytes());
        if (!bits) return nullptr;
        return [bits, bytes] { makePresent(bits, bytes); };
    }
    void pictureDrawn() {
        canvas_.finishDrawing();
        drawingAside_ = false;
        if (firstDrawing_ && redrawWanted_) {
            // The content changed while its first picture was drawn (a key pressed as the
            // panel opened): that picture never shows. The window stays hidden until the
            // current content is drawn, and repaints then what both drawings changed.
            redrawWanted_ = false;
            update(true);
            return;
        }
        firstDrawing_ = false;
        // What was to be repainted meanwhile is repainted now, from the new picture.
        showPicture(asideChanged_ + missedPaint_);
        asideChanged_ = missedPaint_ = QRegion();
        if (redrawWanted_) {
            redrawWanted_ = false;
            update(true);
        } else if (presented_) {
            map(showing());
        }
    }
    // Takes on what the canvas changed (device rectangles): the window's cut and what it
    // repaints.
    void showPicture(const QRegion& changed) {
        opaqueStale_ = true;
        // Only the rectangles whose look changed are drawn and shown again.
        const double ratio = devicePixelRatioF();
        const QImage& image = canvas_.image();
        QRegion shown = changed;
        if (!composited_) {
            // Cut to the opaque parts: read again only where the picture changed, or
            // all of it when it was made anew.
            if (image.size() != shapeSize_) {
                // Only where anything was drawn: the rest of a fresh picture is clear.
                deviceShape_ = QRegion();
                if (!image.isNull())
                    for (const QRect& r : canvas_.inked()) deviceShape_ += coarseOpaqueRegion(image, r, kCutSlack);
                shapeSize_ = image.size();
            } else {
                // A cut may take clear pixels up to the slack beside a row's own: those next to
                // what changed are cut and shown again too. Only within what was drawn: the
                // window paints nothing else.
                QRegion recut;
                for (const QRect& r : changed) recut += r.adjusted(-kCutSlack, 0, kCutSlack, 0);
                recut &= canvas_.inked();
                deviceShape_ -= changed + recut;
                for (const QRect& r : recut) deviceShape_ += coarseOpaqueRegion(image, r, kCutSlack);
                shown += recut;
            }
            shown &= deviceShape_;
        }
        QWidget::update(logicalRegion(shown, ratio));
        cutToShape();
    }
    void setCut(const QRegion& cut) override {
        if (cut == cut_) return;
        cut_ = cut;
        cutToShape();
        if (presented_) map(showing());
    }
    QRegion opaqueArea() override {
        if (!composited_) return deviceShape_;
        if (opaqueStale_ && !drawingAside_) {
            opaque_ = QRegion();
            const QImage& image = canvas_.image();
            if (!image.isNull())
                for (const QRect& r : canvas_.inked()) opaque_ += opaqueRegion(image, r);
            opaqueStale_ = false;
        }
        return opaque_;
    }
    void present() override {
        presented_ = true;
        map(showing());
    }
    void park() override {
        presented_ = false;
        map(false);
    }
    QWindow* surface() override { return windowHandle(); }
    QWidget* widget() override { return this; }
    size_t pictureBytes() const override {
        const QImage& image = canvas_.image();
        return image.isNull() ? 0 : 2 * size_t(image.sizeInBytes());
    }
    void dropPicture() override {
        canvas_.finishDrawing();
        drawingAside_ = firstDrawing_ = redrawWanted_ = false;  // its note, still on its way, is left unread
        asideChanged_ = missedPaint_ = QRegion();
        canvas_ = RetainedCanvas();
        deviceShape_ = QRegion();
        shapeSize_ = QSize();
        // Cut anew at the next showing.
        clearMask();
        // The native window goes with the backing store Qt keeps for it (as large as the
        // window); both are made again at the next showing, which costs a few milliseconds.
        mapping_.nativeWindowGoes(*this);
        if (!isVisible() && testAttribute(Qt::WA_WState_Created)) destroy();
    }
    void raise() override { QWidget::raise(); }
    void activate() override {
        if (!isActiveWindow()) activateWindow();
    }

protected:
    bool event(QEvent* e) override {
        const auto drawing = RetainedCanvas::drawnNote(e);
        if (!drawing) {
            if (e->type() == QEvent::UpdateLater && skipRepainted()) return true;
            if (e->type() == QEvent::Show || e->type() == QEvent::Hide) paintedSinceShown_ = QRegion();
            return QWidget::event(e);
        }
        // A note of a drawing let go of meanwhile is left unread.
        if (drawingAside_ && *drawing == canvas_.latestDrawing()) pictureDrawn();
        return true;
    }
    // Showing a window has Qt repaint all of it a turn later (a late update, the one this
    // window is ever sent: nothing here updates while painting), after the exposure painted
    // what shows: the same picture again, and on the X server's shared memory it first waits
    // for the server to have read the last paint (tens of milliseconds for a display-sized
    // window on its first showing). What shows and was painted since the window showed is left
    // out; a change of the picture asks for its own repaint.
    bool skipRepainted() {
        if (paintedSinceShown_.isEmpty()) return false;
        const QRegion left = (mask().isEmpty() ? QRegion(rect()) : mask()) - paintedSinceShown_;
        if (!left.isEmpty()) QWidget::update(left);
        return true;
    }
    bool showing() const { return !blank_ && !firstDrawing_ && (composited_ || panel_->alpha() > 0); }
    void map(bool shown) { mapping_.map(*this, shown); }
    // The window's cut: without blending its opaque parts, with blending all of it; less what a
    // panel in front covers either way.
    void cutToShape() {
        QRegion device = composited_ ? QRegion(QRect(QPoint(0, 0), desktopRect(panel_->frame(), primaryRect()).size()))
                                     : deviceShape_;
        if (composited_ && cut_.isEmpty()) {
            blank_ = false;
            if (!mask().isEmpty()) clearMask();
            return;
        }
        const QRegion shape = logicalRegion(device - cut_, devicePixelRatioF());
        // An empty mask is no mask at all, the whole window painted: with nothing left to
        // show, the window stays hidden instead.
        blank_ = shape.isEmpty();
        if (!blank_ && shape != mask()) setMask(shape);
    }
    void paintEvent(QPaintEvent* e) override {
        const double ratio = devicePixelRatioF();
        if (drawingAside_) {
            // The picture is the pool's until it is done: this part is painted then, and the
            // window keeps what it showed meanwhile.
            for (const QRect& r : e->region())
                missedPaint_ += QRectF(r.x() * ratio, r.y() * ratio, r.width() * ratio, r.height() * ratio).toAlignedRect();
            return;
        }
        paintedSinceShown_ += e->region() & (mask().isEmpty() ? QRegion(rect()) : mask());
        QPainter p(this);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        const QImage& kept = canvas_.image();
        if (!kept.isNull()) {
            // The kept picture, pixel for pixel, only where the window is repainted and can be
            // seen (within its cut, without blending), and only where anything was drawn: a
            // display-sized window's first showing then copies its outlines, not every pixel.
            QRegion device;
            for (const QRect& r : e->region() & (mask().isEmpty() ? QRegion(rect()) : mask()))
                device += QRectF(r.x() * ratio, r.y() * ratio, r.width() * ratio, r.height() * ratio).toAlignedRect();
            p.scale(1 / ratio, 1 / ratio);
            const QRegion drawn = device & canvas_.inked() & QRect(QPoint(0, 0), kept.size());
            for (const QRect& r : device - drawn) p.fillRect(r, Qt::transparent);
            for (const QRect& r : drawn) {
                // Drawn on the pool, maybe: the drawn note handed it over.
                tellPixelsRead(kept, r);
                if (composited_) p.drawImage(r.topLeft(), kept, r);
                else paintCut(p, kept, r, kCutSlack);
            }
            return;
        }
        p.fillRect(rect(), Qt::transparent);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.scale(1 / ratio, 1 / ratio);
        host_->paintContent(p, *panel_);
    }
    void showEvent(QShowEvent* e) override {
        // A panel the window manager manages is still no window to switch to.
        const PanelSpec& spec = panel_->spec();
        if (spec.canBecomeKey) keepOutOfTaskbar(*this, spec.collectionBehavior & PanelCollection::canJoinAllSpaces);
        QWidget::showEvent(e);
    }
    void mousePressEvent(QMouseEvent* e) override { host_->mouseDown(screenPointOf(devicePoint(e->globalPosition()), primaryRect())); }
    void mouseReleaseEvent(QMouseEvent* e) override { host_->mouseUp(screenPointOf(devicePoint(e->globalPosition()), primaryRect())); }
    void mouseMoveEvent(QMouseEvent* e) override { host_->mouseMoved(screenPointOf(devicePoint(e->globalPosition()), primaryRect())); }

private:
    std::shared_ptr<QtPanelHost> host_;
    std::shared_ptr<BasicPanel> panel_;
    bool composited_;
    bool drawsAside_;
    RetainedCanvas canvas_;  // the content kept at the window's device pixels
    // A picture drawn on the pool: while under way, what it will change, what the window was
    // to repaint meanwhile (device pixels), whether another change waits for it, and whether
    // the window had no picture before it.
    bool drawingAside_ = false, redrawWanted_ = false, firstDrawing_ = false;
    QRegion asideChanged_, missedPaint_;
    QRegion deviceShape_;    // without blending: the canvas's opaque pixels
    QSize shapeSize_;
    QRegion cut_;            // device pixels a key-taking panel in front shows
    QRegion opaque_;         // with blending: the canvas's opaque pixels, when asked for
    bool opaqueStale_ = true;
    bool blank_ = false;
    bool presented_ = false;
    QRegion paintedSinceShown_;  // logical pixels painted since the window last showed
    MappingByRequest mapping_{true};
};

// A panel of one colour: a plain window whose background the X server paints in that
// colour, cut to the panel's region; no picture of it is drawn or kept. With blending the
// colour's opacity is the window's.
class SolidWindow : public QWindow, public PanelSurface {
public:
    SolidWindow(std::shared_ptr<QtPanelHost> host, std::shared_ptr<BasicPanel> panel, bool composited,
                const PanelWindows::NativeMapping& mapping)
        : host_(std::move(host)), panel_(std::move(panel)), composited_(composited) {
        setFlags(panelFlags(panel_->spec()));
        if (flags() & Qt::X11BypassWindowManagerHint) mapping_.allow(mapping);
        setSurfaceType(QSurface::RasterSurface);
        setTitle(QStringLiteral("Quorbelle"));
        create();
    }

    void update(bool lookChanged) override {
        const QRect rect = logicalRect(desktopRect(panel_->frame(), primaryRect()));
        if (geometry() != rect) {
            setGeometry(rect);
            lookChanged = true;
        }
        if (lookChanged) {
            // Qt cuts the window in its own pixels: at its scale factor each is several device ones.
            auto look = host_->solidLook(*panel_, composited_, int(std::ceil(devicePixelRatio() - 1e-9)));
            // With blending the opacity goes to the server before the region: a region grown (the
            // line screen made whole when a compositor comes) would otherwise be composited at
            // the opacity it had, plain black.
            if (composited_ && look) setOpacity(look->color.alphaF() * panel_->alpha());
            // The look's region is in the frame's device pixels.
            const QRegion region = look ? logicalRegion(look->region, devicePixelRatio()) : QRegion();
            // An empty mask is no mask at all, the whole window shown: with nothing to show,
            // the window stays hidden instead.
            blank_ = region.isEmpty();
            if (!blank_ && mask() != region) {
                // A compositing manager keeps the cut it last composited a window with: one cut
                // anew while it was hidden would show with the old cut too (a focused window
                // moved while focus mode was off). Such a window is made anew, met new.
                if (composited_ && shownBefore_ && !mapping_.mapped(*this)) renew();
                setMask(region);
            }
            if (look && (!color_.isValid() || look->color.rgb() != color_.rgb())) paintBackground(look->color);
            if (look) color_ = look->color;
        }
        if (composited_) setOpacity(color_.alphaF() * panel_->alpha());
        if (presented_) setShown(showing());
    }
    void present() override {
        presented_ = true;
        setShown(showing());
    }
    void park() override {
        presented_ = false;
        mapping_.map(*this, false);
    }
    QWindow* surface() override { return this; }
    void raise() override { QWindow::raise(); }
    // When the compositor goes, the same plain window serves: cut at once to the line screen,
    // it never shows as the black it is. When one comes, the window is made anew and mapped
    // with its opacity already set, so the compositor reads the two together as it maps.
    bool followCompositing(bool composited) override {
        if (composited) return false;
        composited_ = false;
        setOpacity(1);
        update(true);
        return true;
    }

private:
    bool showing() const { return !blank_ && (composited_ || panel_->alpha() > 0); }
    void setShown(bool shown) {
        mapping_.map(*this, shown);
        if (shown) shownBefore_ = true;
    }
    void renew() {
        mapping_.nativeWindowGoes(*this);
        destroy();
        create();
        color_ = QColor();  // the new window's background is painted again
        shownBefore_ = false;
    }
    void paintBackground(const QColor& color) {
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        if (!x11 || !x11->connection()) return;
        xcb_connection_t* c = x11->connection();
        const uint32_t pixel = uint32_t(color.red()) << 16 | uint32_t(color.green()) << 8 | uint32_t(color.blue());
        xcb_change_window_attributes(c, xcb_window_t(winId()), XCB_CW_BACK_PIXEL, &pixel);
        xcb_clear_area(c, 0, xcb_window_t(winId()), 0, 0, 0, 0);
        xcb_flush(c);
    }

    std::shared_ptr<QtPanelHost> host_;
    std::shared_ptr<BasicPanel> panel_;
    bool composited_;
    QColor color_;
    bool blank_ = false;
    bool presented_ = false;
    bool shownBefore_ = false;  // this native window has been mapped
    MappingByRequest mapping_{false};
};

} // namespace

QRect desktopRect(const Rect& screenFrame, const QRect& primary) {
    const double top = primary.y() + primary.height() - screenFrame.maxY();
    return QRect(int(std::lround(primary.x() + screenFrame.x())), int(std::lround(top)),
                 int(std::lround(screenFrame.width())), int(std::lround(screenFrame.height())));
}

Point screenPointOf(QPointF desktop, const QRect& primary) {
    return {desktop.x() - primary.x(), primary.y() + primary.height() - desktop.y()};
}

QRect ScreenScale::device() const {
    return QRect(logical.topLeft(), QSize(int(std::lround(logical.width() * ratio)), int(std::lround(logical.height() * ratio))));
}

std::vector<ScreenScale> screenScales() {
    std::vector<ScreenScale> screens;
    // The primary first: it serves where no screen holds a place.
    QScreen* primary = QGuiApplication::primaryScreen();
    if (primary) screens.push_back({primary->geometry(), primary->devicePixelRatio()});
    for (QScreen* screen : QGuiApplication::screens())
        if (screen != primary) screens.push_back({screen->geometry(), screen->devicePixelRatio()});
    return screens;
}

QRect devicePrimaryRect() {
    const auto screens = screenScales();
    return screens.empty() ? QRect() : screens.front().device();
}

double interfaceScaleAt(const Rect& screenFrame, const std::vector<ScreenScale>& screens) {
    if (screens.empty()) return 1;
    const QRect device = desktopRect(screenFrame, screens.front().device());
    const ScreenScale* s = screenHolding(QRectF(device).center(), screens, true);
    return s ? s->ratio : 1;
}

double interfaceScaleAt(const Rect& screenFrame) { return interfaceScaleAt(screenFrame, screenScales()); }

QRect logicalRect(const QRect& device, const std::vector<ScreenScale>& screens) {
    const ScreenScale* s = screenHolding(QRectF(device).center(), screens, true);
    if (!s || s->ratio == 1) return device;
    const QPointF origin = s->logical.topLeft();
    const QPointF topLeft = origin + (QPointF(device.topLeft()) - origin) / s->ratio;
    return QRectF(topLeft, QSizeF(device.size()) / s->ratio).toAlignedRect();
}

QPointF logicalPoint(QPointF device, const std::vector<ScreenScale>& screens) {
    const ScreenScale* s = screenHolding(device, screens, true);
    if (!s || s->ratio == 1) return device;
    const QPointF origin = s->logical.topLeft();
    return origin + (device - origin) / s->ratio;
}

QPointF logicalPoint(QPointF device) { return logicalPoint(device, screenScales()); }

QRect logicalRect(const QRect& device) { return logicalRect(device, screenScales()); }

QPointF devicePoint(QPointF logical, const std::vector<ScreenScale>& screens) {
    const ScreenScale* s = screenHolding(logical, screens, false);
    if (!s || s->ratio == 1) return logical;
    const QPointF origin = s->logical.topLeft();
    return origin + (logical - origin) * s->ratio;
}

QPointF devicePoint(QPointF logical) { return devicePoint(logical, screenScales()); }

QRegion opaqueRegion(const QImage& picture) { return opaqueRegion(picture, picture.rect()); }

QRegion partsCover(const QRegion& region, int reach) {
    const std::vector<QRect> rects(region.begin(), region.end());
    std::vector<size_t> parent(rects.size());
    std::iota(parent.begin(), parent.end(), size_t(0));
    auto root = [&](size_t i) {
        while (parent[i] != i) i = parent[i] = parent[parent[i]];
        return i;
    };
    // A region's rectangles come by their tops: those after one that starts below its reach
    // cannot meet it.
    for (size_t i = 0; i < rects.size(); ++i) {
        const QRect near = rects[i].adjusted(-reach, -reach, reach, reach);
        for (size_t j = i + 1; j < rects.size() && rects[j].top() <= near.bottom(); ++j)
            if (near.intersects(rects[j])) parent[root(j)] = root(i);
    }
    std::map<size_t, QRect> boxes;
    for (size_t i = 0; i < rects.size(); ++i) boxes[root(i)] |= rects[i];
    QRegion cover;
    for (const auto& [part, box] : boxes) cover += box;
    return cover;
}

namespace {
// A row's runs of opaque pixels between left and right.
void opaqueRuns(const QRgb* line, int left, int right, std::vector<std::pair<int, int>>& runs) {
    runs.clear();
    for (int x = left; x < right;) {
        while (x < right && qAlpha(line[x]) < kOpaqueAlpha) ++x;
        const int from = x;
        while (x < right && qAlpha(line[x]) >= kOpaqueAlpha) ++x;
        if (x > from) runs.emplace_back(from, x);
    }
}
} // namespace

QRegion coarseOpaqueRegion(const QImage& picture, const QRect& area, int slack) {
    // Premultiplying keeps the alpha as it is: either form is read as it stands.
    const bool readable =
        picture.format() == QImage::Format_ARGB32 || picture.format() == QImage::Format_ARGB32_Premultiplied;
    const QImage argb = readable ? picture : picture.convertToFormat(QImage::Format_ARGB32);
    slack = std::max(slack, 0);
    const QRect within = area & argb.rect();
    if (within.isEmpty()) return {};
    const int left = within.left(), right = within.left() + within.width(), top = within.top(),
              bottom = within.top() + within.height();
    using Runs = std::vector<std::pair<int, int>>;
    std::vector<QRect> rects;
    // The band's runs: per run, its rows' least start and end, and their greatest.
    Runs low, high;
    int bandTop = top;
    auto closeBand = [&](int end) {
        for (size_t i = 0; i < low.size(); ++i) rects.emplace_back(low[i].first, bandTop, high[i].second - low[i].first, end - bandTop);
    };
    Runs runs;
    for (int y = top; y < bottom; ++y) {
        opaqueRuns(reinterpret_cast<const QRgb*>(argb.constScanLine(y)), left, right, runs);
        // The row joins the band when it has as many runs, each within `slack` pixels of the
        // band's at either end (with none, rows alike: an outline's long sides are one
        // rectangle each), and the band's runs stay apart; a row of nothing never joins.
        bool joins = y > bandTop && !runs.empty() && runs.size() == low.size();
        for (size_t i = 0; joins && i < runs.size(); ++i) {
            const int leastStart = std::min(low[i].first, runs[i].first), mostStart = std::max(high[i].first, runs[i].first);
            const int leastEnd = std::min(low[i].second, runs[i].second), mostEnd = std::max(high[i].second, runs[i].second);
            joins = mostStart - leastStart <= slack && mostEnd - leastEnd <= slack &&
                    (i + 1 == runs.size() || mostEnd < std::min(low[i + 1].first, runs[i + 1].first));
        }
        if (joins) {
            for (size_t i = 0; i < runs.size(); ++i) {
                low[i] = {std::min(low[i].first, runs[i].first), std::min(low[i].second, runs[i].second)};
                high[i] = {std::max(high[i].first, runs[i].first), std::max(high[i].second, runs[i].second)};
            }
        } else {
            closeBand(y);
            bandTop = y;
            low = high = runs;
        }
    }
    closeBand(bottom);
    // Sorted by top, then left, each band's rectangles apart and of one height: the region's
    // own order.
    QRegion region;
    region.setRects(rects.data(), int(rects.size()));
    return region;
}

QImage cutPiece(const QImage& picture, const QRect& rect, int slack) {
    const QRect within = rect & picture.rect();
    QImage piece = picture.copy(within);
    const bool readable =
        picture.format() == QImage::Format_ARGB32 || picture.format() == QImage::Format_ARGB32_Premultiplied;
    if (!readable || slack <= 0) return piece;
    for (int y = 0; y < within.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(within.top() + y));
        auto* out = reinterpret_cast<QRgb*>(piece.scanLine(y));
        for (int x = 0; x < within.width(); ++x) {
            const int at = within.left() + x;
            if (qAlpha(line[at]) >= kOpaqueAlpha) continue;
            for (int d = 1; d <= slack; ++d) {
                if (at - d >= 0 && qAlpha(line[at - d]) >= kOpaqueAlpha) {
                    out[x] = line[at - d];
                    break;
                }
                if (at + d < picture.width() && qAlpha(line[at + d]) >= kOpaqueAlpha) {
                    out[x] = line[at + d];
                    break;
                }
            }
        }
    }
    return piece;
}

void paintCut(QPainter& painter, const QImage& picture, const QRect& rect, int slack) {
    const QRect within = rect & picture.rect();
    if (within.isEmpty()) return;
    const bool readable =
        picture.format() == QImage::Format_ARGB32 || picture.format() == QImage::Format_ARGB32_Premultiplied;
    if (!readable || slack <= 0) {
        painter.drawImage(within.topLeft(), picture, within);
        return;
    }
    auto wholeRow = [&](int y) {
        const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = within.left(); x <= within.right(); ++x)
            if (qAlpha(line[x]) < kOpaqueAlpha) return false;
        return true;
    };
    // Bands of rows alike: each drawn in one go, straight or cut.
    for (int top = within.top(); top <= within.bottom();) {
        const bool whole = wholeRow(top);
        int bottom = top;
        while (bottom < within.bottom() && wholeRow(bottom + 1) == whole) ++bottom;
        const QRect band(within.left(), top, within.width(), bottom - top + 1);
        if (whole) painter.drawImage(band.topLeft(), picture, band);
        else painter.drawImage(band.topLeft(), cutPiece(picture, band, slack));
        top = bottom + 1;
    }
}

QRegion opaqueRegion(const QImage& picture, const QRect& area) { return coarseOpaqueRegion(picture, area, 0); }

struct PanelWindows::Shown {
    std::weak_ptr<BasicPanel> panel;
    std::unique_ptr<PanelSurface> window;
    std::shared_ptr<PanelContent> content;  // the content the window last drew
    bool contentChanged = true;
    SubscriptionToken contentChanges;
    // Hidden since then (the run loop's monotonic clock); none: showing.
    std::optional<double> hiddenAt;
    bool pictureKept = true;  // while hidden: what it showed is still kept
};

PanelWindows::PanelWindows(std::shared_ptr<QtPanelHost> host, bool composited, std::shared_ptr<RunLoop> runLoop)
    : host_(std::move(host)), runLoop_(std::move(runLoop)), composited_(composited), flush_([] {
          auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
          if (x11 && x11->connection()) xcb_flush(x11->connection());
      }),
      nativeMapping_([](QWindow& window, bool mapped) {
          auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
          if (!x11 || !x11->connection() || !window.handle()) return false;
          xcb_connection_t* c = x11->connection();
          if (mapped) xcb_map_window(c, xcb_window_t(window.winId()));
          else xcb_unmap_window(c, xcb_window_t(window.winId()));
          xcb_flush(c);
          return true;
      }) {
    changes_ = host_->observeChanges([this] { sync(); });
    sync();
}

PanelWindows::~PanelWindows() {
    if (dropTimer_) dropTimer_->cancel();
}

PanelSurface* PanelWindows::showing(const BasicPanel& panel) const {
    auto it = shown_.find(&panel);
    return it == shown_.end() || it->second->hiddenAt ? nullptr : it->second->window.get();
}

QWidget* PanelWindows::windowOf(const BasicPanel& panel) const {
    auto* window = showing(panel);
    return window ? window->widget() : nullptr;
}

QWindow* PanelWindows::surfaceOf(const BasicPanel& panel) const {
    auto* window = showing(panel);
    return window ? window->surface() : nullptr;
}

bool PanelWindows::keepsPictureOf(const BasicPanel& panel) const {
    auto it = shown_.find(&panel);
    return it != shown_.end() && it->second->hiddenAt && it->second->pictureKept;
}

bool PanelWindows::keepsWindowOf(const BasicPanel& panel) const {
    auto it = shown_.find(&panel);
    return it != shown_.end() && it->second->hiddenAt;
}

void PanelWindows::setComposited(bool composited) {
    if (composited == composited_) return;
    composited_ = composited;
    // Painted windows are made again for the new desktop, with or without an alpha channel,
    // whole or cut to their opaque parts; plain ones change in place.
    for (auto it = shown_.begin(); it != shown_.end();) {
        if (!it->second->hiddenAt && it->second->window->followCompositing(composited)) ++it;
        else it = shown_.erase(it);
    }
    order_.clear();
    // The server shows a window that relied on the compositor black until it is gone or cut:
    // that goes out now, not after the new windows' pictures are drawn (tens of milliseconds
    // for a display's overlay), which would otherwise be sent with it.
    if (flush_) flush_();
    sync();
}

bool PanelWindows::large(const Shown& shown) { return shown.window->pictureBytes() >= kLargePicture; }

void PanelWindows::scheduleDrop() {
    if (!runLoop_) return;
    // The next hidden panel due to let go of its picture, or of its window.
    std::optional<double> next;
    for (const auto& [panel, shown] : shown_) {
        if (!shown->hiddenAt) continue;
        const double due = *shown->hiddenAt + (shown->pictureKept && large(*shown) ? kKeepPicture : kKeepHidden);
        next = std::min(next.value_or(due), due);
    }
    // A timer set for a later time (a window's) would let a picture just hidden stay that long.
    if (!next || (dropTimer_ && dropDue_ <= *next)) return;
    if (dropTimer_) dropTimer_->cancel();
    dropDue_ = *next;
    const double wait = std::max(0.0, *next - runLoop_->monotonic());
    dropTimer_ = runLoop_->asyncAfter(wait, [this] {
        dropTimer_.reset();
        const double now = runLoop_->monotonic();
        bool freed = false;
        for (auto it = shown_.begin(); it != shown_.end();) {
            Shown& shown = *it->second;
            const double hidden = shown.hiddenAt ? now - *shown.hiddenAt : -1;
            if (hidden >= kKeepHidden - 1e-9) {
                it = shown_.erase(it);
                freed = true;
                continue;
            }
            if (shown.pictureKept && large(shown) && hidden >= kKeepPicture - 1e-9) {
                shown.window->dropPicture();
                shown.pictureKept = false;
                shown.contentChanged = true;
                freed = true;
            }
            ++it;
        }
        const bool noneShows = std::none_of(shown_.begin(), shown_.end(),
                                            [](const auto& entry) { return !entry.second->hiddenAt; });
        if (freed && noneShows && picturesLetGo_) picturesLetGo_();
        if (freed) {
            // The memory goes back to the system now, not when a later picture would reuse
            // it: the large blocks kept for the next picture of their size, and what the heap
            // holds free at its top.
            releaseKeptPictures();
#if defined(__GLIBC__)
            ::malloc_trim(0);
#endif
        }
        scheduleDrop();
    });
}

void PanelWindows::sync() {
    std::map<const BasicPanel*, std::shared_ptr<BasicPanel>> wanted;
    // Without blending a panel shows only while its opacity is above nothing; its window is
    // made once it first does, and then stays (hidden meanwhile) until the panel goes.
    for (const auto& panel : host_->visiblePanelsBackToFront())
        if (!panel->frame().isEmpty() &&
            (composited_ || panel->alpha() > 0 || (shown_.count(panel.get()) && !shown_[panel.get()]->hiddenAt)))
            wanted[panel.get()] = panel;
    for (auto it = shown_.begin(); it != shown_.end();) {
        auto panel = it->second->panel.lock();
        if (!panel) {
            it = shown_.erase(it);
            continue;
        }
        // A hidden panel's window is kept hidden for a while, with its picture: shown again
        // soon, it need not be made nor drawn whole again.
        if (!wanted.count(it->first) && !it->second->hiddenAt) {
            it->second->window->park();
            it->second->hiddenAt = runLoop_ ? runLoop_->monotonic() : 0;
        }
        ++it;
    }
    scheduleDrop();
    auto key = host_->keyPanel();
    std::vector<const BasicPanel*> order;
    for (const auto& panel : host_->visiblePanelsBackToFront())
        if (wanted.count(panel.get())) order.push_back(panel.get());
    const bool restack = order != order_;
    order_ = order;
    for (const auto& panel : host_->visiblePanelsBackToFront()) {
        if (!wanted.count(panel.get())) continue;
        auto& shown = shown_[panel.get()];
        // A content of another kind may want the other sort of window.
        if (shown && shown->content != panel->content() && panel->content() &&
            host_->hasSolid(*panel->content()) != !shown->window->widget())
            shown.reset();
        bool fresh = false;
        if (!shown) {
            shown = std::make_unique<Shown>();
            shown->panel = panel;
            if (panel->content() && host_->hasSolid(*panel->content()))
                shown->window = std::make_unique<SolidWindow>(host_, panel, composited_, nativeMapping_);
            else
                shown->window = std::make_unique<PanelWindow>(host_, panel, composited_, drawsAside_, nativeMapping_);
            fresh = true;
        } else if (shown->hiddenAt) {
            shown->hiddenAt.reset();
            shown->pictureKept = true;
            fresh = true;
        }
        if (shown->content != panel->content()) {
            shown->content = panel->content();
            shown->contentChanged = true;
            Shown* raw = shown.get();
            shown->contentChanges =
                shown->content ? shown->content->observeChanges([this, raw] {
                      raw->contentChanged = true;
                      if (!raw->hiddenAt) sync();
                  })
                                : nullptr;
        }
        PanelSurface& window = *shown->window;
        window.update(shown->contentChanged);
        shown->contentChanged = false;
        if (fresh) window.present();
        // Back to front: each window raised in turn ends in the panels' order.
        if (restack || fresh) window.raise();
        if (key == panel) window.activate();
    }
    // A panel that takes the keys is a window the window manager stacks, and it may keep it
    // under the windows it does not manage (the overlays) whatever order they were raised in:
    // those leave out what such a panel in front of them shows, so it reads whole. Without
    // blending, each part of it is left out as its bounding box: the overlays' cut stays a few
    // rectangles, not one a row along every rounded corner (the X server pays for each), for a
    // few pixels less of an outline. With blending a box would show round a part, on a lit fill.
    QRegion keyTaking;
    for (auto it = order_.rbegin(); it != order_.rend(); ++it) {
        PanelSurface& window = *shown_[*it]->window;
        const QRect rect = desktopRect((*it)->frame(), primaryRect());
        if ((*it)->spec().canBecomeKey) {
            keyTaking += (composited_ ? window.opaqueArea() : partsCover(window.opaqueArea(), kCoverReach))
                              .translated(rect.topLeft());
            continue;
        }
        QRegion cut = keyTaking;
        for (const RaisedWindow& raised : raised_)
            if (raised.level > (*it)->spec().level) cut += raised.frame;
        window.setCut(cut.translated(-rect.topLeft()) & QRect(QPoint(0, 0), rect.size()));
    }
    // Qt sends its X requests when its loop next reads the server's events, and a fade's
    // frames come from our timers with none to read: each frame's opacity, a window mapped or
    // moved, would wait for the next event (all of a toast's fade-in at once at its end).
    if (flush_) flush_();
}

void PanelWindows::setRaisedWindows(const std::vector<RaisedWindow>& windows) {
    const std::vector<ScreenScale> screens = screenScales();
    std::vector<RaisedWindow> device;
    for (const RaisedWindow& w : windows) {
        // At the ratio of the screen its top left lies on, as Qt places a window.
        const QRect& r = w.frame;
        const ScreenScale* screen = screenHolding(QPointF(r.topLeft()), screens, false);
        const double ratio = screen ? screen->ratio : 1;
        const QPointF from = devicePoint(QPointF(r.topLeft()), screens);
        device.push_back(RaisedWindow{w.level, QRectF(from, QSizeF(r.size()) * ratio).toAlignedRect()});
    }
    if (device == raised_) return;
    raised_ = std::move(device);
    sync();
}

} // namespace qb
