#pragma once
// The row of a shortcut recorder: the label button and, while a combination is shown and
// nothing records, the remove button. While recording, the keys typed into the program's
// windows reach the recorder through its local key-down monitor (Qt's keys are handed to
// the monitors by the program's key router); the row's going away stops it.
#include "Platform/Subscription.h"
#include "Quorbelle/Settings/ShortcutRecorder.h"

#include <QFont>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QToolButton;

namespace qb {

class RecorderView : public QWidget {
    Q_OBJECT
public:
    // The recorder's core, its label text, whether the remove button shows, and the remove
    // action; the model tells when the shown combination may have changed. The core must
    // outlive the row.
    struct Source {
        RecorderCore* core = nullptr;
        std::function<std::string()> label;
        std::function<bool()> showsRemove;
        std::function<void()> remove;
    };
    RecorderView(AppModel& model, Source source, QWidget* parent = nullptr);
    ~RecorderView() override;

    QPushButton* labelButton() const { return label_; }
    // The font of the label: key symbols drawn as large as the letters beside them.
    static QFont recorderFont();
    QToolButton* removeButton() const { return remove_; }
    // The question while a recorded combination is held by another action or project.
    QWidget* conflictRow() const { return conflict_; }
    QLabel* conflictText() const { return conflictText_; }
    QPushButton* takeOverButton() const { return takeOver_; }
    QPushButton* keepOldButton() const { return keepOld_; }
    // Whom the last take-over took the combination from.
    QLabel* noteLabel() const { return note_; }
    void refresh();

protected:
    void hideEvent(QHideEvent* event) override;
    // Escape while the row asks Take Over / Keep Old answers Keep Old.
    void keyPressEvent(QKeyEvent* event) override;

private:
    Source source_;
    QPushButton* label_;
    QToolButton* remove_;
    QWidget* conflict_;
    QLabel* conflictText_;
    QPushButton* takeOver_;
    QPushButton* keepOld_;
    QLabel* note_;
    SubscriptionToken coreToken_, modelToken_;
};

} // namespace qb
