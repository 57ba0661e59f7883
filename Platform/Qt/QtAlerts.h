#pragma once
// Modal alerts as Qt dialogs. Needs a QApplication.
#include "Platform/Alerts.h"

#include <functional>

class QColor;
class QColorDialog;
class QDialog;
class QFileDialog;

namespace qb {

class QtAlerts : public Alerts {
public:
    void runTextFieldAlert(const TextFieldAlert& alert, std::function<void(AlertAnswer)> done) override;
    void runColorDialog(const ColorDialog& dialog, std::function<void(std::optional<Color>)> done) override;
    void runOpenPanel(const OpenPanel& panel, std::function<void(std::optional<std::string>)> done) override;

    // The file dialog of an open panel, not yet run; for tests that check its set-up.
    static QFileDialog* makeOpenPanel(const OpenPanel& panel);
    // Whether the applications panel lists the file: folders (to look elsewhere) and the
    // entries the desktop's own launcher offers, not a hidden, foreign or broken one.
    static bool listedInApplicationPanel(const std::string& path, bool isFolder);

    // Builds the dialog without running it (a button ends it with its index + 1 as the
    // dialog's result code); for tests that check its parts.
    static QDialog* makeTextFieldDialog(const TextFieldAlert& alert);
    static QColorDialog* makeColorDialog(const ColorDialog& dialog);
    // The colour a dialog that ended with this colour gives, in sRGB at opacity 1.
    static std::optional<Color> pickedColor(const QColor& colour);
};

} // namespace qb
