#include "Platform/Sim/SimPanelHost.h"
#include "Platform/Sim/SimRunLoop.h"
#include "Platform/Sim/SimUIPreferences.h"
#include "Platform/Sim/SimUserDefaults.h"
#include "Quorbelle/Feedback/HighlightSettings.h"
#include "Quorbelle/Feedback/OverlayModel.h"
#include "Quorbelle/Feedback/ZoneOverlay.h"
#include "Support/Grids.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qb {
namespace {

class ZoneOverlayTests : public ::testing::Test {
protected:
    std::vector<std::string> calls() {
        auto c = host->calls();
        host->clearCalls();
        return c;
    }

    std::shared_ptr<SimRunLoop> loop = std::make_shared<SimRunLoop>();
    std::shared_ptr<SimPanelHost> host = std::make_shared<SimPanelHost>(loop);
    std::shared_ptr<SimUIPreferences> preferences = std::make_shared<SimUIPreferences>();
    HighlightSettings highlight{std::make_shared<SimUserDefaults>(), preferences};
    std::unique_ptr<ZoneOverlay> overlay = std::make_unique<ZoneOverlay>(host, loop, preferences, highlight);
    Display laptop{1, "Laptop", Rect(0, 0, 1512, 982), Rect(0, 0, 1512, 958), std::string("LAPTOP")};
    Display external{2, "External", Rect(1512, 0, 2560, 1440), Rect(1512, 0, 2560, 1416), std::string("EXTERNAL")};
    ZoneOverlay::Content zones = ZoneOverlay::Content::of(test::grid({1, 1}, {1}));
};

const char* const kMake =
    "1 make level=25 nonActivating=1 canBecomeKey=0 ignoresMouse=1 collection=0x151 clear=1 shadow=0";

// A hidden panel fades in; a visible one only takes the new content; the frame is set only
// when it differs.
TEST_F(ZoneOverlayTests, APanelFadesInOnlyFromHiddenAndItsFrameIsSetOnlyWhenItChanges) {
    overlay->show(zones, laptop);
    EXPECT_EQ(calls(), (std::vector<std::string>{kMake, "1 setContent", "1 setFrame (0, 0, 1512, 982)", "1 setAlpha 0",
                                                 "1 orderFront", "1 fade 1 0.12"}));
    auto panel = overlay->panel("LAPTOP");
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->isVisible());
    loop->advance(0.06);
    EXPECT_NEAR(panel->alpha(), 0.5, 1e-9);
    loop->advance(0.06);
    EXPECT_EQ(panel->alpha(), 1);

    // Visible: the content changes in place, nothing else happens.
    ZoneOverlay::Content lit = zones;
    lit.highlighted = 1;
    overlay->show(lit, laptop);
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(overlay->model("LAPTOP")->content(), lit);

    // The display was reshaped: the panel follows on this show, not before.
    Display wider = laptop;
    wider.frame = Rect(0, 0, 1728, 1117);
    overlay->show(lit, wider);
    EXPECT_EQ(calls(), std::vector<std::string>{"1 setFrame (0, 0, 1728, 1117)"});
    EXPECT_EQ(overlay->model("LAPTOP")->display(), wider);

    // Hidden again: the next show fades in anew.
    overlay->hide("LAPTOP");
    overlay->show(lit, wider);
    EXPECT_EQ(calls(), (std::vector<std::string>{"1 orderOut", "1 setAlpha 0", "1 orderFront", "1 fade 1 0.12"}));
}

// The model takes the content first, then the display; each is a change the panel redraws on.
TEST_F(ZoneOverlayTests, TheModelPublishesTheContentThenTheDisplay) {
    overlay->show(zones, laptop);
    auto model = overlay->model("LAPTOP");
    std::vector<std::string> seen;
    auto token = model->observeChanges([&] {
        seen.push_back(std::string(model->content()->highlighted ? "lit" : "plain") + " on " + model->display()->name);
    });
    ZoneOverlay::Content lit = zones;
    lit.highlighted = 0;
    Display renamed = laptop;
    renamed.name = "Renamed";
    overlay->show(lit, renamed);
    EXPECT_EQ(seen, (std::vector<std::string>{"lit on Laptop", "lit on Renamed"}));
    // A new highlight look redraws too.
    highlight.applyStyle(HighlightSettings::Style::crisp);
    EXPECT_EQ(seen.size(), 3u);
}

TEST_F(ZoneOverlayTests, UnderReduceMotionThePanelShowsAtFullAlphaAtOnce) {
    preferences->reduceMotionOn = true;
    overlay->show(zones, laptop);
    EXPECT_EQ(host->callsOf(1).back(), "fade 1 0");
    EXPECT_EQ(overlay->panel("LAPTOP")->alpha(), 1);
    EXPECT_FALSE(overlay->panel("LAPTOP")->isFading());
}

// The first flash's hide is never cancelled: it hides the second flash's content early, and
// the second hide then finds the panel hidden.
TEST_F(ZoneOverlayTests, TwoFlashesWithinTheirTimeAreBothHiddenByTheFirstHide) {
    overlay->flash(zones, laptop, ZoneOverlay::kFlashSeconds);
    loop->advance(0.5);
    ZoneOverlay::Content second = zones;
    second.highlighted = 1;
    overlay->flash(second, laptop, ZoneOverlay::kFlashSeconds);
    host->clearCalls();
    loop->advance(0.7);  // 1.2 s after the first
    EXPECT_FALSE(overlay->panel("LAPTOP")->isVisible());
    EXPECT_EQ(overlay->model("LAPTOP")->content(), second);  // the model keeps its last content
    EXPECT_EQ(calls(), std::vector<std::string>{"1 orderOut"});
    loop->advance(0.5);  // 1.2 s after the second: nothing left to hide
    EXPECT_TRUE(calls().empty());
}

TEST_F(ZoneOverlayTests, AShowDuringAFlashIsHiddenWhenTheFlashEndsAndTheNextShowFadesInAgain) {
    overlay->flash(zones, laptop, 1.2);
    loop->advance(0.6);
    ZoneOverlay::Content drag = zones;
    drag.style = ZoneOverlay::Style::dragging;
    drag.target = CellRange{0, 0, 1, 1};
    overlay->show(drag, laptop);
    loop->advance(0.6);
    EXPECT_FALSE(overlay->panel("LAPTOP")->isVisible());  // although the drag goes on
    host->clearCalls();
    drag.target = CellRange{1, 0, 1, 1};
    overlay->show(drag, laptop);
    EXPECT_EQ(calls(), (std::vector<std::string>{"1 setAlpha 0", "1 orderFront", "1 fade 1 0.12"}));
}

TEST_F(ZoneOverlayTests, HidingEverythingReachesDisplaysThatHaveSinceDisconnected) {
    overlay->show(zones, laptop);
    overlay->show(zones, external);  // panel 2
    // The external monitor goes away; its panel and model stay.
    host->clearCalls();
    overlay->hide("NOT-THERE");
    overlay->hide();
    EXPECT_EQ(calls(), (std::vector<std::string>{"2 orderOut", "1 orderOut"}));  // by monitor identifier
    EXPECT_FALSE(overlay->panel("EXTERNAL")->isVisible());
    EXPECT_EQ(overlay->model("EXTERNAL")->content(), zones);
    overlay->hide("EXTERNAL");  // already hidden: nothing
    overlay->hide();
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(overlay->panel("NOT-THERE"), nullptr);
    EXPECT_EQ(overlay->model("NOT-THERE"), nullptr);
}

TEST_F(ZoneOverlayTests, AFlashThatOutlivesTheOverlayDoesNothing) {
    overlay->flash(zones, laptop, 1.2);
    auto panel = overlay->panel("LAPTOP");
    overlay.reset();
    host->clearCalls();
    loop->advance(2);
    EXPECT_TRUE(calls().empty());
    EXPECT_TRUE(panel->isVisible());
}

TEST_F(ZoneOverlayTests, ASnapshotIsThePanelsPictureAndNothingWithoutAPanel) {
    overlay->snapshot("LAPTOP", "/tmp/overlay.png");
    EXPECT_TRUE(calls().empty());
    overlay->show(zones, laptop);
    host->clearCalls();
    overlay->snapshot("LAPTOP", "/tmp/overlay.png");
    EXPECT_EQ(calls(), std::vector<std::string>{"1 writePNG /tmp/overlay.png"});
}

// A drop target that moves springs there (0.14 s response, damping 0.85); under Reduce
// Motion it jumps.
TEST_F(ZoneOverlayTests, AMovingDropTargetSpringsToItsNewCellsUnlessMotionIsReduced) {
    ZoneOverlay::Content drag = zones;
    drag.style = ZoneOverlay::Style::dragging;
    drag.target = CellRange{0, 0, 1, 1};
    overlay->show(drag, laptop);
    auto model = overlay->model("LAPTOP");
    const Rect left = GridLayout::frame(CellRange{0, 0, 1, 1}, drag.spec, laptop.visibleFrame);
    const Rect right = GridLayout::frame(CellRange{1, 0, 1, 1}, drag.spec, laptop.visibleFrame);
    EXPECT_EQ(model->dropTargetFrame(), left);
    EXPECT_FALSE(model->isSpringing());

    drag.target = CellRange{1, 0, 1, 1};
    overlay->show(drag, laptop);
    EXPECT_EQ(model->dropTargetFrame(), left);  // it starts where it was
    EXPECT_TRUE(model->isSpringing());
    int redraws = 0;
    auto token = model->observeChanges([&] { ++redraws; });
    loop->advance(0.05);
    const double x = model->dropTargetFrame()->minX();
    EXPECT_GT(x, left.minX() + 0.3 * (right.minX() - left.minX()));
    EXPECT_LT(x, right.minX());
    EXPECT_GE(redraws, 2);  // frames of the spring
    EXPECT_DOUBLE_EQ(OverlayModel::kTargetSpring.remaining(0), 1);
    // An underdamped spring overshoots a little before it settles.
    double lowest = 1;
    for (double t = 0; t < 0.2; t += 0.001) lowest = std::min(lowest, OverlayModel::kTargetSpring.remaining(t));
    EXPECT_LT(lowest, 0);
    EXPECT_GT(lowest, -0.02);
    loop->advance(0.25);
    EXPECT_FALSE(model->isSpringing());
    EXPECT_EQ(model->dropTargetFrame(), right);
    EXPECT_TRUE(loop->repeatingTimers().empty());

    preferences->reduceMotionOn = true;
    drag.target = CellRange{0, 0, 1, 1};
    overlay->show(drag, laptop);
    EXPECT_FALSE(model->isSpringing());
    EXPECT_EQ(model->dropTargetFrame(), left);
    EXPECT_TRUE(loop->repeatingTimers().empty());
}

} // namespace
} // namespace qb
