#pragma once
// Modal alerts as Qt dialogs. Needs a QApplication.
#include "Platform/Alerts.h"

#include <functional>

class QDialog;

namespace qb {

class QtAlerts : public Alerts {
public:
    AlertAnswer runTextFieldAlert(const TextFieldAlert& alert) override;

    // Builds the dialog without running it (a button ends it with its index + 1 as the
    // dialog's result code); for tests that check its parts.
    static QDialog* makeTextFieldDialog(const TextFieldAlert& alert);
};

} // namespace qb
