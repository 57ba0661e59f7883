#pragma once
// Applications as the stores hold them. A store keys an application by the bundle
// identifier it had when stored; on an X session that was once the window class ("XTerm"),
// and is now the desktop entry's identifier ("debian-xterm"). The desktop finds the same
// application under either, so a key stored the old way still names it.
#include "Platform/ApplicationLocator.h"

#include <string>

namespace qb::storedapp {

// The bundle identifier the application stored under the key is known by now: the key
// itself, unless it is one the desktop no longer knows applications by.
std::string currentBundleID(ApplicationLocator& apps, const std::string& stored);
// Whether the key names the application known now by the bundle identifier.
bool names(ApplicationLocator& apps, const std::string& stored, const std::string& bundleID);

} // namespace qb::storedapp
