#pragma once
// Draws the setup prompt: a glass capsule with the display symbol in the accent colour, the
// title as plain text over "Where should the windows go?", and the buttons, the prominent
// one filled with the accent colour.
#include "Platform/PanelHost.h"

#include <QSizeF>

#include <string>

class QPainter;

namespace qb {

class SetupPromptView;

void paintSetupPrompt(QPainter& painter, const SetupPromptView& view, const PanelEnvironment& environment,
                      QSizeF size);
// The width of a text in the prompt's font, for its layout.
double setupPromptTextWidth(const std::string& text, double size, bool bold);

} // namespace qb
