#pragma once
// Where the mouse pointer is.
#include "Platform/Types.h"

namespace qb {

class Pointer {
public:
    virtual ~Pointer() = default;
    // Screen coordinates: origin at the bottom left of the primary display, y up.
    virtual Point location() = 0;
};

} // namespace qb
