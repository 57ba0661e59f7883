#pragma once
// Every text a window shows, read the way Qt shows it: a label's, a button's, a tooltip's
// (where Qt guesses markup), a menu item's and its tooltip, and every row of an item view or
// combo box with its tooltip. A text Qt reads as rich text is given as the plain text it draws.
#include "Support/ToolTips.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QTextDocument>
#include <QWidget>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace qb::test {

struct ShownText {
    std::string where;  // the object's class and name, for messages
    std::string text;
};

namespace shown {

inline std::string nameOf(const QObject* o, const char* what) {
    return std::string(o->metaObject()->className()) + " " + o->objectName().toStdString() + " " + what;
}

inline void add(std::vector<ShownText>& out, const QObject* o, const char* what, const QString& text) {
    if (!text.isEmpty()) out.push_back({nameOf(o, what), text.toStdString()});
}

inline QString labelText(const QLabel* label) {
    const QString text = label->text();
    const bool rich = label->textFormat() == Qt::RichText ||
                      (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
    if (!rich) return text;
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

// A menu shows an action's tooltip only when it says more than the action's title.
inline QString actionToolTip(const QAction* action) {
    QString title = action->text();
    title.remove(QLatin1Char('&'));
    const QString tip = action->toolTip();
    return tip == title ? QString() : shownToolTip(tip);
}

inline void addModel(std::vector<ShownText>& out, const QObject* owner, const QAbstractItemModel* model,
                     const QModelIndex& parent = {}) {
    if (!model) return;
    for (int row = 0; row < model->rowCount(parent); ++row)
        for (int column = 0; column < model->columnCount(parent); ++column) {
            const QModelIndex index = model->index(row, column, parent);
            add(out, owner, "row", index.data(Qt::DisplayRole).toString());
            add(out, owner, "row tooltip", shownToolTip(index.data(Qt::ToolTipRole).toString()));
            if (column == 0) addModel(out, owner, model, index);
        }
}

inline void addActions(std::vector<ShownText>& out, const QWidget* widget, std::set<const QObject*>& seen);

inline void addWidget(std::vector<ShownText>& out, const QWidget* widget, std::set<const QObject*>& seen) {
    if (!seen.insert(widget).second) return;
    add(out, widget, "title", widget->windowTitle());
    add(out, widget, "tooltip", shownToolTip(widget->toolTip()));
    if (auto* label = qobject_cast<const QLabel*>(widget)) add(out, widget, "text", labelText(label));
    if (auto* button = qobject_cast<const QAbstractButton*>(widget)) add(out, widget, "text", button->text());
    if (auto* view = qobject_cast<const QAbstractItemView*>(widget)) addModel(out, widget, view->model());
    if (auto* combo = qobject_cast<const QComboBox*>(widget)) addModel(out, widget, combo->model());
    addActions(out, widget, seen);
    for (const QWidget* child : widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) addWidget(out, child, seen);
}

inline void addActions(std::vector<ShownText>& out, const QWidget* widget, std::set<const QObject*>& seen) {
    for (const QAction* action : widget->actions()) {
        if (!seen.insert(action).second) continue;
        add(out, action, "text", action->text());
        add(out, action, "tooltip", actionToolTip(action));
        if (const QMenu* menu = action->menu()) addWidget(out, menu, seen);
    }
}

} // namespace shown

// The texts of the widgets given and everything in them (submenus included).
inline std::vector<ShownText> shownTexts(const std::vector<const QWidget*>& roots) {
    std::vector<ShownText> out;
    std::set<const QObject*> seen;
    for (const QWidget* root : roots) shown::addWidget(out, root, seen);
    return out;
}

} // namespace qb::test
