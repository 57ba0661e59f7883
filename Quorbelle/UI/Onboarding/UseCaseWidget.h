#pragma once
// The use-case set-up window's content: the eight tiles with "Skip"/"Cancel" and
// "Continue", then the review of grids, app shapes and starter projects with "Back" and
// "Apply". It draws the plain view and forwards every click; Return presses the step's
// default button.
#include "Quorbelle/Onboarding/UseCaseView.h"

#include <QAbstractButton>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

namespace qb {

// One kind of work: the whole rounded rectangle takes clicks.
class UseCaseTile : public QAbstractButton {
public:
    static constexpr int kMinimumHeight = 112;
    static constexpr double kCornerRadius = 14;
    static constexpr double kFocusInset = 4, kFocusWidth = 2;

    explicit UseCaseTile(UseCaseView::Tile tile, QWidget* parent = nullptr);
    void setTile(const UseCaseView::Tile& tile);
    const UseCaseView::Tile& tile() const { return tile_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    UseCaseView::Tile tile_;
};

class UseCaseWidget : public QWidget {
public:
    explicit UseCaseWidget(std::shared_ptr<UseCaseView> view, QWidget* parent = nullptr);

    // Shows the view as it is now: the step, the tiles, the buttons and, on the review, the
    // plan worked out anew.
    void refresh();

    const std::vector<UseCaseTile*>& tiles() const { return tiles_; }
    UseCaseTile* tile(UseCase useCase) const;
    QPushButton* dismissButton() const { return dismiss_; }
    QPushButton* continueButton() const { return continue_; }
    QPushButton* backButton() const { return back_; }
    QPushButton* applyButton() const { return apply_; }
    QCheckBox* gridsSwitch() const { return gridsSwitch_; }
    // The review's rows as shown (for tests and accessibility).
    QWidget* reviewContent() const { return reviewContent_; }
    int shownStep() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildChoose();
    QWidget* buildReview();
    void fillReview();
    // The application's icon in a square of the side.
    QWidget* appIcon(const std::string& bundleID, int side, QWidget* parent) const;

    std::shared_ptr<UseCaseView> view_;
    SubscriptionToken token_;
    QStackedLayout* pages_ = nullptr;
    QWidget* choosePage_ = nullptr;
    QWidget* reviewPage_ = nullptr;
    std::vector<UseCaseTile*> tiles_;
    QPushButton* dismiss_ = nullptr;
    QPushButton* continue_ = nullptr;
    QCheckBox* gridsSwitch_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* reviewContent_ = nullptr;
    QVBoxLayout* gridRows_ = nullptr;
    QVBoxLayout* shapeRows_ = nullptr;
    QVBoxLayout* projectRows_ = nullptr;
    QPushButton* back_ = nullptr;
    QPushButton* apply_ = nullptr;
    // What the review's rows show now.
    struct ShownReview {
        std::vector<UseCaseView::GridRow> grids;
        std::vector<UseCaseView::ShapeRow> shapes;
        std::optional<std::string> noShapes;
        std::vector<UseCaseView::ProjectRow> projects;
        std::optional<std::string> noProjects;
        bool operator==(const ShownReview&) const = default;
    };
    std::optional<ShownReview> shownReview_;
};

} // namespace qb
