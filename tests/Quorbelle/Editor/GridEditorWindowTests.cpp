#include "Support/GeometryPrinters.h"
#include "Support/GridEditorFixture.h"
#include "Support/MonitorDisplay.h"

#include <gtest/gtest.h>

namespace qb {
namespace {

using test::display;

TEST(GridEditorWindowPosition, CentredOnTheFirstOtherDisplayElseNone) {
    const Display a = display("A", Rect(0, 0, 1512, 982), Rect(0, 0, 1512, 958));
    const Display b = display("B", Rect(1512, 0, 2560, 1440), Rect(1512, 0, 2560, 1416));
    const Display c = display("C", Rect(-1920, 0, 1920, 1080), Rect(-1920, 0, 1920, 1080));
    const Size window{1000, 660};
    struct Case {
        std::vector<Display> displays;
        Display edited;
        std::optional<Point> origin;
    };
    const Case cases[] = {
        {{a}, a, std::nullopt},                           // one monitor: the window centres itself
        {{a, b}, b, Point{756 - 500, 479 - 330}},         // on the laptop's visible frame
        {{a, b}, a, Point{2792 - 500, 708 - 330}},        // on Studio 27's
        {{a, b, c}, a, Point{2792 - 500, 708 - 330}},     // the first other one in order
        {{c, a, b}, a, Point{-960 - 500, 540 - 330}},
        {{}, a, std::nullopt},
    };
    for (const auto& k : cases) EXPECT_EQ(GridEditorWindow::position(k.displays, k.edited, window), k.origin);
}

class GridEditorWindowTest : public test::GridEditorFixture {};

TEST_F(GridEditorWindowTest, OpensOverTheOtherMonitorAboveTheOverlayWithAFirstPreview) {
    auto& editor = open(studio);
    ASSERT_EQ(windows->madeCount(), 1u);
    auto w = newestWindow();
    EXPECT_EQ(w->spec.title, "Edit Grid — Studio 27");
    EXPECT_EQ(w->spec.level, 26);
    EXPECT_EQ(w->spec.contentSize, (Size{1000, 660}));
    EXPECT_TRUE(w->spec.closable && w->spec.resizable && w->spec.fullSizeContent);
    EXPECT_FALSE(w->spec.miniaturizable);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->contentAs<GridEditorView>().get(), &editor);
    // The laptop's visible frame is (0, 0, 1512, 958): centre (756, 479).
    EXPECT_EQ(w->calls, (std::vector<std::string>{"origin 256 149", "front"}));
    EXPECT_EQ(windows->activations, 1);
    // Fresh state: the display's grid ("Halves" on Studio 27), first step, nothing selected.
    EXPECT_EQ(editor.draft(), model->grids().grid(studio));
    EXPECT_EQ(editor.draft().id, "halves");
    EXPECT_EQ(editor.original(), editor.draft());
    EXPECT_EQ(editor.step(), EditorStep::split);
    EXPECT_FALSE(editor.selectedZone());
    EXPECT_TRUE(editor.selectedBlocks().empty());
    // Shown once the window is in front: the draft in the blocks style, on Studio 27 only.
    auto shown = overlayOn(studio);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->style, ZoneOverlay::Style::blocks);
    EXPECT_EQ(shown->spec, editor.draft());
    EXPECT_FALSE(overlayOn(laptop));
}

TEST_F(GridEditorWindowTest, WithOneMonitorTheWindowCentresItself) {
    model->displays = std::vector<Display>{laptop};
    open(laptop);
    EXPECT_EQ(newestWindow()->calls, (std::vector<std::string>{"center", "front"}));
    EXPECT_FALSE(newestWindow()->origin);
}

TEST_F(GridEditorWindowTest, ASecondShowClosesTheFirstAndHidesEveryOverlayBeforeTheNewPreview) {
    auto& first = open(studio);
    first.setColumnCount(3);
    ASSERT_TRUE(overlayOn(studio));
    const std::shared_ptr<SimAppWindow> firstWindow = newestWindow();
    auto& second = open(laptop);
    ASSERT_EQ(windows->madeCount(), 2u);
    EXPECT_FALSE(firstWindow->isVisible());
    EXPECT_EQ(firstWindow->calls.back(), "close");
    EXPECT_TRUE(newestWindow()->isVisible());
    EXPECT_EQ(newestWindow()->spec.title, "Edit Grid — Built-in Retina Display");
    // Placed anew, over Studio 27 this time.
    EXPECT_EQ(newestWindow()->origin, (Point{2792 - 500, 708 - 330}));
    // Studio 27's preview went when the first window closed, before the laptop's came.
    EXPECT_FALSE(overlayOn(studio));
    ASSERT_TRUE(overlayOn(laptop));
    const long hidden = overlayCallIndex(studio, "orderOut"), shown = overlayCallIndex(laptop, "orderFront");
    ASSERT_GE(hidden, 0);
    EXPECT_LT(hidden, shown);
    // The first editor's draft is gone; the new one starts from the laptop's grid.
    EXPECT_EQ(second.draft(), model->grids().grid(laptop));
    EXPECT_EQ(overlayOn(laptop)->spec, second.draft());
    EXPECT_EQ(model->grids().grid(studio).columns.size(), 2u);
}

TEST_F(GridEditorWindowTest, EveryWayOfClosingHidesEveryOverlayPanel) {
    struct Case {
        const char* name;
        std::function<void(GridEditorView&)> close;
    };
    const Case cases[] = {
        {"titleBar", [&](GridEditorView&) { newestWindow()->userClose(); }},
        {"cancel", [](GridEditorView& e) { e.cancel(); }},
        {"save", [](GridEditorView& e) { e.save(); }},
    };
    for (const auto& c : cases) {
        auto& editor = open(studio);
        editor.setColumnCount(3);
        // A panel on the laptop as well, left by something else.
        model->overlay().show(ZoneOverlay::Content::of(model->grids().grid(laptop)), laptop);
        const long before = long(panels->calls().size());
        c.close(editor);
        EXPECT_FALSE(newestWindow()->isVisible()) << c.name;
        EXPECT_FALSE(overlayOn(laptop)) << c.name;
        // Studio 27's panel went out at the close (the save's flash shows it again after).
        EXPECT_GE(overlayCallIndex(studio, "orderOut"), before) << c.name;
    }
    // Cancel and the title bar store nothing; only the save changed the grid.
    EXPECT_EQ(model->grids().data().custom.size(), 1u);
}

TEST_F(GridEditorWindowTest, ThePreviewFollowsEveryChangeInEachStepsStyle) {
    auto& editor = open(studio);
    editor.setColumnCount(3);
    auto split = *overlayOn(studio);
    EXPECT_EQ(split.spec.columns.size(), 3u);
    EXPECT_EQ(split.style, ZoneOverlay::Style::blocks);
    EXPECT_FALSE(split.highlighted);
    EXPECT_TRUE(split.blocks.empty());

    editor.nextStep();
    editor.setSelectedBlocks({{1, 0}, {2, 0}});
    editor.newZone();
    auto zones = *overlayOn(studio);
    EXPECT_EQ(zones.style, ZoneOverlay::Style::editingZones);
    ASSERT_TRUE(editor.selectedZone());
    EXPECT_EQ(zones.highlighted, int64_t(*editor.selectedZone()));
    EXPECT_EQ(zones.blocks, (std::set<Block>{{1, 0}, {2, 0}}));
    EXPECT_EQ(zones.spec, editor.draft());
    // Everything else stays empty in both steps.
    for (const auto& c : {split, zones}) {
        EXPECT_FALSE(c.target);
        EXPECT_FALSE(c.hint);
        EXPECT_FALSE(c.targetRect);
        EXPECT_FALSE(c.targetTitle);
        EXPECT_TRUE(c.pieces.empty());
        EXPECT_TRUE(c.labels.empty());
    }
    // Switching steps keeps the draft and the selection.
    editor.setStep(EditorStep::split);
    EXPECT_EQ(editor.selectedBlocks(), (std::set<Block>{{1, 0}, {2, 0}}));
    EXPECT_EQ(overlayOn(studio)->style, ZoneOverlay::Style::blocks);
    // A change that changes nothing is no change: no refresh, no new preview.
    int changes = 0;
    auto token = editor.changed.subscribe([&] { ++changes; });
    editor.setStep(EditorStep::split);
    editor.setGap(editor.draft().gap);
    editor.setSelectedBlocks(editor.selectedBlocks());
    EXPECT_EQ(changes, 0);
    editor.setGap(editor.draft().gap + 1);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(overlayOn(studio)->spec.gap, editor.draft().gap);
}

} // namespace
} // namespace qb
