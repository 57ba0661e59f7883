#include "Quorbelle/Settings/AppIcon.h"

namespace qb {

std::optional<IconReference> AppIcon::icon(ApplicationLocator& applications) const {
    auto location = applications.location(bundleID);
    if (!location) return std::nullopt;
    return applications.icon(*location);
}

std::optional<std::string> applicationDisplayName(ApplicationLocator& applications, const std::string& bundleID) {
    auto location = applications.location(bundleID);
    if (!location) return std::nullopt;
    return applications.displayName(*location);
}

} // namespace qb
