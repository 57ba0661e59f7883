#pragma once
// Whether this program may use the accessibility interface, and whether that access
// actually works.
#include "Platform/Accessibility.h"
#include "Platform/Workspace.h"

#include <string>

namespace qb::AccessibilityPermission {

// Whether the process is trusted.
bool isTrusted(Accessibility& ax);
// Makes the platform ask the user for access when not yet trusted; answers the current
// trust at once.
bool prompt(Accessibility& ax);
// Whether an accessibility call to another application (Finder's role) succeeds; true
// when trusted and Finder is not running, since there is nothing to ask.
bool probe(Accessibility& ax, Workspace& workspace);
// The address of the Accessibility page of the system settings.
const std::string& settingsURL();

inline constexpr const char* kFinderBundleID = "com.apple.finder";

} // namespace qb::AccessibilityPermission
