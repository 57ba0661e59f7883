#pragma once
// The grid editor's zone list as a model and a row painter, so that a grid of many zones
// (a hand-edited file) costs only the rows on screen. Each row shows the zone's number on
// a faint accent circle, its thumbnail, its name (edited in place, every keystroke stored)
// and its hot key. The list is refreshed in place: rows are added or removed at the end
// and the rest change their data, so a name being typed keeps its field.
#include "Quorbelle/Editor/GridEditorView.h"

#include <QAbstractListModel>
#include <QRectF>
#include <QStyledItemDelegate>

#include <vector>

namespace qb {

class ZoneListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { NumberRole = Qt::UserRole + 1, ShortcutRole };

    explicit ZoneListModel(GridEditorView& editor, QObject* parent = nullptr);

    // Takes the editor's zones now.
    void refresh();
    const GridEditorView::ZoneRow& zoneRow(int row) const { return rows_[size_t(row)]; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

private:
    GridEditorView& editor_;
    std::vector<GridEditorView::ZoneRow> rows_;
};

class ZoneRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit ZoneRowDelegate(GridEditorView& editor, QObject* parent = nullptr);

    // Where a row's parts lie in its rectangle.
    struct Layout {
        QRectF number, thumbnail, name, shortcut;
    };
    Layout layout(const QRect& row) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    GridEditorView& editor_;
};

} // namespace qb
