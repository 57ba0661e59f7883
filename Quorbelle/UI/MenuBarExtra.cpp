#include "Quorbelle/UI/MenuBarExtra.h"

#include "Quorbelle/UI/Menus/QtMenus.h"

#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QSystemTrayIcon>

namespace qb {

MenuBarExtra::MenuBarExtra(std::unique_ptr<QMenu> menu, QObject* parent) : QObject(parent), menu_(std::move(menu)) {
    if (QSystemTrayIcon::isSystemTrayAvailable()) makeTray();
}

void MenuBarExtra::makeTray() {
    tray_ = new QSystemTrayIcon(gridIcon(), this);
    tray_->setToolTip(QStringLiteral("Quorbelle"));
    tray_->setContextMenu(menu_.get());
    // A left click opens the same menu: the item is a pull-down menu, not a window.
    connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger && menu_ && tray_) popUpFrom(menu_.get(), tray_->geometry());
    });
    tray_->show();
}

void MenuBarExtra::setTrayShown(bool shown) {
    if (shown == (tray_ != nullptr)) return;
    if (shown) {
        makeTray();
        return;
    }
    tray_->setContextMenu(nullptr);
    delete tray_;
    tray_ = nullptr;
}

MenuBarExtra::~MenuBarExtra() {
    if (tray_) tray_->setContextMenu(nullptr);
}

QIcon MenuBarExtra::gridIcon() {
    QIcon icon;
    for (int size : {16, 22, 32, 44, 64}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(30, 30, 30));
        // Three columns and two rows of rounded cells, centred, with thin gaps.
        const double margin = size * 0.08, gap = size * 0.08;
        const double cellW = (size - 2 * margin - 2 * gap) / 3.0;
        const double cellH = cellW * 0.9;
        const double top = (size - (2 * cellH + gap)) / 2.0;
        const double radius = cellW * 0.22;
        for (int row = 0; row < 2; ++row)
            for (int col = 0; col < 3; ++col)
                painter.drawRoundedRect(QRectF(margin + col * (cellW + gap), top + row * (cellH + gap), cellW, cellH),
                                        radius, radius);
        painter.end();
        icon.addPixmap(pixmap);
    }
    icon.setIsMask(true);  // a template image: the desktop may recolour it
    return icon;
}

} // namespace qb
