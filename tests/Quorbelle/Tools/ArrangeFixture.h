#pragma once
// An application model on a simulated desktop of two displays (the laptop panel at the
// origin and a 27-inch monitor to its right) with applications and windows a test adds
// itself, for the arrange controller.
#include "Platform/Sim/SimDesktopPreset.h"
#include "Platform/Sim/SimPanelHost.h"
#include "Platform/Sim/SimPointer.h"
#include "Quorbelle/Feedback/OverlayModel.h"
#include "Support/AppModelFixture.h"
#include "WindowCore/Geometry.h"

#include <map>
#include <string>
#include <vector>

namespace qb::test {

class ArrangeFixture : public AppModelFixture {
protected:
    using Suggestion = LayoutSuggester::Suggestion;

    ArrangeFixture() {
        resetDesktop();
        uiPreferences->reduceMotionOn = true;  // moves land at once
    }
    // A new desktop with the two displays and nothing on them, and a new settings folder.
    void resetDesktop() {
        desktop = makeSimulatedDesktop(loop, /*empty=*/true);
        desktop->displays->add(SimDesktopPreset::laptop());
        desktop->displays->add(SimDesktopPreset::external27());
        fs = std::make_shared<SimFileSystem>();
    }

    void addApp(int pid, const std::string& bundleID, const std::string& name) {
        desktop->accessibility->addApplication(pid);
        desktop->workspace->addApplication(RunningApplication{pid, bundleID, name});
    }
    // A window in accessibility coordinates (y down from the laptop's top); it opens in front.
    SimWindowID addWindow(int pid, const std::string& title, Rect frame, Size minSize = {}) {
        SimWindow w;
        w.title = title;
        w.frame = frame;
        w.minSize = minSize;
        return desktop->accessibility->addWindow(pid, w);
    }
    // Brings the window and its application to the front, as a click into it does.
    void focus(int pid, SimWindowID window) { desktop->focusWindow(pid, window); }

    std::shared_ptr<AppModel> startModel() {
        panels = std::make_shared<SimPanelHost>(loop);
        model = AppModel::make(services());
        model->start();
        loop->runPending();
        logs.clear();
        return model;
    }

    ArrangeController& arranger() { return model->arranger(); }
    ArrangeState& state() { return *arranger().state; }
    SimAccessibility& ax() { return *desktop->accessibility; }
    const Display& laptop() const { return model->displays->at(0); }
    const Display& external() const { return model->displays->at(1); }
    // Screen coordinates (y up) of a window now.
    Rect screenFrame(SimWindowID id) { return Geometry::flipped(ax().frame(id), 982); }
    std::vector<std::string> itemTitles() {
        std::vector<std::string> out;
        for (const auto& item : arranger().items) out.push_back(item.window->title().value_or("?"));
        return out;
    }
    // The arrange panel, once made.
    std::shared_ptr<Panel> panel() { return model->arranger().panel; }
    bool panelOpen() { return panel() && panel()->isVisible(); }
    // What the zone overlay shows on the display, if anything.
    std::optional<ZoneOverlay::Content> overlayOn(const Display& d) {
        auto overlay = model->overlay().panel(d.monitorID);
        if (!overlay || !overlay->isVisible()) return std::nullopt;
        return model->overlay().model(d.monitorID)->content();
    }
    SimPointer& pointer() { return *desktop->pointer; }
    bool press(uint32_t keyCode) { return desktop->inputEvents->deliverLocal(InputEvent::keyDown(keyCode)); }
    // Every text assigned to lastResult from now on.
    std::vector<std::optional<std::string>>& recordResults() {
        resultsToken = model->lastResult.subscribe([this](const std::optional<std::string>& r) { results.push_back(r); });
        return results;
    }

    // A suggestion on a grid: pieces, window → piece, and window → frame.
    static Suggestion suggestion(const GridSpec& grid, std::vector<CellRange> pieces, std::map<int, int> assignment,
                                 std::map<int, Rect> frames) {
        Suggestion s;
        s.grid = grid;
        s.pieces = std::move(pieces);
        s.assignment = std::move(assignment);
        s.frames = std::move(frames);
        return s;
    }
    // Three columns of the laptop's visible frame (1512 × 958 above y 0), no gap or margin.
    static GridSpec thirds() {
        GridSpec g;
        g.id = "thirds";
        g.name = "Thirds";
        g.columns = {1, 1, 1};
        g.rows = {1};
        return g;
    }
    static std::vector<CellRange> thirdPieces() { return {{0, 0, 1, 1}, {1, 0, 1, 1}, {2, 0, 1, 1}}; }
    // The frame of a piece of the thirds on the laptop, screen coordinates.
    Rect thirdFrame(int piece) { return GridLayout::frame(thirdPieces()[size_t(piece)], thirds(), laptop().visibleFrame); }
    // A suggestion placing the given windows in the thirds, window i in piece i.
    Suggestion thirdsFor(std::vector<int> windows) {
        std::map<int, int> assignment;
        std::map<int, Rect> frames;
        for (size_t p = 0; p < windows.size(); ++p) {
            assignment[windows[p]] = int(p);
            frames[windows[p]] = thirdFrame(int(p));
        }
        return suggestion(thirds(), thirdPieces(), assignment, frames);
    }
    // Opens the panel on the laptop and puts the given suggestions on its cards.
    void openWith(std::vector<Suggestion> suggestions) {
        arranger().arrange();
        ASSERT_TRUE(panelOpen());
        state().suggestions = std::move(suggestions);
        state().selected = state().suggestions->empty() ? -1 : 0;
        // The first card's preview follows a frame later.
        loop->advance(ArrangeController::kPreviewDelay);
    }

    std::shared_ptr<AppModel> model;
    std::vector<std::optional<std::string>> results;
    SubscriptionToken resultsToken;
};

} // namespace qb::test
