#include "WindowCore/AccessibilityPermission.h"

#include "WindowCore/Format.h"
#include "WindowCore/Logger.h"

namespace qb::AccessibilityPermission {

bool isTrusted(Accessibility& ax) { return ax.isProcessTrusted(); }

bool prompt(Accessibility& ax) { return ax.promptForTrust(); }

bool probe(Accessibility& ax, Workspace& workspace) {
    if (!ax.isProcessTrusted()) return false;
    std::optional<RunningApplication> finder;
    for (const RunningApplication& app : workspace.runningApplications()) {
        if (app.bundleIdentifier == std::string(kFinderBundleID) && !app.isTerminated) {
            finder = app;
            break;
        }
    }
    if (!finder) return true;
    AXElement element = ax.applicationElement(finder->pid);
    ax.setMessagingTimeout(element, 1.0);
    AXCopyResult r = ax.copyAttributeValue(element, ax::kRole);
    log::info(format("permission probe (Finder role) → AXError %d", code(r.error)));
    return r.error == AXError::success;
}

const std::string& settingsURL() {
    static const std::string url = "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility";
    return url;
}

} // namespace qb::AccessibilityPermission
