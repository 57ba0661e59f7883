#pragma once
// The started model on the simulated desktop (laptop panel and Studio 27) with the grid
// editor at hand: the overlay's calls, the editor's windows and a fixed source of UUIDs.
#include "Quorbelle/Editor/GridEditorView.h"
#include "Quorbelle/Editor/GridEditorWindow.h"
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
        model->placeholderCalls.calls.clear();
        ASSERT_EQ(model->displays->size(), 2u);
        laptop = model->displays.get()[0];
        studio = model->displays.get()[1];
        ASSERT_EQ(studio.name, "Studio 27");
        model->overlay().calls.clear();
    }

    GridEditorView& open(const Display& display) {
        model->gridEditor().show(display);
        return *model->gridEditor().editor();
    }
    std::vector<ZoneOverlay::Call>& overlayCalls() { return model->overlay().calls; }
    const ZoneOverlay::Call& lastOverlayCall() { return overlayCalls().back(); }

    Display laptop, studio;
};

} // namespace qb::test
