#pragma once
// The started model on the simulated desktop (laptop panel and Studio 27) with the grid
// editor at hand: what the overlay shows, the editor's windows and a fixed source of UUIDs.
#include "Quorbelle/Editor/GridEditorView.h"
#include "Quorbelle/Feedback/OverlayModel.h"
#include "Quorbelle/Editor/GridEditorWindow.h"
#include "Platform/Support/BasicPanelHost.h"
#include "Support/AppModelFixture.h"

#include <string>
#include <vector>

namespace qb::test {

// UUIDs whose first eight characters are upper-case letters and digits, as the platform's
// are, so that a custom grid's identifier shows it is lower-cased.
class FixedUUIDs : public UUIDSource {
public:
    std::string newUUID() override { return "AB12CD34-0000-4000-8000-00000000000" + std::to_string(n_++ % 10); }

private:
    int n_ = 0;
};

class GridEditorFixture : public DesktopModelFixture {
protected:
    void SetUp() override {
        auto s = services();
        s.uuids = std::make_shared<FixedUUIDs>();
        model = AppModel::make(s);
        model->start();
        loop->runPending();
        logs.clear();
        ASSERT_EQ(model->displays->size(), 2u);
        laptop = model->displays.get()[0];
        studio = model->displays.get()[1];
        ASSERT_EQ(studio.name, "Studio 27");
    }

    // The newest window the program made: the editor's in these tests.
    std::shared_ptr<SimAppWindow> newestWindow() const {
        const auto& made = windows->made();
        return made.empty() ? nullptr : made.back().lock();
    }

    GridEditorView& open(const Display& display) {
        model->gridEditor().show(display);
        return *model->gridEditor().editor();
    }
    // What the overlay shows on the display now: its content while its panel is visible.
    std::optional<ZoneOverlay::Content> overlayOn(const Display& display) const {
        auto panel = model->overlay().panel(display.monitorID);
        if (!panel || !panel->isVisible()) return std::nullopt;
        return model->overlay().model(display.monitorID)->content();
    }
    // The panel host's calls about the display's overlay panel so far, without its number.
    std::vector<std::string> overlayCallsOf(const Display& display) const {
        auto panel = std::dynamic_pointer_cast<BasicPanel>(model->overlay().panel(display.monitorID));
        return panel ? panels->callsOf(panel->number()) : std::vector<std::string>{};
    }
    // Where a call about the display's panel stands in the host's record of every call.
    long overlayCallIndex(const Display& display, const std::string& call) const {
        auto panel = std::dynamic_pointer_cast<BasicPanel>(model->overlay().panel(display.monitorID));
        if (!panel) return -1;
        const auto& all = panels->calls();
        const std::string wanted = std::to_string(panel->number()) + " " + call;
        for (size_t i = all.size(); i-- > 0;)
            if (all[i] == wanted) return long(i);
        return -1;
    }

    Display laptop, studio;
};

} // namespace qb::test
