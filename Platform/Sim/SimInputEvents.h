#pragma once
// Input events of the simulated desktop. A test (or the desktop view) delivers events: to
// this program's local monitors when the program receives the event, to the global
// monitors when another application does.
#include "Platform/Support/BasicInputEvents.h"

namespace qb {

class SimInputEvents : public BasicInputEvents {};

} // namespace qb
