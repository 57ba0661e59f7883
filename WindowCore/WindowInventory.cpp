#include "WindowCore/WindowInventory.h"

#include "Platform/Utf8.h"

namespace qb::WindowInventory {

std::string keptTitle(const std::string& title) {
    // A stray byte (or a character cut off where the title was read) cannot be written to a
    // store file.
    return utf8::bounded(title, kMaxTitleBytes);
}

std::vector<AppEntry> regularApps(Workspace& workspace) {
    int self = workspace.currentProcessIdentifier();
    std::vector<AppEntry> out;
    for (const RunningApplication& app : workspace.runningApplications()) {
        if (app.activationPolicy != ActivationPolicy::regular || app.isTerminated || app.pid == self) continue;
        out.push_back({app.pid, app.bundleIdentifier.value_or("pid." + std::to_string(app.pid)),
                       app.localizedName.value_or("")});
    }
    return out;
}

std::vector<LiveWindow> windows(const std::shared_ptr<Accessibility>& ax, const std::vector<AppEntry>& apps) {
    std::vector<LiveWindow> out;
    for (const AppEntry& entry : apps) {
        AXElement app = ax->applicationElement(entry.pid);
        // Bounds the wait for an application that hangs.
        ax->setMessagingTimeout(app, 0.3);
        auto list = AXWindow::attribute<std::vector<AXElement>>(*ax, app, ax::kWindows);
        if (!list) continue;
        for (const AXElement& element : *list) {
            if (!element) continue;
            // Here a missing subrole excludes the window: only standard windows are listed.
            if (AXWindow::stringAttribute(*ax, element, ax::kSubrole) != std::string(ax::kStandardWindow)) continue;
            auto window = std::make_shared<AXWindow>(ax, element, app, entry.pid);
            auto frame = window->frame();
            if (!frame) continue;
            WindowDescriptor d;
            d.bundleID = entry.bundleID;
            d.appName = entry.name;
            d.title = keptTitle(window->title().value_or(""));
            d.windowNumber = window->windowNumber();
            d.frame = *frame;
            d.isMinimized = AXWindow::booleanAttribute(*ax, element, ax::kMinimized).value_or(false);
            d.isFullscreen = AXWindow::booleanAttribute(*ax, element, ax::kFullScreen).value_or(false);
            out.push_back({std::move(d), std::move(window)});
        }
    }
    return out;
}

std::vector<uint32_t> onScreenOrder(WindowServer& server) {
    std::vector<uint32_t> out;
    auto entries = server.onScreenWindows();
    if (!entries) return out;
    for (const WindowListEntry& e : *entries)
        if (e.layer == 0 && e.windowNumber) out.push_back(*e.windowNumber);
    return out;
}

} // namespace qb::WindowInventory
