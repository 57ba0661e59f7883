#include "Quorbelle/UI/Editor/ZoneList.h"

#include "Quorbelle/UI/Editor/ZoneThumbnailView.h"
#include "Quorbelle/UI/Styles.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QPainter>
#include <QPersistentModelIndex>

#include <algorithm>

namespace qb {

namespace {
constexpr double kPadding = 2, kSpacing = 10, kBadge = 22, kSide = 4;

QFont nameFont() { return styles::font(styles::TextStyle::body); }
QFont captionFont() { return styles::font(styles::TextStyle::caption); }
QFont numberFont() { return styles::font(styles::TextStyle::callout, true); }
} // namespace

// ---- Model ----------------------------------------------------------------------------

ZoneListModel::ZoneListModel(GridEditorView& editor, QObject* parent) : QAbstractListModel(parent), editor_(editor) {}

void ZoneListModel::refresh() {
    auto rows = editor_.zoneRows();
    const int before = int(rows_.size()), after = int(rows.size());
    if (after > before) {
        beginInsertRows({}, before, after - 1);
        rows_.insert(rows_.end(), rows.begin() + before, rows.end());
        endInsertRows();
    } else if (after < before) {
        beginRemoveRows({}, after, before - 1);
        rows_.resize(size_t(after));
        endRemoveRows();
    }
    rows_ = std::move(rows);
    // Names, numbers and hot keys may have changed, and every thumbnail shows the whole
    // draft: the kept rows are drawn again (an open name field keeps its text).
    if (const int kept = std::min(before, after); kept > 0) emit dataChanged(index(0), index(kept - 1));
}

int ZoneListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

QVariant ZoneListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(rows_.size())) return {};
    const auto& row = rows_[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: return QString::fromStdString(row.name);
    case NumberRole: return QString::fromStdString(row.number);
    case ShortcutRole: return row.shortcut ? QVariant(QString::fromStdString(*row.shortcut)) : QVariant();
    default: return {};
    }
}

Qt::ItemFlags ZoneListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

bool ZoneListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole) return false;
    editor_.renameZone(size_t(index.row()), value.toString().toStdString());
    return true;
}

// ---- Rows -----------------------------------------------------------------------------

ZoneRowDelegate::ZoneRowDelegate(GridEditorView& editor, QObject* parent)
    : QStyledItemDelegate(parent), editor_(editor) {}

ZoneRowDelegate::Layout ZoneRowDelegate::layout(const QRect& row) const {
    const Size thumb = editor_.thumbnailSize();
    const QRectF r = QRectF(row).adjusted(kSide, kPadding, -kSide, -kPadding);
    Layout l;
    l.number = QRectF(r.left(), r.center().y() - kBadge / 2, kBadge, kBadge);
    l.thumbnail = QRectF(l.number.right() + kSpacing, r.center().y() - thumb.height / 2, thumb.width, thumb.height);
    const double textLeft = l.thumbnail.right() + kSpacing;
    const double nameHeight = QFontMetricsF(nameFont()).height() + 4;
    const double captionHeight = QFontMetricsF(captionFont()).height();
    const double top = r.center().y() - (nameHeight + 1 + captionHeight) / 2;
    l.name = QRectF(textLeft, top, r.right() - textLeft, nameHeight);
    l.shortcut = QRectF(textLeft, l.name.bottom() + 1, r.right() - textLeft, captionHeight);
    return l;
}

QSize ZoneRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    const double text = QFontMetricsF(nameFont()).height() + 4 + 1 + QFontMetricsF(captionFont()).height();
    const double content = std::max({kBadge, editor_.thumbnailSize().height, text});
    return QSize(200, int(std::ceil(content + 2 * kPadding)));
}

void ZoneRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QWidget* widget = option.widget;
    const bool selected = option.state & QStyle::State_Selected;
    p->save();
    if (selected) p->fillRect(option.rect, option.palette.color(QPalette::Highlight));
    const Layout l = layout(option.rect);
    const QColor text = selected ? option.palette.color(QPalette::HighlightedText) : styles::primary(widget);

    // The number on its circle.
    QColor badge = styles::accent(widget);
    badge.setAlphaF(0.18);
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(Qt::NoPen);
    p->setBrush(selected ? QColor(255, 255, 255, 70) : badge);
    p->drawEllipse(l.number);
    p->setPen(text);
    p->setFont(numberFont());
    p->drawText(l.number, Qt::AlignCenter, index.data(ZoneListModel::NumberRole).toString());

    // The thumbnail of the zone on the draft.
    const auto& row = static_cast<const ZoneListModel*>(index.model())->zoneRow(index.row());
    // On a selected row the lit cells would vanish into the highlight: give them a ground.
    if (selected) p->fillRect(l.thumbnail, option.palette.color(QPalette::Base));
    paintZoneThumbnail(*p, l.thumbnail, editor_.draft(), row.cells, widget);

    // Name (a placeholder while empty) and hot key.
    const QString name = index.data(Qt::DisplayRole).toString();
    p->setFont(nameFont());
    p->setPen(name.isEmpty() ? styles::secondary(widget) : text);
    const QRectF nameText = l.name.adjusted(2, 0, 0, 0);
    p->drawText(nameText, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                QFontMetricsF(nameFont()).elidedText(name.isEmpty() ? QStringLiteral("Name") : name, Qt::ElideRight,
                                                     nameText.width()));
    const QVariant shortcut = index.data(ZoneListModel::ShortcutRole);
    if (shortcut.isValid()) {
        p->setFont(captionFont());
        p->setPen(selected ? text : styles::secondary(widget));
        p->drawText(l.shortcut.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                    shortcut.toString());
    }
    p->restore();
}

QWidget* ZoneRowDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const {
    auto* field = new QLineEdit(parent);
    field->setPlaceholderText(QStringLiteral("Name"));
    field->setFrame(false);
    field->setFont(nameFont());
    // Every keystroke is stored, not only the finished name.
    const QPersistentModelIndex row(index);
    GridEditorView* editor = &editor_;
    editor->beginTextEdit();
    connect(field, &QLineEdit::textEdited, field, [editor, row](const QString& text) {
        if (row.isValid()) editor->renameZone(size_t(row.row()), text.toStdString());
    });
    return field;
}

void ZoneRowDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* field = static_cast<QLineEdit*>(editor);
    const QString name = index.data(Qt::EditRole).toString();
    // The field being typed into already holds what it stored: leave its cursor alone.
    if (field->text() != name) field->setText(name);
}

void ZoneRowDelegate::setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const {
    // Stored at every keystroke already.
}

void ZoneRowDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                           const QModelIndex&) const {
    editor->setGeometry(layout(option.rect).name.toAlignedRect());
}

} // namespace qb
