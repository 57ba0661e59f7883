#pragma once
// Where the desktop has no system tray, the program's status item stands on the screen
// itself: a small grid button that floats over every window at the top right of the
// primary display's work area, takes no focus, and opens the program's menu. It moves with
// the work area when the screens change.
#include "Platform/DisplayServices.h"
#include "Platform/Subscription.h"

#include <QToolButton>

#include <memory>

class QMenu;

namespace qb {

class StatusGridButton : public QToolButton {
public:
    static constexpr int kSize = 28;
    static constexpr int kMargin = 4;

    StatusGridButton(std::shared_ptr<DisplayServices> displays, QMenu* menu);

    // The button's frame in screen coordinates: inside the top-right corner of the primary
    // display's visible frame; none without a display.
    static std::optional<Rect> frameIn(const std::vector<ScreenInfo>& screens);
    // Moves the button to where the screens put it now.
    void place();
    // Opens the menu under the button, its right edge at the button's.
    void openMenu();

private:
    std::shared_ptr<DisplayServices> displays_;
    QMenu* menu_;
    SubscriptionToken screenChanges_;
};

} // namespace qb
