#include "Quorbelle/UI/QtAppWindows.h"

#include "Quorbelle/UI/Editor/GridEditorWidget.h"
#include "Quorbelle/UI/Settings/SettingsWindowWidget.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace qb {

class QtAppWindow::Frame : public QWidget {
public:
    explicit Frame(QtAppWindow& owner) : QWidget(nullptr, Qt::Window), owner_(owner) {}

protected:
    void closeEvent(QCloseEvent* event) override {
        if (isVisible()) owner_.willClose();
        event->accept();  // hidden, not destroyed
    }
    void moveEvent(QMoveEvent* event) override {
        QWidget::moveEvent(event);
        owner_.frameChanged();
    }
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        owner_.frameChanged();
    }

private:
    QtAppWindow& owner_;
};

QtAppWindow::QtAppWindow(QWidget* content, Size contentSize, WindowTraits traits,
                         std::shared_ptr<UserDefaults> defaults, Locator locator)
    : frame_(new Frame(*this)), defaults_(std::move(defaults)), locator_(std::move(locator)) {
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint;
    if (traits.titled) flags |= Qt::WindowTitleHint;
    if (traits.closable) flags |= Qt::WindowCloseButtonHint;
    if (traits.miniaturizable) flags |= Qt::WindowMinimizeButtonHint;
    if (traits.resizable) flags |= Qt::WindowMaximizeButtonHint;
    frame_->setWindowFlags(flags);
    auto* layout = new QVBoxLayout(frame_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    content->setParent(frame_);
    layout->addWidget(content);
    const QSize size(int(std::lround(contentSize.width)), int(std::lround(contentSize.height)));
    frame_->resize(size);
    if (!traits.resizable) frame_->setFixedSize(size);
}

QWidget* QtAppWindow::widget() const { return frame_; }

QtAppWindow::~QtAppWindow() {
    closeHandler_ = nullptr;
    delete frame_;
}

void QtAppWindow::setTitle(const std::string& title) { frame_->setWindowTitle(QString::fromStdString(title)); }
std::string QtAppWindow::title() const { return frame_->windowTitle().toStdString(); }

void QtAppWindow::setLevel(int level) { frame_->setWindowFlag(Qt::WindowStaysOnTopHint, level > 0); }

void QtAppWindow::setFrameAutosaveName(const std::string& name) {
    autosaveName_ = name;
    if (!defaults_) return;
    if (auto text = defaults_->string(name))
        if (auto kept = parseFrameAutosaveText(*text))
            frame_->setGeometry(int(kept->minX()), int(kept->minY()), int(kept->width()), int(kept->height()));
}

void QtAppWindow::frameChanged() {
    // Only a frame the user can see is kept: building and placing a hidden window is not.
    if (autosaveName_.empty() || !defaults_ || !frame_->isVisible()) return;
    const QRect g = frame_->geometry();
    defaults_->set(autosaveName_, DefaultsValue(frameAutosaveText(Rect(g.x(), g.y(), g.width(), g.height()))));
}

void QtAppWindow::center() {
    QScreen* screen = frame_->screen() ? frame_->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    // Moving places the outer frame, title bar included: centre that.
    QRect g = frame_->frameGeometry();
    g.moveCenter(screen->availableGeometry().center());
    frame_->move(g.topLeft());
}

Size QtAppWindow::frameSize() const { return {double(frame_->width()), double(frame_->height())}; }

void QtAppWindow::setFrameOrigin(Point origin) {
    const Size size = frameSize();
    // The window's centre, in the simulated desktop's screen coordinates.
    const Point centre{origin.x + size.width / 2, origin.y + size.height / 2};
    std::optional<QPoint> at = locator_ ? locator_(centre) : std::nullopt;
    if (!at) {
        center();
        return;
    }
    QRect g = frame_->frameGeometry();
    g.moveCenter(*at);
    // The picture of a display is smaller than the window: keep the window on its screen.
    if (QScreen* screen = QGuiApplication::screenAt(*at)) {
        const QRect area = screen->availableGeometry();
        g.moveLeft(std::max(area.left(), std::min(g.left(), area.right() + 1 - g.width())));
        g.moveTop(std::max(area.top(), std::min(g.top(), area.bottom() + 1 - g.height())));
    }
    frame_->move(g.topLeft());
}

void QtAppWindow::activateAndOrderFront() {
    frame_->show();
    frame_->raise();
    frame_->activateWindow();
}

void QtAppWindow::close() {
    if (frame_->isVisible()) frame_->close();
}

bool QtAppWindow::isVisible() const { return frame_->isVisible(); }

void QtAppWindow::setCloseHandler(std::function<void()> handler) { closeHandler_ = std::move(handler); }

void QtAppWindow::willClose() {
    if (auto handler = closeHandler_) handler();
}

// ---- Factory --------------------------------------------------------------------------

QtAppWindows::QtAppWindows(std::shared_ptr<UserDefaults> defaults) : defaults_(std::move(defaults)) {}

std::shared_ptr<AppWindow> QtAppWindows::makeSettingsWindow(Size contentSize, WindowTraits traits, SettingsView& root) {
    return std::make_shared<QtAppWindow>(new SettingsWindowWidget(root), contentSize, traits, defaults_, locator_);
}

std::shared_ptr<AppWindow> QtAppWindows::makeGridEditorWindow(Size contentSize, WindowTraits traits,
                                                              GridEditorView& root) {
    return std::make_shared<QtAppWindow>(new GridEditorWidget(root), contentSize, traits, defaults_, locator_);
}

} // namespace qb
