#include "Quorbelle/UI/Settings/GridsPaneWidget.h"

#include "Quorbelle/AppModel.h"
#include "Quorbelle/UI/Settings/PaneDetail.h"
#include "Quorbelle/UI/Settings/NamePicker.h"
#include "Quorbelle/UI/Styles.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <cmath>
#include <map>

namespace qb {

namespace {

QColor withAlpha(QColor c, double opacity) {
    c.setAlphaF(float(c.alphaF() * opacity));
    return c;
}

// Family headers are shown but cannot be chosen.
void fillPicker(NamePicker* picker, const GridsPane::Section& section) {
    QSignalBlocker blocker(picker);
    picker->clear();
    auto* items = qobject_cast<QStandardItemModel*>(picker->model());
    int selected = -1;
    for (const auto& group : section.groups) {
        picker->addItem(styles::plain(group.header));
        if (items) {
            QStandardItem* header = items->item(picker->count() - 1);
            header->setFlags(Qt::NoItemFlags);
            QFont f = header->font();
            f.setBold(true);
            header->setFont(f);
        }
        for (const auto& option : group.options) {
            picker->addItem(QStringLiteral("   ") + styles::plain(option.label), styles::plain(option.value));
            if (option.value == section.selection && selected < 0) selected = picker->count() - 1;
        }
    }
    picker->setCurrentIndex(selected);
    picker->namesChanged();
}

} // namespace

GridPreviewView::GridPreviewView(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void GridPreviewView::setPreview(GridPreview preview) {
    if (preview.spec == preview_.spec && preview.aspect == preview_.aspect) return;
    preview_ = std::move(preview);
    update();
}

void GridPreviewView::paintEvent(QPaintEvent*) {
    QFont number = styles::font(styles::TextStyle::caption, true);
    QFont name = styles::font(styles::TextStyle::caption);
    name.setPointSizeF(name.pointSizeF() * 0.9);
    const QFontMetricsF numberMetrics(number), nameMetrics(name);
    auto measure = [](const QFontMetricsF& metrics) {
        return [&metrics](const std::string& s) {
            return Size{std::ceil(metrics.horizontalAdvance(styles::plain(s))), std::ceil(metrics.height())};
        };
    };
    const auto layout = preview_.layout(Size{double(width()), double(height())}, measure(numberMetrics), measure(nameMetrics));
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(layout.bounds.minX(), layout.bounds.minY());
    const QRectF whole(0, 0, layout.bounds.width(), layout.bounds.height());
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(styles::quaternary(this), 0.5));
    p.drawRoundedRect(whole, GridPreview::kCornerRadius, GridPreview::kCornerRadius);
    const QColor accent = styles::accent(this);
    for (const auto& tile : layout.tiles) {
        const QRectF r(tile.frame.minX(), tile.frame.minY(), tile.frame.width(), tile.frame.height());
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(accent, tile.fillOpacity));
        p.drawRoundedRect(r, GridPreview::kTileCornerRadius, GridPreview::kTileCornerRadius);
        // The border lies within the edge, and stops short of the labels across it.
        const double inset = GridPreview::kBorderWidth / 2;
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(withAlpha(accent, GridPreview::kBorderOpacity), GridPreview::kBorderWidth));
        p.save();
        if (!tile.borderGaps.empty()) {
            QPainterPath kept;
            kept.addRect(whole.adjusted(-1, -1, 1, 1));
            for (const Rect& gap : tile.borderGaps) {
                QPainterPath hole;
                hole.addRect(QRectF(gap.minX(), gap.minY(), gap.width(), gap.height()));
                kept = kept.subtracted(hole);
            }
            p.setClipPath(kept);
        }
        p.drawRoundedRect(r.adjusted(inset, inset, -inset, -inset), GridPreview::kTileCornerRadius - inset,
                          GridPreview::kTileCornerRadius - inset);
        p.restore();
    }
    // The labels over every tile, each once where the layout found room for it.
    for (const auto& tile : layout.tiles) {
        if (!tile.label) continue;
        const QRectF box(tile.label->minX(), tile.label->minY(), tile.label->width(), tile.label->height());
        const LabelShades shades = labelShades(layout, tile);
        const double numberHeight = std::ceil(numberMetrics.height());
        p.setFont(number);
        p.setPen(shades.number);
        p.drawText(QRectF(box.left(), box.top(), box.width(), numberHeight), Qt::AlignCenter, styles::plain(tile.number));
        p.setFont(name);
        p.setPen(shades.name);
        const QString elided = nameMetrics.elidedText(styles::plain(tile.name), Qt::ElideRight, box.width());
        p.drawText(QRectF(box.left(), box.top() + numberHeight + GridPreview::kLabelLineGap, box.width(),
                          box.height() - numberHeight - GridPreview::kLabelLineGap),
                   Qt::AlignCenter, elided);
    }
}

GridPreviewView::LabelShades GridPreviewView::labelShades(const GridPreview::Layout& layout,
                                                          const GridPreview::Tile& tile) const {
    // The fills stacked under most of the label: the miniature's, then every tile there. A
    // label across the line between two tiles (a zone over smaller ones, labelled in its
    // middle) reads against the side that holds more of it.
    const QColor base = styles::over(withAlpha(styles::quaternary(this), 0.5), palette().color(QPalette::Window));
    auto groundAt = [&](Point p) {
        QColor c = base;
        for (const auto& under : layout.tiles)
            if (under.frame.contains(p)) c = styles::over(withAlpha(styles::accent(this), under.fillOpacity), c);
        return c;
    };
    QColor ground = base;
    if (tile.label) {
        constexpr int kAcross = 8, kDown = 3;
        std::map<QRgb, int> seen;
        int most = 0;
        for (int i = 0; i < kAcross; ++i)
            for (int j = 0; j < kDown; ++j) {
                const QColor c = groundAt({tile.label->minX() + (i + 0.5) * tile.label->width() / kAcross,
                                           tile.label->minY() + (j + 0.5) * tile.label->height() / kDown});
                if (const int n = ++seen[c.rgba()]; n > most) {
                    most = n;
                    ground = c;
                }
            }
    }
    return {ground, styles::readableOn(styles::primary(this), ground), styles::readableOn(styles::secondary(this), ground)};
}

GridsPaneWidget::GridsPaneWidget(AppModel& model, QWidget* parent) : QWidget(parent), pane_(model) {
    form_ = makePaneForm(this, GridsPane::kTitle);
    form_->addStretch(1);
    token_ = model.changed.subscribe([this] { refresh(); });
    refresh();
}

void GridsPaneWidget::refresh() {
    const auto sections = pane_.sections();
    bool sameDisplays = sections.size() == sections_.size();
    for (size_t i = 0; sameDisplays && i < sections.size(); ++i)
        sameDisplays = sections[i].display.monitorID == sections_[i].monitorID;
    if (!sameDisplays) {
        rebuild(sections);
        return;
    }
    for (size_t i = 0; i < sections.size(); ++i) {
        const auto& s = sections[i];
        const auto& w = sections_[i];
        const auto& old = shown_[i];
        {
            QSignalBlocker blocker(w.box);
            w.box->setFullTitle(styles::plain(s.title));
        }
        if (s.groups != old.groups || s.selection != old.selection) fillPicker(w.picker, s);
        w.preview->setFixedHeight(int(s.previewHeight));
        w.preview->setPreview(s.preview);
        // The keys may have been bound anew meanwhile.
        w.note->setText(QString::fromStdString(pane_.footnote()));
    }
    shown_ = sections;
}

void GridsPaneWidget::rebuild(const std::vector<GridsPane::Section>& sections) {
    for (auto& w : sections_) {
        form_->removeWidget(w.box);
        delete w.box;
    }
    sections_.clear();
    QWidget* content = form_->parentWidget();
    int at = 1;  // after the title
    for (const auto& s : sections) {
        SectionWidgets w;
        w.monitorID = s.display.monitorID;
        w.box = new NameBox(styles::plain(s.title), content);
        auto* layout = new QFormLayout(w.box);
        w.picker = new NamePicker(w.box);
        w.picker->setObjectName(QStringLiteral("gridPicker"));
        fillPicker(w.picker, s);
        layout->addRow(QString::fromUtf8(GridsPane::kPickerLabel), w.picker);
        w.preview = new GridPreviewView(w.box);
        w.preview->setObjectName(QStringLiteral("gridPreview"));
        w.preview->setFixedHeight(int(s.previewHeight));
        w.preview->setPreview(s.preview);
        layout->addRow(w.preview);
        auto* row = new QHBoxLayout;
        w.edit = new QPushButton(QString::fromUtf8(GridsPane::kEditGrid), w.box);
        w.show = new QPushButton(QString::fromUtf8(GridsPane::kShowOnScreen), w.box);
        auto* note = w.note = new QLabel(QString::fromStdString(pane_.footnote()), w.box);
        note->setFont(styles::font(styles::TextStyle::caption));
        // Wraps under a narrow pane rather than pushing it sideways.
        note->setWordWrap(true);
        styles::setTextColour(note, styles::secondary(note));
        row->addWidget(w.edit);
        row->addWidget(w.show);
        row->addStretch(1);
        row->addWidget(note);
        layout->addRow(row);
        const std::string id = s.display.monitorID;
        // Each control finds its display again when used: the section may be stale by then.
        auto displayOf = [this, id]() -> std::optional<Display> {
            for (const auto& d : pane_.model().displays.get())
                if (d.monitorID == id) return d;
            return std::nullopt;
        };
        QComboBox* picker = w.picker;
        connect(picker, &QComboBox::activated, this, [this, picker, displayOf](int index) {
            const QVariant value = picker->itemData(index);
            auto display = displayOf();
            if (!value.isValid() || !display) return;
            pane_.chooseTemplate(value.toString().toStdString(), *display);
        });
        connect(w.edit, &QPushButton::clicked, this, [this, displayOf] {
            if (auto d = displayOf()) pane_.editGrid(*d);
        });
        connect(w.show, &QPushButton::clicked, this, [this, displayOf] {
            if (auto d = displayOf()) pane_.showOnScreen(*d);
        });
        form_->insertWidget(at++, w.box);
        sections_.push_back(w);
    }
    shown_ = sections;
}

} // namespace qb
