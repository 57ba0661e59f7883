#include "Quorbelle/UI/PanelLayer.h"

#include "Platform/Qt/QtPanelHost.h"
#include "Quorbelle/UI/SimDesktopScene.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <cmath>

namespace qb {

PanelLayer::PanelLayer(std::shared_ptr<QtPanelHost> host, QWidget* view)
    : host_(std::move(host)) {
    QPointer<QWidget> target(view);
    changes_ = host_->observeChanges([target] {
        if (target) target->update();
    });
}

void PanelLayer::paint(QPainter& p, const SimDesktopScene& scene, bool overMenuBar) const {
    if (scene.scale() <= 0) return;
    for (const auto& panel : host_->visiblePanelsBackToFront()) {
        if ((panel->spec().level > kMenuBarLevel) != overMenuBar) continue;
        const Rect frame = panel->frame();
        const double alpha = panel->alpha();
        if (frame.isEmpty() || alpha <= 0) continue;
        const Rect at = scene.panelRect(frame);
        if (at.isEmpty()) continue;
        p.save();
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        p.translate(at.x(), at.y());
        // Like a window, a panel shows nothing outside its frame.
        p.setClipRect(QRectF(0, 0, at.width(), at.height()), Qt::IntersectClip);
        if (alpha >= 1) {
            p.scale(at.width() / frame.width(), at.height() / frame.height());
            host_->paintContent(p, *panel);
        } else {
            // The whole panel fades as one picture, not each of its strokes on its own.
            QImage layer(int(std::lround(at.width())), int(std::lround(at.height())),
                         QImage::Format_ARGB32_Premultiplied);
            layer.fill(Qt::transparent);
            {
                QPainter lp(&layer);
                lp.setRenderHint(QPainter::Antialiasing, true);
                lp.scale(at.width() / frame.width(), at.height() / frame.height());
                host_->paintContent(lp, *panel);
            }
            p.setOpacity(alpha);
            p.drawImage(QPointF(0, 0), layer);
        }
        p.restore();
    }
}

Point PanelLayer::screenPoint(const SimDesktopScene& scene, Point at) const {
    // Front to back: the first panel drawn under the point that takes the mouse.
    const auto panels = host_->visiblePanelsBackToFront();
    for (auto it = panels.rbegin(); it != panels.rend(); ++it) {
        const auto& panel = *it;
        if (panel->spec().ignoresMouse || panel->frame().isEmpty()) continue;
        const Rect drawn = scene.panelRect(panel->frame());
        if (drawn.contains(at)) return SimDesktopScene::panelScreenPoint(panel->frame(), drawn, at);
    }
    return scene.toScreen(at);
}

bool PanelLayer::mousePress(const SimDesktopScene& scene, Point at) { return host_->mouseDown(screenPoint(scene, at)); }

bool PanelLayer::mouseRelease(const SimDesktopScene& scene, Point at) { return host_->mouseUp(screenPoint(scene, at)); }

void PanelLayer::mouseMove(const SimDesktopScene& scene, Point at) { host_->mouseMoved(screenPoint(scene, at)); }

bool PanelLayer::hasKeyPanel() const { return host_->keyPanel() != nullptr; }

void PanelLayer::resignKey() { host_->resignKey(); }

bool PanelLayer::keyPress(uint16_t keyCode, uint64_t modifierFlags) { return host_->keyDown(keyCode, modifierFlags); }

} // namespace qb
