#include "Quorbelle/UI/PanelWindows.h"

#include "Platform/Qt/QtPanelHost.h"
#include "Quorbelle/UI/QtKeys.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace qb {

namespace {

// Alpha at or above which a pixel counts as opaque when windows cannot blend.
constexpr int kOpaqueAlpha = 160;

QRect primaryRect() {
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect();
}

// One panel's window: paints the host's picture of the panel and hands the mouse to it.
class PanelWindow : public QWidget {
public:
    PanelWindow(std::shared_ptr<QtPanelHost> host, std::shared_ptr<BasicPanel> panel, bool composited)
        : host_(std::move(host)), panel_(std::move(panel)), composited_(composited) {
        const PanelSpec& spec = panel_->spec();
        Qt::WindowFlags flags = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
        // A panel that never takes the keyboard is no window the window manager should
        // manage, focus or place: it lies over everything, where it is put.
        if (!spec.canBecomeKey) flags |= Qt::X11BypassWindowManagerHint | Qt::WindowDoesNotAcceptFocus;
        if (spec.ignoresMouse) flags |= Qt::WindowTransparentForInput;
        setWindowFlags(flags);
        setAttribute(Qt::WA_ShowWithoutActivating, !spec.canBecomeKey);
        setAttribute(Qt::WA_TranslucentBackground, composited_);
        setAttribute(Qt::WA_NoSystemBackground, true);
        setMouseTracking(!spec.ignoresMouse);
        setWindowTitle(QStringLiteral("Quorbelle"));
    }

    void update(bool pictureChanged) {
        const QRect rect = desktopRect(panel_->frame(), primaryRect());
        if (geometry() != rect) {
            setGeometry(rect);
            pictureChanged = true;
        }
        if (composited_) {
            setWindowOpacity(panel_->alpha());
            if (!pictureChanged) return;
            // Only the rectangles whose look changed are drawn and shown again.
            const double ratio = devicePixelRatioF();
            const QRegion changed = host_->updateCanvas(canvas_, *panel_, ratio);
            QRegion logical;
            for (const QRect& r : changed)
                logical += QRectF(r.x() / ratio, r.y() / ratio, r.width() / ratio, r.height() / ratio).toAlignedRect();
            QWidget::update(logical);
            return;
        } else if (pictureChanged) {
            picture_ = host_->renderSolid(*panel_);
            const QRegion shape = picture_.isNull() ? QRegion() : QRegion(opaqueMask(picture_));
            // An empty mask is no mask at all, the whole window painted: with nothing
            // opaque to keep, the window stays hidden instead.
            blank_ = shape.isEmpty();
            if (!blank_) setMask(shape);
        }
        if (presented_) setVisible(!blank_);
        QWidget::update();
    }
    // The picture kept for the panel, taken to keep while the window is gone, or given back.
    RetainedCanvas takeCanvas() { return std::move(canvas_); }
    void giveCanvas(RetainedCanvas canvas) { canvas_ = std::move(canvas); }
    // Shows the window from now on, whenever it has something to show.
    void present() {
        presented_ = true;
        setVisible(!blank_);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        const double ratio = devicePixelRatioF();
        const QImage& kept = canvas_.image();
        const bool keptCovers = composited_ && !kept.isNull() &&
                                QRect(QPoint(0, 0), kept.size()).contains(QRectF(QPointF(0, 0), QSizeF(size()) * ratio).toAlignedRect());
        // The kept picture replaces every pixel it covers: only what it leaves is cleared.
        if (!keptCovers) p.fillRect(rect(), Qt::transparent);
        if (composited_ && !kept.isNull()) {
            // The kept picture, pixel for pixel, where the window is repainted.
            p.scale(1 / ratio, 1 / ratio);
            p.drawImage(QPointF(0, 0), kept);
            return;
        }
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.setRenderHint(QPainter::Antialiasing, true);
        if (!composited_ && !picture_.isNull()) {
            p.drawImage(QPointF(0, 0), picture_);
        } else {
            host_->paintContent(p, *panel_);
        }
    }
    void mousePressEvent(QMouseEvent* e) override { host_->mouseDown(screenPointOf(e->globalPosition(), primaryRect())); }
    void mouseReleaseEvent(QMouseEvent* e) override { host_->mouseUp(screenPointOf(e->globalPosition(), primaryRect())); }
    void mouseMoveEvent(QMouseEvent* e) override { host_->mouseMoved(screenPointOf(e->globalPosition(), primaryRect())); }

private:
    std::shared_ptr<QtPanelHost> host_;
    std::shared_ptr<BasicPanel> panel_;
    bool composited_;
    QImage picture_;
    RetainedCanvas canvas_;  // composited: the content kept at the window's device pixels
    bool blank_ = false;
    bool presented_ = false;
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

QBitmap opaqueMask(const QImage& picture) {
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    QImage mono(argb.size(), QImage::Format_MonoLSB);
    mono.setColor(0, qRgb(255, 255, 255));  // 0: cut away
    mono.setColor(1, qRgb(0, 0, 0));        // 1: kept
    mono.fill(0);
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        uchar* out = mono.scanLine(y);
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(line[x]) >= kOpaqueAlpha) out[x >> 3] |= uchar(1 << (x & 7));
    }
    return QBitmap::fromImage(mono);
}

struct PanelWindows::Kept {
    std::weak_ptr<BasicPanel> panel;
    RetainedCanvas canvas;
};

struct PanelWindows::Shown {
    std::weak_ptr<BasicPanel> panel;
    std::unique_ptr<PanelWindow> window;
    std::shared_ptr<PanelContent> content;  // the content the window last drew
    bool contentChanged = true;
    SubscriptionToken contentChanges;
};

PanelWindows::PanelWindows(std::shared_ptr<QtPanelHost> host, bool composited)
    : host_(std::move(host)), composited_(composited) {
    changes_ = host_->observeChanges([this] { sync(); });
    sync();
}

PanelWindows::~PanelWindows() = default;

QWidget* PanelWindows::windowOf(const BasicPanel& panel) const {
    auto it = shown_.find(&panel);
    return it == shown_.end() ? nullptr : it->second->window.get();
}

void PanelWindows::sync() {
    std::map<const BasicPanel*, std::shared_ptr<BasicPanel>> wanted;
    for (const auto& panel : host_->visiblePanelsBackToFront())
        if (!panel->frame().isEmpty() && (composited_ || panel->alpha() > 0)) wanted[panel.get()] = panel;
    for (auto it = shown_.begin(); it != shown_.end();) {
        auto panel = it->second->panel.lock();
        if (panel && wanted.count(it->first)) {
            ++it;
            continue;
        }
        if (panel && composited_) {
            auto* window = static_cast<PanelWindow*>(it->second->window.get());
            kept_[it->first] = std::make_unique<Kept>(Kept{panel, window->takeCanvas()});
        }
        it = shown_.erase(it);
    }
    for (auto it = kept_.begin(); it != kept_.end();) {
        if (it->second->panel.expired()) it = kept_.erase(it);
        else ++it;
    }
    auto key = host_->keyPanel();
    std::vector<const BasicPanel*> order;
    for (const auto& panel : host_->visiblePanelsBackToFront())
        if (wanted.count(panel.get())) order.push_back(panel.get());
    const bool restack = order != order_;
    order_ = order;
    for (const auto& panel : host_->visiblePanelsBackToFront()) {
        if (!wanted.count(panel.get())) continue;
        auto& shown = shown_[panel.get()];
        bool fresh = false;
        if (!shown) {
            shown = std::make_unique<Shown>();
            shown->panel = panel;
            auto* window = new PanelWindow(host_, panel, composited_);
            shown->window.reset(window);
            if (auto kept = kept_.find(panel.get()); kept != kept_.end()) {
                if (kept->second->panel.lock() == panel) window->giveCanvas(std::move(kept->second->canvas));
                kept_.erase(kept);
            }
            fresh = true;
        }
        if (shown->content != panel->content()) {
            shown->content = panel->content();
            shown->contentChanged = true;
            Shown* raw = shown.get();
            shown->contentChanges =
                shown->content ? shown->content->observeChanges([this, raw] {
                      raw->contentChanged = true;
                      sync();
                  })
                                : nullptr;
        }
        auto* window = static_cast<PanelWindow*>(shown->window.get());
        window->update(shown->contentChanged);
        shown->contentChanged = false;
        if (fresh) window->present();
        // Back to front: each window raised in turn ends in the panels' order.
        if (restack) window->raise();
        if (key == panel && !window->isActiveWindow()) window->activateWindow();
    }
}

} // namespace qb
