#pragma once
// Stand-ins for the parts of the application that later work builds: each keeps the
// model's ownership and start-up order right and records every call it gets in the
// model's `placeholderCalls`, so that the order of start-up can be checked. Every one is
// replaced by the real controller, panel or window of the same role.
#include "Quorbelle/FocusTracker.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qb {

class AppModel;

// The calls the stand-ins got, in order ("ArrangeController.arrange", "FocusMode.turnOn").
struct PlaceholderCalls {
    std::vector<std::string> calls;
    // Run after each call is recorded; tests look at the rest of the model there.
    std::function<void(const std::string&)> onCall;

    void record(const std::string& call);
    // How often the call was recorded.
    long count(const std::string& call) const;
};

} // namespace qb
