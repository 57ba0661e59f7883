#pragma once
// The program's floating panels in the view of the simulated desktop: each visible panel is
// painted at its frame (grown to be read where the desktop is drawn small, see
// SimDesktopScene::panelRect) and opacity over the displays, in level order (levels under the menu
// bar's between the windows and the bar, the others over the bar); the view's pointer and
// keys reach the panels first, and pass through panels that ignore the mouse.
#include "Platform/Subscription.h"
#include "Platform/Types.h"

#include <QPointer>

#include <cstdint>
#include <memory>

class QPainter;
class QWidget;

namespace qb {

class QtPanelHost;
class SimDesktopScene;

class PanelLayer {
public:
    // Levels up to this one lie under the menu bar.
    static constexpr int kMenuBarLevel = 24;

    // Repaints the view whenever a panel changes.
    PanelLayer(std::shared_ptr<QtPanelHost> host, QWidget* view);

    // Paints the visible panels of the levels under the menu bar, or of those over it.
    void paint(QPainter& painter, const SimDesktopScene& scene, bool overMenuBar) const;

    // View input, at a view point; true when a panel took it. Over a panel drawn grown, the
    // point of its frame under the view point.
    bool mousePress(const SimDesktopScene& scene, Point at);
    bool mouseRelease(const SimDesktopScene& scene, Point at);
    void mouseMove(const SimDesktopScene& scene, Point at);
    bool keyPress(uint16_t keyCode, uint64_t modifierFlags);
    // Whether one of the panels is key now.
    bool hasKeyPanel() const;
    // The key panel stops being key (another application came to the front).
    void resignKey();

private:
    // The screen point the panels take for a view point.
    Point screenPoint(const SimDesktopScene& scene, Point at) const;

    std::shared_ptr<QtPanelHost> host_;
    SubscriptionToken changes_;
};

} // namespace qb
