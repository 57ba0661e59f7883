#include "Quorbelle/Placeholders.h"

#include "Quorbelle/AppModel.h"

#include <algorithm>

namespace qb {

void PlaceholderCalls::record(const std::string& call) {
    calls.push_back(call);
    if (onCall) {
        auto hook = onCall;
        hook(call);
    }
}

long PlaceholderCalls::count(const std::string& call) const { return std::count(calls.begin(), calls.end(), call); }

void CursorMenu::show(const std::optional<FocusTracker::Entry>& target) {
    shownFor.push_back(target);
    model.placeholderCalls.record("CursorMenu.show");
}

void DragSnapController::start() { model.placeholderCalls.record("DragSnapController.start"); }
void RadialMenuController::start() { model.placeholderCalls.record("RadialMenuController.start"); }
void ArrangeController::arrange() { model.placeholderCalls.record("ArrangeController.arrange"); }
void ArrangeController::shuffle() { model.placeholderCalls.record("ArrangeController.shuffle"); }

void FocusMode::turnOn() {
    on_ = true;
    model.placeholderCalls.record("FocusMode.turnOn");
}
void FocusMode::turnOff() {
    on_ = false;
    model.placeholderCalls.record("FocusMode.turnOff");
}

void RadialMenuController::renderImage(const std::string&) { model.placeholderCalls.record("RadialMenuController.renderImage"); }
void RadialMenuController::snapshotTest(const std::string&) {
    model.placeholderCalls.record("RadialMenuController.snapshotTest");
}
void RadialMenuController::logTest(double) { model.placeholderCalls.record("RadialMenuController.logTest"); }
void ArrangeController::runTest(double) { model.placeholderCalls.record("ArrangeController.runTest"); }
void ArrangeController::snapshotTest(const std::string&) { model.placeholderCalls.record("ArrangeController.snapshotTest"); }

} // namespace qb
