#include "Quorbelle/UI/SimDesktopView.h"

#include "Quorbelle/UI/LocalKeyRouter.h"
#include "Quorbelle/UI/MenuBarExtra.h"
#include "Quorbelle/UI/Menus/QtMenus.h"
#include "Quorbelle/UI/PanelLayer.h"
#include "Quorbelle/UI/QtGeometry.h"
#include "Quorbelle/UI/QtKeys.h"
#include "Quorbelle/UI/SimSystemMenu.h"
#include "Quorbelle/UI/SimDeskControls.h"
#include "Quorbelle/UI/SimulatedDesktop.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QThread>

#include <algorithm>
#include <array>
#include <cmath>

namespace qb {

namespace {

// The mark of the focused window; no other part of the picture uses this colour, so the
// focused window can be found in a rendering by its pixels.
const QColor kFocusColour(255, 140, 0);

const QColor kDesk(38, 41, 47);
const QColor kBezel(20, 22, 26);
const QColor kWallpaperTop(92, 124, 170);
const QColor kWallpaperBottom(58, 84, 128);
const QColor kWindowBody(250, 250, 251);
const QColor kWindowEdge(124, 130, 141);
const QColor kText(29, 29, 31);
const QColor kSecondaryText(96, 96, 102);
const QColor kMenuBar(236, 236, 240, 240);
const QColor kMenuBarEdge(190, 190, 196);

// Title-bar tints, one per application.
const std::array<QColor, 6> kTints = {
    QColor(214, 228, 247), QColor(221, 240, 214), QColor(246, 226, 206),
    QColor(234, 222, 246), QColor(246, 214, 222), QColor(214, 240, 238),
};

QFont uiFont(double pixelSize, bool bold) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(std::max(1, int(std::lround(pixelSize))));
    font.setBold(bold);
    return font;
}

// Draws one line of plain text, shortened with an ellipsis to fit the rectangle.
void drawLine(QPainter& p, const QRectF& r, const std::string& text, Qt::Alignment align) {
    if (r.width() < 8 || text.empty()) return;
    QFontMetricsF metrics(p.font());
    if (metrics.height() > r.height() + 2) return;
    QString line = metrics.elidedText(QString::fromStdString(text), Qt::ElideRight, r.width());
    p.drawText(r, int(align | Qt::AlignVCenter) | Qt::TextSingleLine, line);
}

void paintDisplay(QPainter& p, const SimDesktopScene::Display& d) {
    QRectF r = toQt(d.frame);
    QLinearGradient wallpaper(r.topLeft(), r.bottomLeft());
    wallpaper.setColorAt(0, kWallpaperTop);
    wallpaper.setColorAt(1, kWallpaperBottom);
    p.fillRect(r, wallpaper);
    p.setPen(QPen(kBezel, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r.adjusted(-1, -1, 1, 1));
}

// The display's name and the desktop it shows, on the line the scene keeps for them (under
// the display, clear of the panels drawn on it).
void paintDisplayLabel(QPainter& p, const SimDesktopScene::Display& d) {
    const QRectF line = toQt(d.label);
    p.setFont(uiFont(11, false));
    p.setPen(QColor(255, 255, 255, 190));
    drawLine(p, line.adjusted(8, 0, -8, 0), d.desktop ? d.name + " · " + *d.desktop : d.name, Qt::AlignHCenter);
}

void paintWindow(QPainter& p, const SimDesktopScene::Window& w) {
    QRectF r = toQt(w.frame);
    if (r.isEmpty()) return;
    QRectF bar = toQt(w.titleBar);
    p.fillRect(r.adjusted(1, 2, 2, 3), QColor(0, 0, 0, 70));  // shadow
    p.fillRect(r, kWindowBody);
    p.fillRect(bar, kTints[size_t(std::abs(w.pid)) % kTints.size()]);
    p.fillRect(QRectF(bar.left(), bar.bottom() - 1, bar.width(), 1), QColor(0, 0, 0, 30));

    // Close, minimize and zoom lights: coloured on the focused window, grey elsewhere.
    const double light = std::max(4.0, std::round(bar.height() * 0.42));
    double lightsEnd = bar.left() + 4;
    if (r.width() > 5 * light + 24) {
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(Qt::NoPen);
        const std::array<QColor, 3> lit = {QColor(255, 95, 87), QColor(254, 188, 46), QColor(40, 200, 64)};
        for (int i = 0; i < 3; ++i) {
            p.setBrush(w.focused ? lit[size_t(i)] : QColor(200, 200, 204));
            QRectF circle(bar.left() + 7 + i * (light + 4), bar.center().y() - light / 2, light, light);
            p.drawEllipse(circle);
            lightsEnd = circle.right();
        }
        p.setRenderHint(QPainter::Antialiasing, false);
    }
    const double margin = lightsEnd - bar.left() + 4;
    const double textSize = std::clamp(bar.height() - 6, 10.0, 13.0);
    p.setPen(kText);
    p.setFont(uiFont(textSize, true));
    drawLine(p, QRectF(bar.left() + margin, bar.top(), bar.width() - 2 * margin, bar.height()), w.caption,
             Qt::AlignHCenter);
    QRectF body(r.left() + 6, bar.bottom(), r.width() - 12, r.bottom() - bar.bottom());
    p.setPen(kSecondaryText);
    p.setFont(uiFont(textSize, false));
    drawLine(p, body, w.subtitle, Qt::AlignHCenter);

    // The edge, inside the frame: the focused window's is wide and in the focus colour.
    p.setBrush(Qt::NoBrush);
    if (w.focused) {
        p.setPen(QPen(kFocusColour, 3, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        p.drawRect(r.adjusted(1.5, 1.5, -1.5, -1.5));
    } else {
        p.setPen(QPen(kWindowEdge, 1));
        p.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
    }
}

void paintMenuBar(QPainter& p, const SimDesktopScene::MenuBar& bar, bool menuOpen) {
    QRectF r = toQt(bar.frame);
    p.fillRect(r, kMenuBar);
    p.fillRect(QRectF(r.left(), r.bottom() - 1, r.width(), 1), kMenuBarEdge);
    const double textSize = std::clamp(r.height() * 0.55, 10.0, 13.0);
    p.setPen(kText);
    p.setFont(uiFont(textSize, true));
    drawLine(p, QRectF(r.left() + 12, r.top(), r.width() / 2, r.height()), bar.appName, Qt::AlignLeft);
    if (menuOpen) {
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 45));
        p.drawRoundedRect(toQt(bar.item).adjusted(0, 2, 0, -2), 4, 4);
        p.setRenderHint(QPainter::Antialiasing, false);
    }
    MenuBarExtra::gridIcon().paint(&p, toQt(bar.icon).toAlignedRect());
}

// The simulated system's item: a small switch, on (green) while the program has access.
void paintSystemItem(QPainter& p, const SimDesktopScene::MenuBar& bar, bool accessAllowed) {
    const QRectF item = toQt(bar.system);
    const double h = std::clamp(item.height() * 0.5, 8.0, 12.0), w = h * 1.8;
    const QRectF track(item.center().x() - w / 2, item.center().y() - h / 2, w, h);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(accessAllowed ? QColor(52, 199, 89) : QColor(160, 160, 166));
    p.drawRoundedRect(track, h / 2, h / 2);
    p.setBrush(Qt::white);
    const double knob = h - 2;
    p.drawEllipse(QRectF(accessAllowed ? track.right() - 1 - knob : track.left() + 1, track.top() + 1, knob, knob));
    p.setRenderHint(QPainter::Antialiasing, false);
}

// The desk's own menu: the simulated hardware, monitors to unplug or plug in.
void openDeskMenu(const std::shared_ptr<SimulatedDesktopParts>& desktop, QWidget* parent, const QPoint& at) {
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("deskMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (auto& item : deskMenuItems(desktop)) {
        QAction* action = menu->addAction(QString::fromStdString(item.title));
        QObject::connect(action, &QAction::triggered, menu, [run = std::move(item.action)] { run(); });
    }
    if (menu->isEmpty()) menu->addAction(QStringLiteral("No monitor to connect"))->setEnabled(false);
    menu->popup(at);
}

} // namespace

SimDesktopView::SimDesktopView(std::shared_ptr<SimulatedDesktopParts> desktop, QMenu* menu, QWidget* parent)
    : QWidget(parent), desktop_(std::move(desktop)), menu_(menu) {
    setWindowTitle(QStringLiteral("Simulated Desktop"));
    setFocusPolicy(Qt::StrongFocus);
    // Keys typed here are the desktop's: hot keys first, then the key panel, then the
    // program's local monitors (see keyPressEvent), never a second time through Qt's filter.
    setProperty(kRoutesOwnKeys, true);
    setMouseTracking(true);  // the desktop's pointer follows the mouse
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(320, 160);
    resize(1280, 560);
    if (menu_) connect(menu_, &QMenu::aboutToHide, this, [this] { update(); });
    systemMenu_ = new SimSystemMenu(desktop_->systemSettings, this);
    connect(systemMenu_, &QMenu::aboutToHide, this, [this] { update(); });
    // A settings page the program opens shows up here, on the simulated desktop.
    QPointer<SimDesktopView> self(this);
    desktop_->systemSettings->setOnOpen([self](const std::string&) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), [self] {
            if (self && self->isVisible()) self->openSystemMenu();
        }, Qt::QueuedConnection);
    });
    // Repaints on the desktop's reports of changes, from whichever thread made them.
    auto changed = [self] {
        auto* app = QCoreApplication::instance();
        if (!app) return;
        if (QThread::currentThread() == app->thread()) {
            if (self) self->desktopChanged();
            return;
        }
        QMetaObject::invokeMethod(app, [self] { if (self) self->desktopChanged(); }, Qt::QueuedConnection);
    };
    observers_.push_back(desktop_->accessibility->observeChanges(changed));
    observers_.push_back(desktop_->displays->observeScreenParameters(changed));
    observers_.push_back(desktop_->spaces->observeChanges(changed));
    observers_.push_back(desktop_->workspace->observeDidActivateApplication([changed](const RunningApplication&) { changed(); }));
    observers_.push_back(desktop_->workspace->observeDidLaunchApplication([changed](const RunningApplication&) { changed(); }));
}

QSize SimDesktopView::openingSize(QSize available) {
    // The whole of the screen's free area but for the window's frame and title: the
    // displays are drawn as large as the screen allows.
    return QSize(std::max(320, available.width() - kFrameAllowance.width()),
                 std::max(160, available.height() - kFrameAllowance.height()));
}

SimDesktopView::~SimDesktopView() {
    desktop_->systemSettings->setOnOpen(nullptr);
    if (panels_) {
        desktop_->hasKeyPanel = nullptr;
        desktop_->keyPanelTakes = nullptr;
    }
}

SimDesktopScene SimDesktopView::scene() const {
    return SimDesktopScene(SimDesktopState::read(*desktop_), Size{double(width()), double(height())}, panelScale_);
}

void SimDesktopView::desktopChanged() {
    if (followsWrites_) repaintIfChanged();
    else update();
}

void SimDesktopView::repaintIfChanged() {
    if (isVisible() && SimDesktopState::read(*desktop_) != painted_) repaint();
}

void SimDesktopView::followWindowWrites() { followsWrites_ = true; }

void SimDesktopView::drawPanelsLegibly(bool legibly) {
    panelScale_ = legibly ? SimDesktopScene::kLegiblePanelScale : 0;
    update();
}

void SimDesktopView::showPanels(std::shared_ptr<QtPanelHost> host) {
    panels_ = host ? std::make_unique<PanelLayer>(std::move(host), this) : nullptr;
    if (panels_) {
        auto* layer = panels_.get();
        desktop_->hasKeyPanel = [layer] { return layer->hasKeyPanel(); };
        desktop_->keyPanelTakes = [layer](uint32_t code, uint64_t flags) { return layer->keyPress(uint16_t(code), flags); };
        auto workspace = desktop_->workspace;
        QPointer<SimDesktopView> self(this);
        activations_ = workspace->observeDidActivateApplication([self, workspace](const RunningApplication& app) {
            if (self && self->panels_ && app.pid != workspace->currentProcessIdentifier()) self->panels_->resignKey();
        });
    } else {
        activations_.reset();
        desktop_->hasKeyPanel = nullptr;
        desktop_->keyPanelTakes = nullptr;
    }
    update();
}

std::optional<QPoint> SimDesktopView::globalPosition(Point screen) const {
    if (!isVisible()) return std::nullopt;
    const SimDesktopScene now = scene();
    if (now.displays().empty()) return std::nullopt;
    const Rect at = now.fromScreen(Rect(screen.x, screen.y, 0, 0));
    return mapToGlobal(QPoint(int(std::lround(at.minX())), int(std::lround(at.minY()))));
}

void SimDesktopView::openMenu() {
    if (!menu_) return;
    auto bar = scene().menuBar();
    if (!bar) return;
    const QRect item = toQt(bar->item).toAlignedRect();
    popUpFrom(menu_, QRect(mapToGlobal(item.topLeft()), item.size()));
    update();
}

bool SimDesktopView::isMenuOpen() const { return menu_ && menu_->isVisible(); }

void SimDesktopView::openSystemMenu() {
    auto bar = scene().menuBar();
    if (!bar) return;
    systemMenu_->popup(mapToGlobal(QPoint(int(bar->system.x()), int(bar->system.maxY()))));
    update();
}

void SimDesktopView::paintEvent(QPaintEvent*) {
    painted_ = SimDesktopState::read(*desktop_);
    SimDesktopScene scene(painted_, Size{double(width()), double(height())}, panelScale_);
    QPainter p(this);
    p.fillRect(rect(), kDesk);
    for (const auto& d : scene.displays()) paintDisplay(p, d);
    // Under the windows where a label lies inside its display, as the wallpaper's.
    for (const auto& d : scene.displays()) paintDisplayLabel(p, d);
    const auto& windows = scene.windows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) paintWindow(p, *it);
    if (panels_) panels_->paint(p, scene, /*overMenuBar=*/false);
    // The menu bar stays in front of every window, as the platform's does.
    if (scene.menuBar()) {
        paintMenuBar(p, *scene.menuBar(), isMenuOpen());
        paintSystemItem(p, *scene.menuBar(), desktop_->systemSettings->accessAllowed());
    }
    if (panels_) panels_->paint(p, scene, /*overMenuBar=*/true);
}

void SimDesktopView::keyPressEvent(QKeyEvent* event) {
    // A held key is one press: the desktop's hot keys do not repeat.
    if (event->isAutoRepeat()) {
        event->accept();
        return;
    }
    if (auto change = qtkeys::modifierChange(*event, /*pressed=*/true)) {
        event->accept();
        desktop_->changeFlags(change->keyCode, change->modifierFlags);
        return;
    }
    auto key = qtkeys::keyEvent(*event);
    if (!key) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    desktop_->typeKey(key->keyCode, key->modifierFlags);
}

void SimDesktopView::keyReleaseEvent(QKeyEvent* event) {
    if (event->isAutoRepeat()) return;
    if (auto change = qtkeys::modifierChange(*event, /*pressed=*/false)) {
        event->accept();
        desktop_->changeFlags(change->keyCode, change->modifierFlags);
        return;
    }
    QWidget::keyReleaseEvent(event);
}

Point SimDesktopView::globalPoint(const SimDesktopScene& scene, Point viewPoint) const {
    return accessibilityFrame(desktop_->displays->displays(), Rect(scene.toScreen(viewPoint), Size{0, 0})).origin;
}

void SimDesktopView::mousePressEvent(QMouseEvent* event) {
    const QPointF at = event->position();
    const SimDesktopScene now = scene();
    const Point point{at.x(), at.y()};
    event->accept();
    if (now.scale() > 0) desktop_->pointer->setLocation(now.toScreen(point));
    if (panels_ && panels_->mousePress(now, point)) return;
    if (now.isOnMenuItem(point)) {
        if (event->button() == Qt::LeftButton) openMenu();
        return;
    }
    if (now.isOnSystemItem(point)) {
        if (event->button() == Qt::LeftButton) openSystemMenu();
        return;
    }
    auto window = now.windowAt(point);
    if (!window && event->button() == Qt::RightButton) {
        openDeskMenu(desktop_, this, event->globalPosition().toPoint());
        return;
    }
    if (window) desktop_->focusWindow(window->pid, window->id);
    // The window server takes the press: a title bar grabs its window, an edge resizes it.
    if (event->button() == Qt::LeftButton && now.scale() > 0)
        desktop_->input->leftMouseDown(globalPoint(now, point), qtkeys::modifierFlags(int(event->modifiers())));
}

void SimDesktopView::mouseMoveEvent(QMouseEvent* event) {
    const QPointF at = event->position();
    const SimDesktopScene now = scene();
    if (now.scale() > 0) desktop_->pointer->setLocation(now.toScreen({at.x(), at.y()}));
    if (panels_) panels_->mouseMove(now, {at.x(), at.y()});
    if (desktop_->input->isLeftButtonDown() && now.scale() > 0) {
        desktop_->input->leftMouseDragged(globalPoint(now, {at.x(), at.y()}),
                                          qtkeys::modifierFlags(int(event->modifiers())));
        update();
    }
    event->accept();
}

void SimDesktopView::mouseReleaseEvent(QMouseEvent* event) {
    const QPointF at = event->position();
    const SimDesktopScene now = scene();
    if (panels_) panels_->mouseRelease(now, {at.x(), at.y()});
    if (event->button() == Qt::LeftButton && desktop_->input->isLeftButtonDown() && now.scale() > 0) {
        desktop_->input->leftMouseUp(globalPoint(now, {at.x(), at.y()}), qtkeys::modifierFlags(int(event->modifiers())));
        update();
    }
    event->accept();
}

void SimDesktopView::closeEvent(QCloseEvent* event) {
    emit closed();
    QWidget::closeEvent(event);
}

bool SimDesktopView::focusNextPrevChild(bool) { return false; }

} // namespace qb
