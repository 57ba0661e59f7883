#pragma once
// An application model on the simulated desktop, driven by the virtual clock.
#include "Platform/Sim/SimAccessibility.h"
#include "Platform/Sim/SimAlerts.h"
#include "Platform/Sim/SimBookmarks.h"
#include "Platform/Sim/SimAppWindows.h"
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
#include "Quorbelle/AppModel.h"
#include "Quorbelle/UI/SimulatedDesktop.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>

namespace qb::test {

class AppModelFixture : public ::testing::Test {
protected:
    AppModelFixture() { setKeyboardLayout(layout); }
    ~AppModelFixture() override { setKeyboardLayout(nullptr); }

    AppServices services() {
        AppServices s;
        s.runLoop = loop;
        s.fileSystem = fs;
        s.uuids = uuids;
        s.text = std::make_shared<SimTextServices>();
        s.defaults = defaults;
        s.keyboardLayout = layout;
        s.menuTracking = menus;
        s.opener = opener;
        s.pasteboard = pasteboard;
        s.alerts = alerts;
        s.uiPreferences = uiPreferences;
        s.windows = windows;
        s.panels = panelHost ? panelHost : panels;
        s.bookmarks = bookmarks;
        s.bundlePath = "/Applications/Quorbelle.app";
        desktop->fill(s);
        return s;
    }
    std::shared_ptr<AppModel> makeModel() { return AppModel::make(services()); }

    // How often the permission window was brought to the front.
    int permissionShows() {
        auto window = windows->latest(OnboardingWindow::kTitle);
        return window ? window->orderFrontCount : 0;
    }

    LogCapture logs;
    std::shared_ptr<SimRunLoop> loop = std::make_shared<SimRunLoop>();
    std::shared_ptr<SimFileSystem> fs = std::make_shared<SimFileSystem>();
    std::shared_ptr<SimUUIDSource> uuids = std::make_shared<SimUUIDSource>();
    std::shared_ptr<SimUserDefaults> defaults = std::make_shared<SimUserDefaults>();
    std::shared_ptr<SimKeyboardLayout> layout = std::make_shared<SimKeyboardLayout>();
    std::shared_ptr<SimMenuTracking> menus = std::make_shared<SimMenuTracking>();
    std::shared_ptr<SimOpener> opener = std::make_shared<SimOpener>();
    std::shared_ptr<SimPasteboard> pasteboard = std::make_shared<SimPasteboard>();
    std::shared_ptr<SimAlerts> alerts = std::make_shared<SimAlerts>();
    std::shared_ptr<SimUIPreferences> uiPreferences = std::make_shared<SimUIPreferences>();
    std::shared_ptr<SimAppWindowHost> windows = std::make_shared<SimAppWindowHost>();
    // The recording panel host, unless a test sets another one (the Qt host, to draw).
    std::shared_ptr<SimPanelHost> panels = std::make_shared<SimPanelHost>(loop);
    std::shared_ptr<PanelHost> panelHost;
    std::shared_ptr<SimBookmarks> bookmarks = std::make_shared<SimBookmarks>();
    std::shared_ptr<SimulatedDesktopParts> desktop = makeSimulatedDesktop(loop, /*empty=*/true);
};

// A started model on the simulated desktop of the start command: a laptop panel with an
// external monitor, Notes in front with "Shopping List" focused, and Safari, Terminal,
// Mail and Finder running. The first snapshot has been taken; the log and the stand-ins'
// calls start empty.
class DesktopModelFixture : public AppModelFixture {
protected:
    DesktopModelFixture() { desktop = makeSimulatedDesktop(loop); }

    std::shared_ptr<AppModel> startModel() {
        model = makeModel();
        model->start();
        loop->runPending();
        logs.clear();
        model->placeholderCalls.calls.clear();
        return model;
    }
    SimAccessibility& ax() { return *desktop->accessibility; }
    SimWindowID windowTitled(const std::string& title) {
        for (auto id : ax().windowsFrontToBack())
            if (ax().window(id).title == title) return id;
        ADD_FAILURE() << "no window " << title;
        return -1;
    }
    // The entry of a preset application's window, as the menu at the pointer would take it.
    FocusTracker::Entry entryOf(int pid, const std::string& title) {
        auto window = std::make_shared<AXWindow>(desktop->accessibility, ax().windowElement(windowTitled(title)),
                                                 desktop->accessibility->applicationElement(pid), pid);
        return FocusTracker::Entry{window, *desktop->workspace->application(pid), loop->now()};
    }
    // Every text assigned to lastResult from now on, also repeats.
    std::vector<std::optional<std::string>>& recordResults() {
        resultsToken = model->lastResult.subscribe([this](const std::optional<std::string>& r) { results.push_back(r); });
        return results;
    }

    static constexpr int kSafari = 601, kNotes = 602, kTerminal = 603, kMail = 604;
    std::shared_ptr<AppModel> model;
    std::vector<std::optional<std::string>> results;
    SubscriptionToken resultsToken;
};

} // namespace qb::test
