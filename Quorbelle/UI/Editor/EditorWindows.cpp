#include "Quorbelle/UI/Editor/EditorWindows.h"

#include "Platform/Qt/QtAppWindows.h"
#include "Quorbelle/UI/Editor/GridEditorWidget.h"

namespace qb {

void teachGridEditorWindow(QtAppWindowHost& host) {
    host.teach<GridEditorView>([](const std::shared_ptr<GridEditorView>& view) { return new GridEditorWidget(*view); });
}

} // namespace qb
