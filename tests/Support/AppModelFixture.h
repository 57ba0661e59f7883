#pragma once
// An application model on the simulated desktop, driven by the virtual clock.
#include "Platform/Sim/SimAccessibility.h"
#include "Quorbelle/AppModel.h"
#include "Quorbelle/UI/SimulatedDesktop.h"
#include "Support/LogCapture.h"
#include "Support/SimAppServices.h"

#include <gtest/gtest.h>

#include <memory>

namespace qb::test {

// Runs the simulated loop until the model's moves, and what waited for them, have ended
// (an animated move's frames are steps on the loop's timer).
inline void finishMoves(SimRunLoop& loop, const AppModel& model, double maxSeconds = 5) {
    loop.runPending();  // a move handed to the loop starts now
    EXPECT_TRUE(loop.runUntil([&] { return !model.isMoving(); }, maxSeconds));
}

class AppModelFixture : public ::testing::Test, protected SimAppServices {
protected:
    AppModelFixture() { setKeyboardLayout(layout); }
    ~AppModelFixture() override { setKeyboardLayout(nullptr); }

    AppServices services() { return SimAppServices::services(*desktop); }
    std::shared_ptr<AppModel> makeModel() { return AppModel::make(services()); }

    // How often the permission window was brought to the front.
    int permissionShows() {
        auto window = windows->latest(OnboardingWindow::kTitle);
        return window ? window->orderFrontCount : 0;
    }

    LogCapture logs;
    std::shared_ptr<SimulatedDesktopParts> desktop = makeSimulatedDesktop(loop, /*empty=*/true);
};

// A started model on the simulated desktop of the start command: a laptop panel with an
// external monitor, Notes in front with "Shopping List" focused, and Safari, Terminal,
// Mail and Finder running. The first snapshot has been taken; the log starts empty.
class DesktopModelFixture : public AppModelFixture {
protected:
    DesktopModelFixture() { desktop = makeSimulatedDesktop(loop); }

    // Started with the program's windows shown by `windows` (real Qt windows) when given.
    std::shared_ptr<AppModel> startModel(std::shared_ptr<AppWindowHost> windows = nullptr) {
        auto s = services();
        if (windows) s.windows = std::move(windows);
        // One copy runs at a time: the copy before quits first, and the system takes back its
        // keys as it does from a process that ended.
        if (model) model->hotkeys().unregisterAll();
        model.reset();
        model = AppModel::make(s);
        model->start();
        loop->runPending();
        logs.clear();
        return model;
    }
    SimAccessibility& ax() { return *desktop->accessibility; }
    void finishMoves() { test::finishMoves(*loop, *model); }
    // Saves the grid as a custom one under the id and makes it the display's grid.
    void useCustomGrid(GridSpec grid, const std::string& id, const std::string& monitorID) {
        grid.id = id;
        model->grids().saveCustom(grid);
        model->grids().assign(id, monitorID);
    }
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
