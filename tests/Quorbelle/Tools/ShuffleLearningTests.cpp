#include "Quorbelle/AppModel.h"
#include "Quorbelle/Tools/ArrangeController.h"
#include "Quorbelle/Tools/ArrangeFixture.h"
#include "Support/GeometryPrinters.h"
#include "WindowCore/MonitorRegistry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qb {
namespace {

constexpr uint32_t kKey1 = 18;
const char* const kGuard = "Arrange first (⌃⌥G), then ⌃⌥S shuffles";

class ShuffleTests : public test::ArrangeFixture {
protected:
    // Windows on the laptop, front to back in the order given (Notes, Terminal, Mail, E, D).
    void windows(int count) {
        const std::vector<std::pair<std::string, std::string>> apps = {
            {"com.example.notes", "Notes"}, {"com.example.terminal", "Terminal"}, {"com.example.mail", "Mail"},
            {"com.example.e", "E"},         {"com.example.d", "D"}};
        for (int i = count - 1; i >= 0; --i) {
            addApp(701 + i, apps[size_t(i)].first, apps[size_t(i)].second);
            ids[size_t(i)] = addWindow(701 + i, apps[size_t(i)].second, Rect(40 + 60 * i, 60 + 20 * i, 500, 400));
        }
        focus(701, ids[0]);
    }
    // Arrange, then pick a card that puts the given windows into the thirds.
    void arrangeInto(std::vector<int> placed) {
        openWith({thirdsFor(std::move(placed))});
        ASSERT_TRUE(press(kKey1));
        ASSERT_TRUE(arranger().plan);
    }
    std::vector<std::string> shownNames() {
        std::vector<std::string> out;
        for (const auto& item : arranger().plan->shown) out.push_back(*item.app.localizedName);
        return out;
    }
    // Every placed window sits exactly on the piece its area names.
    void expectOnTheirPieces() {
        const auto& plan = *arranger().plan;
        ASSERT_EQ(plan.area.size(), plan.shown.size());
        for (size_t i = 0; i < plan.shown.size(); ++i) {
            auto frame = plan.shown[i].window->frame();
            ASSERT_TRUE(frame);
            EXPECT_EQ(Geometry::flipped(*frame, 982), thirdFrame(plan.area[i])) << shownNames()[i];
        }
    }
    // Moves a window so that its frame in screen coordinates is `frame`.
    void moveTo(SimWindowID id, Rect frame) {
        ax().updateWindow(id, [&](SimWindow& w) { w.frame = Geometry::flipped(frame, 982); });
    }
    std::map<std::string, CellRange> learned() {
        return model->corrections().corrections(MonitorConfiguration(model->displays.get()).key(), thirds(),
                                                thirdPieces());
    }

    SimWindowID ids[5] = {};
};

TEST_F(ShuffleTests, FiveCollectedThreePlacedBringInTheNextWindowsFromTheStartAgain) {
    windows(5);
    startModel();
    arrangeInto({0, 1, 2});
    EXPECT_EQ(shownNames(), (std::vector<std::string>{"Notes", "Terminal", "Mail"}));

    arranger().shuffle();
    EXPECT_EQ(model->lastResult.get(), "Shuffled in: E, D, Notes");  // positions 3, 4 and 0
    EXPECT_EQ(arranger().plan->offset, 3);
    EXPECT_EQ(shownNames(), (std::vector<std::string>{"E", "D", "Notes"}));
    expectOnTheirPieces();

    arranger().shuffle();
    EXPECT_EQ(model->lastResult.get(), "Shuffled in: Terminal, Mail, E");  // positions 1, 2 and 3
    EXPECT_EQ(arranger().plan->offset, 1);
    expectOnTheirPieces();
    EXPECT_TRUE(logs.contains("Shuffle on Terminal → exact=1"));
}

TEST_F(ShuffleTests, OneOfTwoPlacedTakesTurnsWithTheOther) {
    windows(2);
    startModel();
    arrangeInto({0});
    for (const char* name : {"Terminal", "Notes", "Terminal"}) {
        arranger().shuffle();
        EXPECT_EQ(model->lastResult.get(), std::string("Shuffled in: ") + name);
        EXPECT_EQ(shownNames(), std::vector<std::string>{name});
        expectOnTheirPieces();
    }
}

TEST_F(ShuffleTests, AllPlacedRotateThroughEachOthersPlacesAndTheFirstEndsInFront) {
    windows(3);
    startModel();
    arrangeInto({0, 1, 2});
    std::vector<int> activated;
    auto token = desktop->workspace->observeDidActivateApplication(
        [&](const RunningApplication& app) { activated.push_back(app.pid); });

    arranger().shuffle();
    EXPECT_EQ(model->lastResult.get(), "Rotated 3 windows");
    EXPECT_EQ(screenFrame(ids[0]), thirdFrame(1));  // Notes takes Terminal's place
    EXPECT_EQ(screenFrame(ids[1]), thirdFrame(2));
    EXPECT_EQ(screenFrame(ids[2]), thirdFrame(0));
    EXPECT_EQ(arranger().plan->area, (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(arranger().plan->offset, 0);
    EXPECT_EQ(activated, (std::vector<int>{703, 702, 701}));  // Mail, Terminal, Notes
    EXPECT_EQ(ax().windowsFrontToBack()[0], ids[0]);
    EXPECT_EQ(ax().windowsFrontToBack()[1], ids[1]);
}

TEST_F(ShuffleTests, AClosedPlacedWindowDropsOutOfTheRotation) {
    windows(3);
    startModel();
    arrangeInto({0, 1, 2});
    ax().removeWindow(ids[1]);
    arranger().shuffle();
    EXPECT_EQ(model->lastResult.get(), "Rotated 2 windows");
    EXPECT_EQ(shownNames(), (std::vector<std::string>{"Notes", "Mail"}));
    EXPECT_EQ(screenFrame(ids[0]), thirdFrame(2));
    EXPECT_EQ(screenFrame(ids[2]), thirdFrame(0));
    expectOnTheirPieces();
}

TEST_F(ShuffleTests, WithoutAPlanAccessOrItsScreenShuffleOnlySaysArrangeFirst) {
    windows(3);
    startModel();
    struct Case {
        const char* name;
        std::function<void()> setUp;
    };
    const std::vector<Case> cases = {
        {"no plan", [] {}},
        {"no access",
         [&] {
             arrangeInto({0, 1, 2});
             model->isTrusted = false;
         }},
        {"the plan's monitor is gone",
         [&] {
             arrangeInto({0, 1, 2});
             model->displays = std::vector<Display>{external()};
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startModel();
        c.setUp();
        const Rect before = screenFrame(ids[0]);
        auto& results = recordResults();
        results.clear();
        arranger().shuffle();
        EXPECT_EQ(results, (std::vector<std::optional<std::string>>{std::string(kGuard)}));
        EXPECT_EQ(screenFrame(ids[0]), before);
    }
}

TEST_F(ShuffleTests, WhenEveryWindowOfThePlanIsGoneThePlanIsDroppedSilently) {
    windows(2);
    startModel();
    arrangeInto({0, 1});
    ax().removeWindow(ids[0]);
    ax().removeWindow(ids[1]);
    auto& results = recordResults();
    arranger().shuffle();
    EXPECT_FALSE(arranger().plan);
    EXPECT_TRUE(results.empty());
    arranger().shuffle();
    EXPECT_EQ(model->lastResult.get(), kGuard);
}

// Rotation: a window whose application kept it from filling its piece hands that piece on to
// the window taking its place; the watch must not take the newcomer's frame for a move.
TEST_F(ShuffleTests, RotationCarriesThePiecesOverSoNothingFalseIsLearned) {
    windows(3);
    // Terminal cannot be narrower than its piece plus 10 points.
    ax().updateWindow(ids[1], [](SimWindow& w) { w.minSize = Size{514, 100}; });
    startModel();
    arrangeInto({0, 1, 2});
    ASSERT_EQ(screenFrame(ids[1]).width(), 514);
    auto& results = recordResults();

    arranger().shuffle();
    EXPECT_EQ(screenFrame(ids[0]), Rect(504, 0, 514, 958));  // Notes takes Terminal's frame
    EXPECT_EQ(arranger().plan->area, (std::vector<int>{1, 2, 0}));
    loop->advance(2);
    EXPECT_EQ(results, (std::vector<std::optional<std::string>>{std::string("Rotated 3 windows")}));
    EXPECT_TRUE(learned().empty());
}

// The placed windows are all gone and the others fit: they are brought in, not rotated.
TEST_F(ShuffleTests, WhenNoPlacedWindowIsLeftTheOthersAreBroughtIn) {
    windows(3);
    startModel();
    arrangeInto({0, 1});
    ax().removeWindow(ids[0]);
    ax().removeWindow(ids[1]);
    const Rect before = screenFrame(ids[2]);
    arranger().shuffle();
    EXPECT_EQ(model->lastResult.get(), "Shuffled in: Mail");
    EXPECT_EQ(shownNames(), std::vector<std::string>{"Mail"});
    EXPECT_NE(screenFrame(ids[2]), before);
    expectOnTheirPieces();
}

// ---- Learning ---------------------------------------------------------------------------

TEST_F(ShuffleTests, AWindowMovedIntoAnotherPieceIsLearnedWithinTwoSeconds) {
    struct Case {
        double off;  // points every edge lies away from the piece
        bool learns;
    };
    for (const auto& c : {Case{0, true}, Case{16, true}, Case{16.5, false}}) {
        SCOPED_TRACE(c.off);
        resetDesktop();  // no windows or corrections from the case before
        windows(3);
        startModel();
        arrangeInto({0, 1, 2});
        auto& results = recordResults();
        results.clear();
        int changes = 0;
        auto token = model->changed.subscribe([&] { ++changes; });
        const Rect right = thirdFrame(2);
        moveTo(ids[0], Rect(right.x() + c.off, right.y() + c.off, right.width() - 2 * c.off, right.height()));
        loop->advance(2);
        if (c.learns) {
            EXPECT_EQ(results, (std::vector<std::optional<std::string>>{std::string("Learned: Notes → Right")}));
            EXPECT_TRUE(logs.contains("learned: [\"Notes → Right\"]"));
            EXPECT_EQ(learned(), (std::map<std::string, CellRange>{{"com.example.notes", {2, 0, 1, 1}}}));
            EXPECT_EQ(arranger().plan->area[0], 2);
            EXPECT_GE(changes, 2);  // the result, then the change notification
        } else {
            EXPECT_TRUE(results.empty());
            EXPECT_TRUE(learned().empty());
        }
    }
}

TEST_F(ShuffleTests, MovingBackIsLearnedAgainAndAChangedMonitorCombinationPausesLearning) {
    windows(3);
    startModel();
    arrangeInto({0, 1, 2});
    moveTo(ids[0], thirdFrame(2));
    loop->advance(2);
    ASSERT_EQ(model->lastResult.get(), "Learned: Notes → Right");

    // The monitor is unplugged: nothing is learned while the combination differs.
    const auto both = model->displays.get();
    model->displays = std::vector<Display>{laptop()};
    moveTo(ids[0], thirdFrame(0));
    loop->advance(10);
    EXPECT_EQ(model->lastResult.get(), "Learned: Notes → Right");
    // It comes back within the 30 minutes: the move back is learned.
    model->displays = both;
    loop->advance(2);
    EXPECT_EQ(model->lastResult.get(), "Learned: Notes → Left");
    auto key = arranger().plan->setupKey + "|" + thirds().id + "|" + LayoutSuggester::pieceSignature(thirdPieces());
    EXPECT_EQ(model->corrections().data.at(key).at("com.example.notes"), (CellRange{0, 0, 1, 1}));
}

TEST_F(ShuffleTests, TheWatchEndsThirtyMinutesAfterTheLatestArrangeOrShuffle) {
    windows(3);
    startModel();
    arrangeInto({0, 1, 2});
    loop->advance(600);
    arranger().shuffle();  // restarts the watch: it ends 1800 s from now
    const Date end = loop->now().addingTimeInterval(1800);
    EXPECT_EQ(arranger().watchUntil, end);
    loop->advance(1796);
    ASSERT_TRUE(arranger().watchTimer->isValid());
    auto& results = recordResults();
    loop->advance(4);  // the tick at the end stops the watch
    EXPECT_FALSE(arranger().watchTimer->isValid());
    ASSERT_EQ(screenFrame(ids[0]), thirdFrame(1));  // rotated there
    moveTo(ids[0], thirdFrame(0));
    loop->advance(10);
    EXPECT_TRUE(results.empty());
}

TEST(AreaName, ZoneNameElseTheRangesName) {
    GridSpec halves;
    halves.id = "halves";
    halves.columns = {1, 1};
    halves.rows = {1, 1};
    halves.explicitZones = {{"Left Half", {0, 0, 1, 2}}, {"Right Half", {1, 0, 1, 2}}};
    GridSpec cells;
    cells.id = "cells";
    cells.columns = {1, 1, 1};
    cells.rows = {1, 1};
    struct Case {
        const GridSpec* grid;
        CellRange range;
        std::string name;
    };
    const std::vector<Case> cases = {
        {&halves, {0, 0, 1, 2}, "Left Half"},
        {&halves, {1, 0, 1, 2}, "Right Half"},
        {&halves, {0, 0, 1, 1}, "Top Left"},               // no zone: the cell's name
        {&halves, {0, 0, 2, 1}, "Top Left – Top Right"},   // no zone: first – last
        {&cells, {1, 1, 1, 1}, "Bottom Center"},           // a cell of a grid of cells is a zone
        {&cells, {0, 0, 2, 2}, "Top Left – Bottom Center"},
    };
    for (const auto& c : cases) EXPECT_EQ(areaName(c.range, *c.grid), c.name);
}

} // namespace
} // namespace qb
