#pragma once
// The simulated desktop's pointer: tests put it where they like; the desktop view moves it
// with the mouse.
#include "Platform/Pointer.h"

namespace qb {

class SimPointer : public Pointer {
public:
    Point location() override { return location_; }
    void setLocation(Point p) { location_ = p; }

private:
    Point location_;
};

} // namespace qb
