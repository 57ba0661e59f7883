#pragma once
// Modal alerts and dialogs of this program: an alert that asks for a line of text (a
// message, an informative text, a text field, and buttons in order, the first being the
// default button), and the colour picker.
#include "Platform/Types.h"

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

    // Brings this program to the front, runs the alert modally with the text field as the
    // first responder, and answers when the user ended it.
    virtual AlertAnswer runTextFieldAlert(const TextFieldAlert& alert) = 0;
    // Runs the colour picker modally; the colour picked, in sRGB at opacity 1, or none when
    // the user cancelled.
    virtual std::optional<Color> runColorDialog(const ColorDialog& dialog) = 0;
    // Runs the open panel modally; the chosen file's path, or none when the user cancelled.
    virtual std::optional<std::string> runOpenPanel(const OpenPanel& panel) = 0;
};

} // namespace qb
