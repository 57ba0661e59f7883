#pragma once
// A caption under a row of a settings form: small text in the secondary foreground,
// wrapped, shown as plain text.
#include "Quorbelle/UI/Styles.h"

#include <string>

class QLabel;
class QWidget;

namespace qb {

QLabel* makePaneCaption(const std::string& text, QWidget* parent,
                        styles::TextStyle style = styles::TextStyle::caption);

} // namespace qb
