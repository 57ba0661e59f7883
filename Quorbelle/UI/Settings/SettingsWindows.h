#pragma once
// Teaches the window host the widget of the settings window's content.
namespace qb {

class QtAppWindowHost;

void teachSettingsWindow(QtAppWindowHost& host);

} // namespace qb
