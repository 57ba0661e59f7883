#pragma once
// Modal alerts and dialogs of this program: an alert that asks for a line of text (a
// message, an informative text, a text field, and buttons in order, the first being the
// default button), and the colour picker. Each answers through a continuation once the user
// ended it: none waits for the user inside the call, so the action that opened it has
// returned by then and other input is handled meanwhile.
#include "Platform/Types.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qb {

struct TextFieldAlert {
    std::string message;
    std::string informativeText;
    std::vector<std::string> buttons;
    std::string fieldValue;        // the text the field starts with
    std::string fieldPlaceholder;  // shown while the field is empty
    Size fieldSize{260, 24};
    bool operator==(const TextFieldAlert&) const = default;
};

// ---- Open panels ----
// A modal panel in which the user picks one existing file: an application, or any file
// (never a folder).
struct OpenPanel {
    enum class Content { applications, anyFile };
    Content content = Content::anyFile;
    bool operator==(const OpenPanel&) const = default;
};

struct AlertAnswer {
    int button = 0;    // index into `buttons`
    std::string text;  // the field's text when the alert ended
    bool operator==(const AlertAnswer&) const = default;
};

// The colour picker: opaque colours only, no opacity control.
struct ColorDialog {
    std::string title;
    Color initial;  // sRGB, opacity 1
    bool operator==(const ColorDialog&) const = default;
};

class Alerts {
public:
    virtual ~Alerts() = default;

    // Brings this program to the front and shows the alert modally with the text field as
    // the first responder; `done` gets the answer when the user ended it.
    virtual void runTextFieldAlert(const TextFieldAlert& alert, std::function<void(AlertAnswer)> done) = 0;
    // Shows the colour picker modally; `done` gets the colour picked, in sRGB at opacity 1,
    // or none when the user cancelled.
    virtual void runColorDialog(const ColorDialog& dialog, std::function<void(std::optional<Color>)> done) = 0;
    // Shows the open panel modally; `done` gets the chosen file's path, or none when the
    // user cancelled.
    virtual void runOpenPanel(const OpenPanel& panel, std::function<void(std::optional<std::string>)> done) = 0;
};

} // namespace qb
