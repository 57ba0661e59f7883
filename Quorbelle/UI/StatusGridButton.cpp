#include "Quorbelle/UI/StatusGridButton.h"

#include "Quorbelle/UI/MenuBarExtra.h"
#include "Quorbelle/UI/Menus/QtMenus.h"
#include "Quorbelle/UI/PanelWindows.h"

#include <QGuiApplication>
#include <QMenu>
#include <QScreen>

namespace qb {

StatusGridButton::StatusGridButton(std::shared_ptr<DisplayServices> displays, QMenu* menu)
    : displays_(std::move(displays)), menu_(menu) {
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint |
                   Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating, true);
    setFocusPolicy(Qt::NoFocus);
    setIcon(MenuBarExtra::gridIcon());
    setIconSize(QSize(kSize - 10, kSize - 10));
    setAutoRaise(false);
    setToolTip(QStringLiteral("Quorbelle"));
    setAccessibleName(QStringLiteral("Quorbelle"));
    connect(this, &QToolButton::clicked, this, [this] { openMenu(); });
    if (displays_) screenChanges_ = displays_->observeScreenParameters([this] { place(); });
    place();
}

std::optional<Rect> StatusGridButton::frameIn(const std::vector<ScreenInfo>& screens) {
    if (screens.empty()) return std::nullopt;
    const Rect visible = screens.front().visibleFrame;
    return Rect(visible.maxX() - kSize - kMargin, visible.maxY() - kSize - kMargin, kSize, kSize);
}

void StatusGridButton::place() {
    auto frame = displays_ ? frameIn(displays_->screens()) : std::nullopt;
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!frame || !screen) return;
    setGeometry(desktopRect(*frame, screen->geometry()));
    raise();
}

void StatusGridButton::openMenu() {
    if (!menu_) return;
    popUpFrom(menu_, QRect(mapToGlobal(QPoint(0, 0)), size()));
}

} // namespace qb
