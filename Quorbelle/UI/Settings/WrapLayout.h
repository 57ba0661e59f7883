#pragma once
// A row of widgets that goes on onto further lines where the width runs out, so that no
// control ever lies beyond its pane's edge. An item added with `stretch` takes what is left
// of its line (at least its minimum width); the others keep their preferred width. Lines
// after the first can hug the right edge, where trailing controls belong.
#include <QLayout>
#include <QList>

namespace qb {

class WrapLayout : public QLayout {
public:
    explicit WrapLayout(QWidget* parent = nullptr, int hSpacing = 6, int vSpacing = 6);
    ~WrapLayout() override;

    void addWidget(QWidget* widget, bool stretch = false);
    // Lines after the first are aligned to the right.
    void setLaterLinesRight(bool right) { laterLinesRight_ = right; }

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(items_.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    int arrange(const QRect& rect, bool apply) const;

    struct Entry {
        QLayoutItem* item;
        bool stretch;
    };
    QList<Entry> items_;
    int hSpacing_, vSpacing_;
    bool laterLinesRight_ = false;
};

} // namespace qb
