#include "Platform/Qt/QtAppWindows.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <sstream>

namespace qb {

// The window's own events its owner hears of: closing (by any means) and frame changes.
class QtAppWindow::Events : public QObject {
public:
    Events(QtAppWindow& window, QObject* parent) : QObject(parent), window_(window) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Close: window_.closing(); break;
        case QEvent::Move:
        case QEvent::Resize: window_.frameChanged(); break;
        case QEvent::Show:
        case QEvent::Hide: window_.shownOrHidden(); break;
        default: break;
        }
        return false;
    }

private:
    QtAppWindow& window_;
};

QSize screenRoom(const QWidget* window) {
    QScreen* screen = window && window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) return QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    QSize room = screen->availableGeometry().size();
    if (window && window->isWindow() && window->testAttribute(Qt::WA_WState_Created))
        room -= window->frameGeometry().size() - window->size();
    return room.expandedTo(QSize(1, 1));
}

QtAppWindow::QtAppWindow(const AppWindowSpec& spec, std::shared_ptr<AppWindowContent> content, QWidget* body,
                         std::shared_ptr<UserDefaults> defaults, Locator locator)
    : content_(std::move(content)), defaults_(std::move(defaults)), locator_(std::move(locator)), level_(spec.level) {
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (spec.closable) flags |= Qt::WindowCloseButtonHint;
    if (spec.miniaturizable) flags |= Qt::WindowMinimizeButtonHint;
    if (spec.resizable) flags |= Qt::WindowMaximizeButtonHint;
    if (spec.level > 0) flags |= Qt::WindowStaysOnTopHint;
    widget_ = new QWidget(nullptr, flags);
    widget_->setWindowTitle(QString::fromStdString(spec.title));
    auto* layout = new QVBoxLayout(widget_);
    layout->setContentsMargins(0, 0, 0, 0);
    const QSize room = screenRoom();
    if (body) {
        // Content that needs more than the screen holds scrolls, so none of it is out of reach.
        const QSize needs = body->minimumSize().expandedTo(body->minimumSizeHint());
        if (needs.width() > room.width() || needs.height() > room.height()) {
            auto* scroll = new QScrollArea(widget_);
            scroll->setFrameShape(QFrame::NoFrame);
            scroll->setWidgetResizable(true);
            scroll->setWidget(body);
            layout->addWidget(scroll);
        } else {
            layout->addWidget(body);
        }
    }
    const QSize size =
        QSize(int(std::lround(spec.contentSize.width)), int(std::lround(spec.contentSize.height))).boundedTo(room);
    if (spec.resizable) widget_->resize(size);
    else widget_->setFixedSize(size);
    widget_->installEventFilter(new Events(*this, widget_));
}

QtAppWindow::~QtAppWindow() {
    closeHandler_ = nullptr;
    const auto observer = std::move(frameObserver_);
    frameObserver_ = nullptr;
    const bool shown = widget_ && widget_->isVisible();
    // Owners replace a window from outside its own events (timers, other windows), so the
    // widget can go at once.
    delete widget_.data();
    // A window that goes while it shows no longer stands where it stood.
    if (shown && observer) observer();
}

void QtAppWindow::center() {
    if (!widget_) return;
    QScreen* screen = widget_->screen() ? widget_->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    const QSize size = widget_->frameGeometry().size();
    widget_->move(area.center() - QPoint(size.width() / 2, size.height() / 2));
}

QMargins QtAppWindow::frameMargins() const {
    if (!widget_) return {};
    const QRect outer = widget_->frameGeometry(), inner = widget_->geometry();
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                    outer.bottom() - inner.bottom());
}

void QtAppWindow::fitScreen() {
    QScreen* screen = widget_->screen() ? widget_->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    fittedMargins_ = frameMargins();
    const QRect area = screen->availableGeometry();
    const QSize room = screenRoom(widget_);
    // The content's own minimum gives way too, once the frame around it is known.
    for (QWidget* child : widget_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child->minimumWidth() > room.width() || child->minimumHeight() > room.height())
            child->setMinimumSize(child->minimumSize().boundedTo(room));
    if (widget_->layout()) widget_->layout()->activate();
    if (widget_->width() > room.width() || widget_->height() > room.height()) {
        const QSize size = widget_->size().boundedTo(room);
        if (widget_->minimumSize() == widget_->maximumSize()) widget_->setFixedSize(size);
        else widget_->resize(size);
    }
    QRect g = widget_->frameGeometry();
    if (area.contains(g)) return;
    g.moveLeft(std::max(area.left(), std::min(g.left(), area.right() + 1 - g.width())));
    g.moveTop(std::max(area.top(), std::min(g.top(), area.bottom() + 1 - g.height())));
    widget_->move(g.topLeft());
}

void QtAppWindow::makeKeyAndOrderFront() {
    if (!widget_) return;
    fitScreen();
    // A minimised window still counts as shown: only leaving the state brings it back (on
    // X11 the window is mapped again out of its iconic state).
    if (widget_->windowState() & Qt::WindowMinimized)
        widget_->setWindowState((widget_->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    widget_->show();
    // Now with the frame the window manager gave it, where it gave one at once.
    fitScreen();
    widget_->raise();
    // Under a window manager this is a _NET_ACTIVE_WINDOW request.
    widget_->activateWindow();
}

void QtAppWindow::close() {
    if (widget_ && widget_->isVisible()) widget_->close();  // without delete-on-close it only hides
}

bool QtAppWindow::isVisible() const { return widget_ && widget_->isVisible(); }

Point QtAppWindow::position() const {
    if (!widget_) return {};
    return Point{double(widget_->x()), double(widget_->y())};
}

Size QtAppWindow::frameSize() const {
    if (!widget_) return {};
    return Size{double(widget_->width()), double(widget_->height())};
}

void QtAppWindow::setFrameOrigin(Point origin) {
    if (!widget_) return;
    const Size size = frameSize();
    // The window's centre, in the displays' screen coordinates.
    std::optional<QPoint> at = locator_ ? locator_(Point{origin.x + size.width / 2, origin.y + size.height / 2})
                                        : std::nullopt;
    if (!at) {
        center();
        return;
    }
    // Moving places the outer frame, title bar included: centre that, and keep the window
    // on its screen where the picture of a display is smaller than the window.
    QRect g = widget_->frameGeometry();
    g.moveCenter(*at);
    if (QScreen* screen = QGuiApplication::screenAt(*at)) {
        const QRect area = screen->availableGeometry();
        g.moveLeft(std::max(area.left(), std::min(g.left(), area.right() + 1 - g.width())));
        g.moveTop(std::max(area.top(), std::min(g.top(), area.bottom() + 1 - g.height())));
    }
    widget_->move(g.topLeft());
}

void QtAppWindow::setFrameAutosaveName(const std::string& name) {
    autosaveName_ = name;
    if (!defaults_ || !widget_) return;
    if (auto text = defaults_->string(name))
        if (auto kept = parseFrameAutosaveText(*text))
            widget_->setGeometry(int(kept->minX()), int(kept->minY()), int(kept->width()), int(kept->height()));
}

void QtAppWindow::setCloseHandler(std::function<void()> handler) { closeHandler_ = std::move(handler); }

void QtAppWindow::shownOrHidden() {
    if (auto observer = frameObserver_) observer();
}

void QtAppWindow::frameChanged() {
    // The window manager framed the window after it showed (or framed it anew): the window
    // fits its screen with that frame too, its title bar and bottom edge on the screen.
    if (widget_ && widget_->isVisible() && frameMargins() != fittedMargins_) fitScreen();
    if (auto observer = frameObserver_) observer();
    // Only a frame the user can see is kept: building and placing a hidden window is not.
    if (autosaveName_.empty() || !defaults_ || !widget_ || !widget_->isVisible()) return;
    const QRect g = widget_->geometry();
    defaults_->set(autosaveName_, DefaultsValue(frameAutosaveText(Rect(g.x(), g.y(), g.width(), g.height()))));
}

void QtAppWindow::closing() {
    if (!widget_ || !widget_->isVisible()) return;
    if (auto handler = closeHandler_) handler();
}

std::shared_ptr<AppWindow> QtAppWindowHost::makeWindow(const AppWindowSpec& spec,
                                                       std::shared_ptr<AppWindowContent> content) {
    QWidget* body = nullptr;
    if (content) {
        auto it = builders_.find(std::type_index(typeid(*content)));
        if (it != builders_.end()) body = it->second(content);
    }
    auto window = std::make_shared<QtAppWindow>(spec, std::move(content), body, defaults_, locator_);
    if (spec.level > 0) {
        raised_.erase(std::remove_if(raised_.begin(), raised_.end(), [](const auto& w) { return w.expired(); }),
                      raised_.end());
        raised_.push_back(window);
        window->setFrameObserver([weak = std::weak_ptr<std::function<void()>>(raisedChanged_)] {
            if (auto handler = weak.lock(); handler && *handler) (*handler)();
        });
    }
    return window;
}

std::vector<QtAppWindowHost::RaisedFrame> QtAppWindowHost::raisedFrames() const {
    std::vector<RaisedFrame> frames;
    for (const auto& weak : raised_)
        if (auto window = weak.lock())
            if (QWidget* w = window->widget(); w && w->isVisible())
                frames.push_back(RaisedFrame{window->level(), w->frameGeometry()});
    return frames;
}

std::string frameAutosaveText(const Rect& frame) {
    auto whole = [](double v) { return std::to_string(static_cast<long long>(std::llround(v))); };
    return whole(frame.minX()) + " " + whole(frame.minY()) + " " + whole(frame.width()) + " " + whole(frame.height());
}

std::optional<Rect> parseFrameAutosaveText(const std::string& text) {
    std::istringstream in(text);
    double v[4];
    // Outside input: each number must fit the coordinates a window system can take (signed
    // 16 bits on X) before it becomes a widget's integer geometry.
    constexpr double kLimit = 32767;
    for (double& x : v)
        if (!(in >> x) || !std::isfinite(x) || std::fabs(x) > kLimit) return std::nullopt;
    std::string rest;
    if (in >> rest) return std::nullopt;
    if (!(v[2] > 0) || !(v[3] > 0)) return std::nullopt;
    return Rect(v[0], v[1], v[2], v[3]);
}

} // namespace qb
