#pragma once
// Counting the program's key monitors in tests.
#include "Platform/Support/BasicInputEvents.h"

#include <algorithm>

namespace qb::test {

// The local monitors of key-down events alone: the ones a panel or a recorder installs while
// it takes keys (the radial menu keeps a monitor of its own for modifier keys all along).
inline size_t keyDownMonitors(const BasicInputEvents& events) {
    const auto masks = events.localMasks();
    return size_t(std::count(masks.begin(), masks.end(), kKeyDownMask));
}

} // namespace qb::test
