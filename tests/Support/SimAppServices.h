#pragma once
// The application's services on the simulated platform, besides the desktop's own, each
// kept so that a test or benchmark can reach it: the virtual clock, files in a temporary
// folder, user defaults in memory, and the rest.
#include "Platform/Sim/SimAlerts.h"
#include "Platform/Sim/SimAppWindows.h"
#include "Platform/Sim/SimBookmarks.h"
#include "Platform/Sim/SimFileSystem.h"
#include "Platform/Sim/SimKeyboardLayout.h"
#include "Platform/Sim/SimMenuTracking.h"
#include "Platform/Sim/SimOpener.h"
#include "Platform/Sim/SimPanelHost.h"
#include "Platform/Sim/SimPasteboard.h"
#include "Platform/Sim/SimRunLoop.h"
#include "Platform/Sim/SimTextServices.h"
#include "Platform/Sim/SimUIPreferences.h"
#include "Platform/Sim/SimUUIDSource.h"
#include "Platform/Sim/SimUserDefaults.h"
#include "Quorbelle/AppServices.h"
#include "Quorbelle/Menus/SimMenuPopup.h"
#include "Quorbelle/UI/SimulatedDesktop.h"

#include <memory>

namespace qb::test {

struct SimAppServices {
    // Every service of the application: these, and the desktop's.
    AppServices services(const SimulatedDesktopParts& desktop) const {
        AppServices s;
        s.runLoop = loop;
        s.fileSystem = fs;
        s.uuids = uuids;
        s.text = std::make_shared<SimTextServices>();
        s.defaults = defaults;
        s.keyboardLayout = layout;
        s.menuTracking = menus;
        s.menuPopup = menuPopup;
        s.opener = opener;
        s.pasteboard = pasteboard;
        s.alerts = alerts;
        s.uiPreferences = uiPreferences;
        s.windows = windows;
        s.panels = panelHost ? panelHost : panels;
        s.bookmarks = bookmarks;
        s.bundlePath = "/Applications/Quorbelle.app";
        desktop.fill(s);
        return s;
    }

    std::shared_ptr<SimRunLoop> loop = std::make_shared<SimRunLoop>();
    std::shared_ptr<SimFileSystem> fs = std::make_shared<SimFileSystem>();
    std::shared_ptr<SimUUIDSource> uuids = std::make_shared<SimUUIDSource>();
    std::shared_ptr<SimUserDefaults> defaults = std::make_shared<SimUserDefaults>();
    std::shared_ptr<SimKeyboardLayout> layout = std::make_shared<SimKeyboardLayout>();
    std::shared_ptr<SimMenuTracking> menus = std::make_shared<SimMenuTracking>();
    // Menus at the pointer: dismissed unless a test scripts a choice.
    std::shared_ptr<SimMenuPopup> menuPopup = std::make_shared<SimMenuPopup>(menus);
    std::shared_ptr<SimOpener> opener = std::make_shared<SimOpener>();
    std::shared_ptr<SimPasteboard> pasteboard = std::make_shared<SimPasteboard>();
    std::shared_ptr<SimAlerts> alerts = std::make_shared<SimAlerts>();
    std::shared_ptr<SimUIPreferences> uiPreferences = std::make_shared<SimUIPreferences>();
    std::shared_ptr<SimAppWindowHost> windows = std::make_shared<SimAppWindowHost>();
    // The recording panel host, unless another one is set (the Qt host, to draw).
    std::shared_ptr<SimPanelHost> panels = std::make_shared<SimPanelHost>(loop);
    std::shared_ptr<PanelHost> panelHost;
    std::shared_ptr<SimBookmarks> bookmarks = std::make_shared<SimBookmarks>();
};

} // namespace qb::test
