#include "Quorbelle/UI/StatusGridButton.h"

#include "Quorbelle/UI/MenuBarExtra.h"
#include "Quorbelle/UI/Menus/QtMenus.h"
#include "Quorbelle/UI/PanelWindows.h"
#include "Quorbelle/UI/X11WindowState.h"

#include <QGuiApplication>
#include <QMenu>
#include <QScreen>

#include <xcb/xcb.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace qb {

StatusGridButton::StatusGridButton(std::shared_ptr<DisplayServices> displays, QMenu* menu)
    : displays_(std::move(displays)), menu_(menu) {
    // A dock the window manager manages: only then does it heed the strip the button reserves.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_X11NetWmWindowTypeDock, true);
    setAttribute(Qt::WA_ShowWithoutActivating, true);
    setFocusPolicy(Qt::NoFocus);
    setIcon(MenuBarExtra::gridIcon());
    setIconSize(QSize(kSize - 10, kSize - 10));
    setAutoRaise(false);
    setToolTip(QStringLiteral("Quorbelle"));
    setAccessibleName(QStringLiteral("Quorbelle"));
    connect(this, &QToolButton::clicked, this, [this] { openMenu(); });
    if (displays_) screenChanges_ = displays_->observeScreenParameters([this] { place(); });
    // The desktop's scale may change while the program runs (a new Xft.dpi, another primary
    // screen): the button keeps the size of the program's other windows.
    auto follow = [this](QScreen* screen) {
        if (screen) connect(screen, &QScreen::logicalDotsPerInchChanged, this, [this] { place(); });
    };
    for (QScreen* screen : QGuiApplication::screens()) follow(screen);
    connect(qGuiApp, &QGuiApplication::screenAdded, this, follow);
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, [this] { place(); });
    place();
}

std::optional<StatusGridButton::Placement> StatusGridButton::placementIn(const std::vector<ScreenInfo>& screens,
                                                                         std::optional<double> reservedTop,
                                                                         std::optional<Placement> previous,
                                                                         double scale) {
    if (screens.empty()) return std::nullopt;
    const double size = kSize * scale, margin = kMargin * scale;
    const Rect frame = screens.front().frame, visible = screens.front().visibleFrame;
    double othersTop = frame.maxY() - visible.maxY();
    // Struts do not add up: the deepest one sets the work area. One that reaches exactly as
    // far as the button's own is the button's, and the others lie where they lay before.
    if (reservedTop && previous && std::abs(othersTop - *reservedTop) <= 0.5) othersTop = previous->othersTop;
    const double top = frame.maxY() - othersTop;
    return Placement{Rect(visible.maxX() - size - margin, top - size - margin, size, size), othersTop};
}

void StatusGridButton::place() {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!displays_ || !screen) return;
    // The X screen counts device pixels; the button is as large as Qt draws the program's
    // other windows' points on the primary screen.
    const double scale = screen->devicePixelRatio();
    std::optional<double> reservedTop;
    if (placement_) reservedTop = placement_->othersTop + kReserve * placedScale_;
    auto placement = placementIn(displays_->screens(), reservedTop, placement_, scale);
    if (!placement) return;
    // The placement is in the X screen's device pixels, the button's geometry in Qt's logical ones.
    setGeometry(logicalRect(desktopRect(placement->frame, devicePrimaryRect())));
    setIconSize(QSize(kSize - 10, kSize - 10));
    raise();
    if (placement != placement_ || scale != placedScale_) {
        placement_ = placement;
        placedScale_ = scale;
        reserve(*placement);
    }
}

void StatusGridButton::reserve(const Placement& placement) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection()) return;
    xcb_connection_t* c = x11->connection();
    auto atom = [c](const char* name) {
        auto* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(r);
        return a;
    };
    const xcb_window_t window = xcb_window_t(winId());
    // The strip from the top of the screen down to below the button, over the button's width
    // only: root pixels, as the window manager reads them.
    const QRect primary = devicePrimaryRect();
    const QRect button = desktopRect(placement.frame, primary);
    const uint32_t top = uint32_t(std::lround(primary.y() + placement.othersTop + kReserve * placedScale_));
    const uint32_t from = uint32_t(button.x()), to = uint32_t(button.right());
    const uint32_t partial[12] = {0, 0, top, 0, 0, 0, 0, 0, from, to, 0, 0};
    const uint32_t strut[4] = {0, 0, top, 0};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_STRUT_PARTIAL"), XCB_ATOM_CARDINAL, 32, 12, partial);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_STRUT"), XCB_ATOM_CARDINAL, 32, 4, strut);
    xcb_flush(c);
}

void StatusGridButton::showEvent(QShowEvent* event) {
    // Its strip is reserved on every desktop, so it stands on every one, out of the taskbar.
    keepOutOfTaskbar(*this, /*everyDesktop=*/true);
    QToolButton::showEvent(event);
}

void StatusGridButton::openMenu() {
    if (!menu_) return;
    popUpFrom(menu_, QRect(mapToGlobal(QPoint(0, 0)), size()));
}

} // namespace qb
