#include "WindowCore/StoredApplication.h"

namespace qb::storedapp {

std::string currentBundleID(ApplicationLocator& apps, const std::string& stored) {
    return apps.formerKeyApplication(stored).value_or(stored);
}

bool names(ApplicationLocator& apps, const std::string& stored, const std::string& bundleID) {
    return stored == bundleID || currentBundleID(apps, stored) == bundleID;
}

} // namespace qb::storedapp
