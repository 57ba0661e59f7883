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


void FocusMode::turnOn() {
    on_ = true;
    model.placeholderCalls.record("FocusMode.turnOn");
}
void FocusMode::turnOff() {
    on_ = false;
    model.placeholderCalls.record("FocusMode.turnOff");
}

void DiagnosticHooks::runSelfTests() { model.placeholderCalls.record("runSelfTests"); }

bool DiagnosticHooks::selfTestRequested() {
    static const char* const keys[] = {"restoretest", "dragtest",   "ruletest",   "shapetest",      "arrangetest",
                                       "animtest",    "projecttest", "focustest", "setuptest",      "usecasetest",
                                       "radialsnap",  "stylesnap",  "uisnap",     "spacesmove",     "spacestest",
                                       "listgrids",   "radialtest", "openGridEditor", "selftest"};
    model.placeholderCalls.record("selfTestRequested");
    auto& defaults = *model.services().defaults;
    return std::any_of(std::begin(keys), std::end(keys), [&](const char* key) { return defaults.object(key).has_value(); });
}

} // namespace qb
