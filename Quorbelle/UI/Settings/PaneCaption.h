#pragma once
// A caption under a row of a settings form: small text in the secondary foreground,
// wrapped, shown as plain text; and the one way a form's labels are refreshed.
#include "Quorbelle/UI/Styles.h"

#include <string>

class QLabel;
class QWidget;

namespace qb {

QLabel* makePaneCaption(const std::string& text, QWidget* parent,
                        styles::TextStyle style = styles::TextStyle::caption);

// Sets a label's text only when it changed, so that a refresh does not lay the form out again.
void setIfChanged(QLabel* label, const std::string& value);

} // namespace qb
