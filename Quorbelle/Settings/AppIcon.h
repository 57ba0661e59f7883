#pragma once
// An application's icon found by its bundle identifier, and the name the application
// shows; a neutral symbol stands for an application that cannot be found. Nothing is
// cached: every look-up asks the installed applications anew, so an application removed
// while its row is shown loses its icon at the next redraw.
#include "Platform/ApplicationLocator.h"

#include <optional>
#include <string>

namespace qb {

struct AppIcon {
    std::string bundleID;

    // Shown, in the secondary shade, when the application cannot be found.
    static constexpr const char* kMissingSymbol = "app.dashed";

    // The icon of the application at its location; none when there is no such application.
    std::optional<IconReference> icon(ApplicationLocator& applications) const;
};

// The name the application at the bundle identifier's location shows; none when it
// cannot be found or names nothing.
std::optional<std::string> applicationDisplayName(ApplicationLocator& applications, const std::string& bundleID);

} // namespace qb
