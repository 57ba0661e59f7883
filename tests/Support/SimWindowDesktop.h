#pragma once
// A simulated desktop for window tests: the virtual clock, the workspace, the
// accessibility service and the window server, with helpers that add an application to
// both the workspace and the accessibility service at once.
#include "Platform/Sim/SimAccessibility.h"
#include "Platform/Sim/SimRunLoop.h"
#include "Platform/Sim/SimWorkspace.h"

#include <memory>
#include <optional>
#include <string>

namespace qb::test {

struct SimWindowDesktop {
    std::shared_ptr<SimRunLoop> loop = std::make_shared<SimRunLoop>();
    std::shared_ptr<SimWorkspace> workspace = std::make_shared<SimWorkspace>();
    std::shared_ptr<SimAccessibility> ax =
        std::make_shared<SimAccessibility>(loop, workspace->currentProcessIdentifier());
    std::shared_ptr<SimWindowServer> server = std::make_shared<SimWindowServer>(ax);

    // A running regular application known to both services.
    void addApp(int pid, std::optional<std::string> bundleID, std::optional<std::string> name,
                ActivationPolicy policy = ActivationPolicy::regular, std::optional<bool> enhancedUI = std::nullopt) {
        RunningApplication app;
        app.pid = pid;
        app.bundleIdentifier = std::move(bundleID);
        app.localizedName = std::move(name);
        app.activationPolicy = policy;
        workspace->addApplication(app);
        ax->addApplication(pid, enhancedUI);
    }

    // A standard window with a title bar.
    SimWindowID addWindow(int pid, Rect frame, std::optional<std::string> title = std::nullopt) {
        SimWindow w;
        w.frame = frame;
        w.title = std::move(title);
        w.children = SimWindow::titleBar(frame.width());
        return ax->addWindow(pid, std::move(w));
    }
};

} // namespace qb::test
