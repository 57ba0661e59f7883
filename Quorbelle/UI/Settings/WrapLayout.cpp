#include "Quorbelle/UI/Settings/WrapLayout.h"

#include <QWidget>
#include <QWidgetItem>

#include <algorithm>

namespace qb {

WrapLayout::WrapLayout(QWidget* parent, int hSpacing, int vSpacing)
    : QLayout(parent), hSpacing_(hSpacing), vSpacing_(vSpacing) {
    setContentsMargins(0, 0, 0, 0);
}

WrapLayout::~WrapLayout() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void WrapLayout::addWidget(QWidget* widget, bool stretch) {
    addChildWidget(widget);
    items_.append({new QWidgetItem(widget), stretch});
    invalidate();
}

void WrapLayout::addItem(QLayoutItem* item) { items_.append({item, false}); }

QLayoutItem* WrapLayout::itemAt(int index) const {
    return index >= 0 && index < items_.size() ? items_[index].item : nullptr;
}

QLayoutItem* WrapLayout::takeAt(int index) {
    if (index < 0 || index >= items_.size()) return nullptr;
    return items_.takeAt(index).item;
}

int WrapLayout::heightForWidth(int width) const { return arrange(QRect(0, 0, width, 0), false); }

QSize WrapLayout::minimumSize() const {
    // As narrow as the widest single item: everything else can go onto a line of its own.
    QSize size;
    for (const auto& e : items_) {
        if (e.item->isEmpty()) continue;
        const QSize s = e.stretch ? e.item->minimumSize() : e.item->sizeHint().expandedTo(e.item->minimumSize());
        size = size.expandedTo(s);
    }
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize WrapLayout::sizeHint() const {
    int width = 0, height = 0, shown = 0;
    for (const auto& e : items_) {
        if (e.item->isEmpty()) continue;
        width += e.item->sizeHint().width() + (shown++ ? hSpacing_ : 0);
        height = std::max(height, e.item->sizeHint().height());
    }
    const QMargins m = contentsMargins();
    return QSize(width + m.left() + m.right(), height + m.top() + m.bottom());
}

void WrapLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int WrapLayout::arrange(const QRect& rect, bool apply) const {
    const QRect area = rect.marginsRemoved(contentsMargins());
    auto widthOf = [](const Entry& e) {
        return e.stretch ? e.item->minimumSize().width() : e.item->sizeHint().expandedTo(e.item->minimumSize()).width();
    };
    // Lines of items, each as wide as fits.
    QList<QList<const Entry*>> lines;
    int used = 0;
    for (const auto& e : items_) {
        if (e.item->isEmpty()) continue;
        const int w = widthOf(e);
        if (lines.isEmpty() || (used > 0 && used + hSpacing_ + w > area.width())) {
            lines.append(QList<const Entry*>());
            used = 0;
        }
        used += (lines.last().isEmpty() ? 0 : hSpacing_) + w;
        lines.last().append(&e);
    }
    int y = area.top();
    for (int l = 0; l < lines.size(); ++l) {
        const auto& line = lines[l];
        int natural = 0, stretches = 0, height = 0;
        for (const Entry* e : line) {
            natural += widthOf(*e);
            stretches += e->stretch;
            height = std::max(height, e->item->sizeHint().height());
        }
        natural += hSpacing_ * int(line.size() - 1);
        const int spare = std::max(0, area.width() - natural);
        int x = area.left();
        if (!stretches && l > 0 && laterLinesRight_) x += spare;
        for (const Entry* e : line) {
            int w = widthOf(*e);
            if (e->stretch) w = std::min(w + spare / stretches, std::max(w, e->item->maximumSize().width()));
            const int h = std::min(height, std::max(e->item->sizeHint().height(), e->item->minimumSize().height()));
            if (apply) e->item->setGeometry(QRect(x, y + (height - h) / 2, std::min(w, area.width()), h));
            x += w + hSpacing_;
        }
        y += height + (l + 1 < lines.size() ? vSpacing_ : 0);
    }
    return y - area.top() + contentsMargins().top() + contentsMargins().bottom();
}

} // namespace qb
