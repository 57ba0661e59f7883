#pragma once
// Paints the grid editor's canvas and hands it the pointer: presses, drags and releases
// with the modifier keys held at that moment, and the resize cursor over a divider handle.
// In split mode Tab walks the divider handles (the focused one ringed) and the arrow keys
// move it.
// Selected blocks and the selected zone are lit in the shared highlight look, redrawn when
// the look changes.
#include "Platform/Subscription.h"
#include "Platform/UIPreferences.h"
#include "Quorbelle/Editor/EditorCanvas.h"
#include "Quorbelle/Feedback/HighlightSettings.h"

#include <memory>

#include <QWidget>

#include <optional>
#include <string>

namespace qb {

class EditorCanvasWidget : public QWidget {
    Q_OBJECT
public:
    // The look must outlive the widget.
    EditorCanvasWidget(EditorCanvas::Mode mode, EditorCanvas::Bindings bindings, double aspect, double screenWidth,
                       HighlightSettings& look, std::shared_ptr<UIPreferences> preferences, QWidget* parent = nullptr);
    ~EditorCanvasWidget() override;

    EditorCanvas& canvas() { return canvas_; }
    // The height the canvas asks for; the layout may give it less, down to its minimum.
    void setPreferredHeight(int height);
    QSize sizeHint() const override;
    EditorCanvas::Scene scene() const { return canvas_.scene(offered()); }
    // The canvas's own coordinates of a point of the widget.
    Point toCanvas(QPointF p) const;

signals:
    // The canvas wrote the draft or the selection.
    void edited();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool event(QEvent* event) override;
    // Tab reaches the divider handles one by one, and the arrows move the focused one.
    bool focusNextPrevChild(bool next) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    Size offered() const { return {double(width()), double(height())}; }
    // The cursor stack follows the handle under the pointer.
    void hover(std::optional<EditorCanvas::Handle> handle);

    EditorCanvas canvas_;
    HighlightSettings& look_;
    std::shared_ptr<UIPreferences> preferences_;
    SubscriptionToken lookChanges_;
    std::optional<std::string> hovered_;
    int preferredHeight_ = 0;
};

} // namespace qb
