#pragma once
// The field of a name the user gives (a project's, a setup's). A name longer than the field
// shows from its start whenever the field is not being typed into: a line edit leaves its
// text scrolled to where the cursor last stood, which shows only the end of a long name.
#include <QFocusEvent>
#include <QLineEdit>
#include <QString>

namespace qb {

class NameField : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

    // Sets the name shown; from its start unless the field is being typed into.
    void setName(const QString& name) {
        setText(name);
        if (!hasFocus()) home(false);
    }

protected:
    void focusInEvent(QFocusEvent* event) override {
        QLineEdit::focusInEvent(event);
        // A click places the cursor and Tab selects the whole name; given the focus any
        // other way, typing goes on at the end of the name.
        const auto reason = event->reason();
        if (reason != Qt::MouseFocusReason && reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason &&
            reason != Qt::PopupFocusReason && !hasSelectedText())
            end(false);
    }
    void focusOutEvent(QFocusEvent* event) override {
        QLineEdit::focusOutEvent(event);
        // A context menu only borrows the focus: the edit goes on where it was.
        if (event->reason() != Qt::PopupFocusReason) home(false);
    }
};

} // namespace qb
