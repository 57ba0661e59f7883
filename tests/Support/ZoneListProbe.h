#pragma once
// Reading and using the grid editor's zone list as a person would: its rows' texts, the
// selected row, a click on a row, and the name field opened on a row.
#include "Quorbelle/UI/Editor/GridEditorWidget.h"
#include "Quorbelle/UI/Editor/ZoneList.h"

#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>

namespace qb::test {

inline int zoneRowCount(const GridEditorWidget& w) { return w.zones()->rowCount(); }

// The row's name, number (ZoneListModel::NumberRole) or hot key (ShortcutRole).
inline QString zoneRowText(const GridEditorWidget& w, int row, int role = Qt::DisplayRole) {
    return w.zones()->index(row).data(role).toString();
}

// The selected row; -1 for none.
inline int selectedZoneRow(const GridEditorWidget& w) {
    const auto rows = w.zoneList()->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.front().row();
}

inline void pickZoneRow(GridEditorWidget& w, int row) {
    w.zoneList()->selectionModel()->setCurrentIndex(w.zones()->index(row), QItemSelectionModel::ClearAndSelect);
}

// Opens the row's name field (as a second click would) and gives it.
inline QLineEdit* openZoneName(GridEditorWidget& w, int row) {
    const QModelIndex index = w.zones()->index(row);
    w.zoneList()->setCurrentIndex(index);
    w.zoneList()->edit(index);
    return qobject_cast<QLineEdit*>(w.zoneList()->indexWidget(index));
}

} // namespace qb::test
