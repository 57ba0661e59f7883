#pragma once
// A one-line label for a user's text (names, addresses, placement captions): where its
// column is too narrow it draws the text cut with "…" and offers the whole text as its
// tooltip. `text()` stays the whole text; the label never widens its column.
#include <QLabel>

namespace qb {

class ElidingLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidingLabel(const QString& text, QWidget* parent = nullptr);

    // The text as drawn at the label's present width.
    QString shownText() const;
    bool isElided() const { return shownText() != text(); }
    // The whole text always fits a label of this width.
    int fullWidth() const;

    QSize minimumSizeHint() const override;

    // Sets the text; the tooltip follows.
    void setFullText(const QString& text);
    // A tooltip shown whether the text is cut or not, for a text that stands for a longer one
    // (a page's host for its whole address); empty: the whole text where it is cut.
    void setHoverText(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateToolTip();

    QString hoverText_;
};

} // namespace qb
