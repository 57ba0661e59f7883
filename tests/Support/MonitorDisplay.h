#pragma once
// A display known by its monitor ID, for tests of placing by monitor: named after the ID,
// number 1 unless given.
#include "WindowCore/Display.h"

#include <cstdint>
#include <string>

namespace qb::test {

inline Display display(const std::string& monitorID, Rect frame, Rect visible, uint32_t number = 1) {
    return Display(number, "Screen " + monitorID, frame, visible, monitorID);
}

} // namespace qb::test
