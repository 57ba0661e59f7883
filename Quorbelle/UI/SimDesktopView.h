#pragma once
// A window onto the simulated desktop, so a person can watch the program work where there
// are no other applications' windows to move: the displays with every window on them,
// the focused one marked, and the platform's menu bar with the program's item, whose click
// opens the program's menu (the way to the menu where no system tray exists). Keys typed
// into it are the desktop's global keys; a click into a window focuses it.
#include "Platform/Subscription.h"
#include "Quorbelle/UI/SimDesktopScene.h"

#include <QPointer>
#include <QSize>
#include <QWidget>

#include <memory>
#include <optional>

class QMenu;

namespace qb {

struct SimulatedDesktopParts;
class PanelLayer;
class QtPanelHost;

class SimDesktopView : public QWidget {
    Q_OBJECT
public:
    // The menu is the program's menu-bar menu; the view does not own it. The view repaints
    // when the desktop reports a change (windows, focus, the front application, displays,
    // desktops); it never looks by itself, so an idle desktop leaves it asleep.
    SimDesktopView(std::shared_ptr<SimulatedDesktopParts> desktop, QMenu* menu, QWidget* parent = nullptr);
    ~SimDesktopView() override;

    // What the window's frame and title take around the view, at most.
    static constexpr QSize kFrameAllowance{16, 48};
    // The program opens the view as large as its screen's free area lets it, so the displays
    // and the panels on them are drawn as large as they can be.
    static QSize openingSize(QSize available);

    // The scene as it is now, at the view's size.
    SimDesktopScene scene() const;
    // Panels are drawn at least at SimDesktopScene::kLegiblePanelScale from now on, so they
    // can be read however small the displays are drawn; else at their frames.
    void drawPanelsLegibly(bool legibly);
    // Repaints at once when the desktop changed since the last painting, without running
    // the event loop: a window move that waits between its frames stays visible.
    void repaintIfChanged();
    // Shows every change on the main thread as it happens, without waiting for the event
    // loop (the frames of an animated move, which waits between frames on that thread).
    void followWindowWrites();
    // Paints the program's panels over the desktop and lets them take the pointer and the
    // keys first (see PanelLayer).
    void showPanels(std::shared_ptr<QtPanelHost> host);

    // Where a point of the displays (screen coordinates) is on the screen while the view is
    // shown; none while it is hidden or shows no display.
    std::optional<QPoint> globalPosition(Point screen) const;

    // Opens the program's menu under its item in the menu bar.
    void openMenu();
    bool isMenuOpen() const;
    // Opens the simulated system's menu under its item; the desktop's settings pages open it.
    void openSystemMenu();
    QMenu* systemMenu() const { return systemMenu_; }

signals:
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // A modifier key pressed or released is a flags-changed event of the desktop.
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    // The desktop's pointer follows the mouse over the view.
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Tab and Backtab are keys for the desktop, not focus moves inside the view.
    bool focusNextPrevChild(bool next) override;

private:
    // A change of the desktop reported on any thread.
    void desktopChanged();
    // A view point in the window server's coordinates (top left of the primary display).
    Point globalPoint(const SimDesktopScene& scene, Point viewPoint) const;

    std::shared_ptr<SimulatedDesktopParts> desktop_;
    QPointer<QMenu> menu_;
    QMenu* systemMenu_ = nullptr;
    SimDesktopState painted_;  // what the last painting showed
    bool followsWrites_ = false;
    double panelScale_ = 0;  // the least scale panels are drawn at
    std::unique_ptr<PanelLayer> panels_;
    SubscriptionToken activations_;  // another application in front takes the key panel's keys
    std::vector<SubscriptionToken> observers_;
};

} // namespace qb
