#include "Quorbelle/UI/Menus/QtMenus.h"

#include "Quorbelle/Menus/MenuPlacement.h"
#include "Quorbelle/UI/QtGeometry.h"
#include "Quorbelle/UI/Styles.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QProxyStyle>
#include <QScreen>
#include <QTimer>

#include <vector>

namespace qb {

QString menuTitleText(const std::string& title) {
    return QString::fromStdString(title).replace(QLatin1Char('&'), QLatin1String("&&"));
}

namespace {

// A menu taller than the screen scrolls, in one column.
class ScrollingMenuStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == QStyle::SH_Menu_Scrollable) return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// Moves a submenu that the toolkit opened over a menu still open above it (it tries the
// right side first, whichever way the menus before it opened) to the side away from them.
class SubmenuPlacer : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show) return false;
        auto* sub = qobject_cast<QMenu*>(watched);
        auto* parent = sub ? qobject_cast<QMenu*>(sub->parentWidget()) : nullptr;
        if (!parent || !parent->isVisible()) return false;
        auto rectOf = [](const QRect& r) { return Rect(r.x(), r.y(), r.width(), r.height()); };
        std::vector<Rect> open;
        for (QMenu* above = parent; above && above->isVisible(); above = qobject_cast<QMenu*>(above->parentWidget()))
            open.push_back(rectOf(above->geometry()));
        QScreen* screen = sub->screen() ? sub->screen() : QGuiApplication::primaryScreen();
        if (!screen) return false;
        const double x = menuplacement::submenuX(rectOf(sub->geometry()), rectOf(parent->geometry()), open,
                                                 rectOf(screen->availableGeometry()));
        if (int(x) != sub->x()) sub->move(int(x), sub->y());
        return false;
    }
};

QObject* submenuPlacer() {
    static QPointer<SubmenuPlacer> placer;
    if (!placer) placer = new SubmenuPlacer(qApp);
    return placer;
}

QStyle* scrollingMenuStyle() {
    static QPointer<ScrollingMenuStyle> style;
    if (!style) {
        style = new ScrollingMenuStyle;
        style->setParent(qApp);
    }
    return style;
}

QString shownTitle(const MenuItem& item, const QMenu* menu) {
    if (!item.elides) return menuTitleText(item.title);
    const QString whole = QString::fromStdString(item.title);
    return menuTitleText(menu->fontMetrics().elidedText(whole, Qt::ElideMiddle, kElidedWidth).toStdString());
}

QString actionText(const MenuItem& item, const QMenu* menu) {
    QString text = shownTitle(item, menu);
    if (item.key)
        text += QLatin1Char('\t') + QString::fromStdString(item.keyText.empty() ? item.key->displayText() : item.keyText);
    return text;
}

} // namespace

void fillQMenu(QMenu* menu, const Menu& items) {
    if (menu->style() != scrollingMenuStyle()) menu->setStyle(scrollingMenuStyle());
    menu->setToolTipsVisible(true);
    for (QAction* old : menu->actions()) {
        menu->removeAction(old);
        if (old->parent() == menu) old->deleteLater();
        if (QMenu* sub = old->menu(); sub && sub->parent() == menu) sub->deleteLater();
    }
    for (const MenuItem& item : flattenSections(items)) {
        switch (item.kind) {
        case MenuItem::Kind::separator:
            menu->addSeparator();
            break;
        case MenuItem::Kind::submenu: {
            auto* sub = new QMenu(shownTitle(item, menu), menu);
            sub->installEventFilter(submenuPlacer());
            fillQMenu(sub, item.items);
            sub->setEnabled(item.enabled);
            QAction* opener = menu->addMenu(sub);
            if (item.elides) opener->setToolTip(styles::plainToolTip(item.title));
            break;
        }
        case MenuItem::Kind::section:  // flattened above
            break;
        case MenuItem::Kind::text:
        case MenuItem::Kind::button:
        case MenuItem::Kind::toggle: {
            auto* action = new QAction(actionText(item, menu), menu);
            // Titles hold names other programs chose (a window's class, a monitor's name): Qt
            // would guess markup in a tooltip.
            if (item.elides) action->setToolTip(styles::plainToolTip(item.title));
            action->setEnabled(item.kind != MenuItem::Kind::text && item.enabled);
            if (item.kind == MenuItem::Kind::toggle) {
                action->setCheckable(true);
                action->setChecked(item.checked);
            }
            if (item.kind != MenuItem::Kind::text) {
                // The item is copied: the action outlives the menu value it came from.
                QObject::connect(action, &QAction::triggered, action, [item] { item.choose(); });
            }
            menu->addAction(action);
            break;
        }
        }
    }
}

void popUpFrom(QMenu* menu, const QRect& icon) {
    QScreen* screen = QGuiApplication::screenAt(icon.center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) {
        menu->popup(icon.bottomLeft());
        return;
    }
    const QRect area = screen->availableGeometry();
    const QSize size = menu->sizeHint();
    const Rect at = menuplacement::place(Rect(icon.x(), icon.y(), icon.width(), icon.height()),
                                         Size{double(size.width()), double(size.height())},
                                         Rect(area.x(), area.y(), area.width(), area.height()));
    menu->popup(QPoint(int(at.minX()), int(at.minY())));
}

QtMenuPopup::QtMenuPopup(std::function<QPoint()> position) : position_(std::move(position)) {}

void QtMenuPopup::popUpAtPointer(const Menu& items, std::function<void()> closed) {
    if (open_) open_->close();
    auto* menu = new QMenu;
    open_ = menu;
    fillQMenu(menu, items);
    // A chosen item acts after the menu hides: `closed` follows it, on the next turn.
    QObject::connect(menu, &QMenu::aboutToHide, menu, [menu, closed = std::move(closed)] {
        QTimer::singleShot(0, menu, [menu, closed] {
            menu->deleteLater();
            if (closed) closed();
        });
    });
    menu->popup(position_ ? position_() : QCursor::pos());
}

} // namespace qb
