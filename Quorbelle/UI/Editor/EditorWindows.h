#pragma once
// Teaches the window host the widget of the grid editor's content.
namespace qb {

class QtAppWindowHost;

void teachGridEditorWindow(QtAppWindowHost& host);

} // namespace qb
