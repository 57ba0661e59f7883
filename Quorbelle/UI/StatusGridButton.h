#pragma once
// Where the desktop has no system tray, the program's status item stands on the screen
// itself: a small grid button at the top right of the primary display's work area that takes
// no focus and opens the program's menu. It is a dock that reserves its strip of the display
// (a partial strut), so windows, maximised ones and zones alike, keep out from under it. It
// moves with the work area when the screens change.
#include "Platform/DisplayServices.h"
#include "Platform/Subscription.h"

#include <QToolButton>

#include <memory>

class QMenu;

namespace qb {

class StatusGridButton : public QToolButton {
public:
    // In points of the program's interface: the X screen's pixels times Qt's scale on the
    // primary screen.
    static constexpr int kSize = 28;
    static constexpr int kMargin = 4;

    StatusGridButton(std::shared_ptr<DisplayServices> displays, QMenu* menu);

    // The strip the button reserves at the top of the primary display: its height below what
    // other docks and panels take there.
    static constexpr int kReserve = kSize + 2 * kMargin;

    // Where the button stands: its frame in screen coordinates, and how far down from the
    // primary display's top the docks and panels other than the button reach.
    struct Placement {
        Rect frame;
        double othersTop = 0;
        bool operator==(const Placement&) const = default;
    };
    // Inside the top-right corner of the primary display's visible frame, below other docks;
    // none without a display. `reservedTop`: how far down the button's own reservation
    // reaches, when it has one: a visible frame that starts there is the button's own doing,
    // and the docks beneath it are still those of `previous`. `scale`: screen units per point.
    static std::optional<Placement> placementIn(const std::vector<ScreenInfo>& screens,
                                                std::optional<double> reservedTop = std::nullopt,
                                                std::optional<Placement> previous = std::nullopt,
                                                double scale = 1);
    static std::optional<Rect> frameIn(const std::vector<ScreenInfo>& screens) {
        auto p = placementIn(screens);
        return p ? std::optional<Rect>(p->frame) : std::nullopt;
    }
    // Moves the button to where the screens put it now.
    void place();
    // Opens the menu under the button, its right edge at the button's.
    void openMenu();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Reserves the strip over the button's place for it on the X server (none elsewhere).
    void reserve(const Placement& placement);

    std::shared_ptr<DisplayServices> displays_;
    QMenu* menu_;
    std::optional<Placement> placement_;
    double placedScale_ = 1;  // the scale of the placement
    SubscriptionToken screenChanges_;
};

} // namespace qb
