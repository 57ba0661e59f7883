#pragma once
// Names that come from files and other programs (projects, set-ups, monitor nicknames,
// grids, zones, applications, windows) as they are shown to the user: in toasts, menus,
// panels and window titles alike.
#include <string>

namespace qb {

// The name as it is shown on its own: control characters (C0, DEL, C1) are dropped, and
// those that would break the line (tab, line feed, vertical tab, form feed, carriage
// return, U+0085, U+2028, U+2029) become a blank. Every other byte stays as it is.
std::string shownName(const std::string& name);

// The shown name set inside a longer text. When it holds a right-to-left letter or a
// direction mark it is set apart between first strong isolate (U+2068) and pop directional
// isolate (U+2069), with its own isolates balanced, so that its direction reaches no
// further than the name ("Opening ⁨NAME⁩: 1 of 12" keeps its order whatever NAME holds).
// A name without either reads the same with or without the marks and is left without.
std::string isolatedName(const std::string& name);

} // namespace qb
