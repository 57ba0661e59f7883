#include "Platform/Qt/QtAppWindows.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

#include <cmath>

namespace qb {

QtAppWindow::QtAppWindow(const AppWindowSpec& spec, std::shared_ptr<AppWindowContent> content, QWidget* body)
    : content_(std::move(content)) {
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (spec.closable) flags |= Qt::WindowCloseButtonHint;
    if (spec.miniaturizable) flags |= Qt::WindowMinimizeButtonHint;
    if (spec.resizable) flags |= Qt::WindowMaximizeButtonHint;
    widget_ = new QWidget(nullptr, flags);
    widget_->setWindowTitle(QString::fromStdString(spec.title));
    auto* layout = new QVBoxLayout(widget_);
    layout->setContentsMargins(0, 0, 0, 0);
    if (body) layout->addWidget(body);
    const QSize size(int(std::lround(spec.contentSize.width)), int(std::lround(spec.contentSize.height)));
    if (spec.resizable) widget_->resize(size);
    else widget_->setFixedSize(size);
}

QtAppWindow::~QtAppWindow() {
    // Owners replace a window from outside its own events (timers, other windows), so the
    // widget can go at once.
    delete widget_.data();
}

void QtAppWindow::center() {
    if (!widget_) return;
    QScreen* screen = widget_->screen() ? widget_->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    const QSize size = widget_->frameGeometry().size();
    widget_->move(area.center() - QPoint(size.width() / 2, size.height() / 2));
}

void QtAppWindow::makeKeyAndOrderFront() {
    if (!widget_) return;
    widget_->show();
    widget_->raise();
    widget_->activateWindow();
}

void QtAppWindow::close() {
    if (widget_) widget_->close();  // a top-level widget without delete-on-close only hides
}

bool QtAppWindow::isVisible() const { return widget_ && widget_->isVisible(); }

Point QtAppWindow::position() const {
    if (!widget_) return {};
    return Point{double(widget_->x()), double(widget_->y())};
}

std::shared_ptr<AppWindow> QtAppWindowHost::makeWindow(const AppWindowSpec& spec,
                                                       std::shared_ptr<AppWindowContent> content) {
    QWidget* body = nullptr;
    if (content) {
        auto it = builders_.find(std::type_index(typeid(*content)));
        if (it != builders_.end()) body = it->second(content);
    }
    return std::make_shared<QtAppWindow>(spec, std::move(content), body);
}

} // namespace qb
