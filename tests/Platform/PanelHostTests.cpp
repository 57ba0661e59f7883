#include "Platform/Sim/SimPanelHost.h"
#include "Platform/Sim/SimRunLoop.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qb {
namespace {

// A content that writes down the input it gets.
class InputLog : public PanelContent {
public:
    void mouseMoved(std::optional<Point> at) override {
        events.push_back(at ? "move " + text(*at) : std::string("left"));
    }
    void mouseDown(Point at) override { events.push_back("down " + text(at)); }
    void mouseUp(Point at) override { events.push_back("up " + text(at)); }
    bool keyDown(uint16_t keyCode, uint64_t) override {
        events.push_back("key " + std::to_string(keyCode));
        return keyCode != 99;  // 99 passes on
    }
    void poke() { notifyChanged(); }
    std::vector<std::string> events;

private:
    static std::string text(Point p) { return std::to_string(int(p.x)) + "," + std::to_string(int(p.y)); }
};

class PanelHostTests : public ::testing::Test {
protected:
    std::shared_ptr<SimRunLoop> loop = std::make_shared<SimRunLoop>();
    std::shared_ptr<SimPanelHost> host = std::make_shared<SimPanelHost>(loop);
};

TEST_F(PanelHostTests, ThePanelKeepsItsSpecAndEveryCallIsRecordedInOrder) {
    auto toast = host->makePanel(PanelSpec::clickThrough(PanelLevel::status, 0x149));
    auto arrange = host->makePanel(PanelSpec::keyable());
    EXPECT_EQ(arrange->spec().level, 101);
    EXPECT_EQ(arrange->spec().collectionBehavior, 0x109u);
    EXPECT_TRUE(arrange->spec().canBecomeKey);
    EXPECT_FALSE(arrange->spec().ignoresMouse);
    EXPECT_TRUE(toast->spec().ignoresMouse);
    // A new panel: hidden, zero frame, opaque, no content.
    EXPECT_FALSE(toast->isVisible());
    EXPECT_EQ(toast->frame(), Rect());
    EXPECT_EQ(toast->alpha(), 1);
    EXPECT_EQ(toast->content(), nullptr);

    toast->setFrame(Rect(436, 53, 640, 64));
    toast->setAlpha(0);
    toast->orderFrontRegardless();
    toast->fadeAlpha(1, 0.14);
    arrange->makeKeyAndOrderFront();
    toast->orderOut();
    EXPECT_EQ(host->calls(),
              (std::vector<std::string>{
                  "1 make level=25 nonActivating=1 canBecomeKey=0 ignoresMouse=1 collection=0x149 clear=1 shadow=0",
                  "2 make level=101 nonActivating=1 canBecomeKey=1 ignoresMouse=0 collection=0x109 clear=1 shadow=0",
                  "1 setFrame (436, 53, 640, 64)", "1 setAlpha 0", "1 orderFront", "1 fade 1 0.14",
                  "2 makeKeyAndOrderFront", "1 orderOut"}));
    EXPECT_EQ(host->callsOf(2), (std::vector<std::string>{
                                    "make level=101 nonActivating=1 canBecomeKey=1 ignoresMouse=0 collection=0x109 "
                                    "clear=1 shadow=0",
                                    "makeKeyAndOrderFront"}));
    EXPECT_EQ(toast->frame(), Rect(436, 53, 640, 64));
    EXPECT_FALSE(toast->isVisible());
    EXPECT_TRUE(arrange->isVisible());
}

// A fade runs on the run loop's clock: a test can stand inside it.
TEST_F(PanelHostTests, AFadeEndsOnTheClockAndItsCompletionRunsThenOnce) {
    auto panel = host->makePanel(PanelSpec::clickThrough(25, 0x151));
    panel->setAlpha(0);
    panel->orderFrontRegardless();
    std::vector<double> completions;
    panel->fadeAlpha(1, 0.12, [&] { completions.push_back(loop->monotonic()); });
    EXPECT_TRUE(panel->isFading());
    loop->advance(0.06);
    EXPECT_NEAR(panel->alpha(), 0.5, 1e-9);
    EXPECT_TRUE(completions.empty());
    loop->advance(0.06);
    EXPECT_EQ(panel->alpha(), 1);
    EXPECT_FALSE(panel->isFading());
    EXPECT_EQ(completions, std::vector<double>{0.12});
    loop->advance(5);
    EXPECT_EQ(completions.size(), 1u);
}

// Where frames are drawn on a ticker, the frame drawn as a fade starts already shows its first
// step: a panel faded in as it is shown does not stay blank for a frame. It still ends on time.
TEST_F(PanelHostTests, AFadeOnATickingHostShowsItsFirstStepAtOnceAndEndsOnTime) {
    struct TickingHost : SimPanelHost {
        explicit TickingHost(std::shared_ptr<SimRunLoop> loop) : SimPanelHost(std::move(loop)) { setFrameInterval(0.02); }
    };
    auto ticking = std::make_shared<TickingHost>(loop);
    auto panel = ticking->makePanel(PanelSpec::clickThrough(25, 0x151));
    panel->setAlpha(0);
    panel->orderFrontRegardless();
    bool done = false;
    panel->fadeAlpha(1, 0.18, [&] { done = true; });
    EXPECT_NEAR(panel->alpha(), 0.1, 1e-9) << "one frame's step of 0.2 s";
    loop->advance(0.08);
    EXPECT_NEAR(panel->alpha(), 0.5, 1e-9);
    loop->advance(0.1);
    EXPECT_TRUE(done);
    EXPECT_EQ(panel->alpha(), 1);
    EXPECT_FALSE(panel->isFading());
}

TEST_F(PanelHostTests, ALaterAlphaOrFadeTakesOverButTheEarlierCompletionStillRunsAtItsEnd) {
    struct Case {
        const char* name;
        bool laterIsFade;
        double expectedAtFirstEnd;  // the opacity when the first fade's time is over (halfway through a second)
    };
    for (const Case c : {Case{"alpha", false, 1.0}, Case{"fade", true, 0.8}}) {
        auto panel = host->makePanel(PanelSpec::clickThrough(25, 0x149));
        panel->orderFrontRegardless();
        bool firstDone = false, secondDone = false;
        panel->fadeAlpha(0, 0.25, [&] { firstDone = true; });
        loop->advance(0.1);
        if (c.laterIsFade) {
            panel->fadeAlpha(1, 0.3, [&] { secondDone = true; });
            EXPECT_NEAR(panel->alpha(), 0.6, 1e-9) << c.name;  // it starts where the first one was
        } else {
            panel->setAlpha(1);
        }
        loop->advance(0.15);  // the first fade's end
        EXPECT_TRUE(firstDone) << c.name;
        EXPECT_NEAR(panel->alpha(), c.expectedAtFirstEnd, 1e-9) << c.name;  // not its 0
        loop->advance(0.15);
        EXPECT_EQ(panel->alpha(), 1) << c.name;
        EXPECT_EQ(secondDone, c.laterIsFade) << c.name;
        EXPECT_FALSE(panel->isFading()) << c.name;
    }
}

TEST_F(PanelHostTests, AFadeOfNoDurationSetsTheAlphaAtOnceAndCompletesOnTheNextTurn) {
    auto panel = host->makePanel(PanelSpec::clickThrough(25, 0x149));
    bool done = false;
    panel->setAlpha(0);
    panel->fadeAlpha(1, 0, [&] { done = true; });
    EXPECT_EQ(panel->alpha(), 1);
    EXPECT_FALSE(panel->isFading());
    EXPECT_FALSE(done);
    loop->runPending();
    EXPECT_TRUE(done);
    EXPECT_EQ(loop->monotonic(), 0);
}

TEST_F(PanelHostTests, OnlyAKeyCapablePanelBecomesKeyAndItResignsWhenAnotherTakesOverOrItGoes) {
    auto first = host->makePanel(PanelSpec::keyable());
    auto second = host->makePanel(PanelSpec::keyable());
    auto plain = host->makePanel(PanelSpec::clickThrough(25, 0x109));
    int firstResigned = 0, secondResigned = 0;
    auto t1 = first->observeResignKey([&] { ++firstResigned; });
    auto t2 = second->observeResignKey([&] { ++secondResigned; });

    plain->makeKeyAndOrderFront();
    EXPECT_TRUE(plain->isVisible());
    EXPECT_FALSE(plain->isKey());

    first->makeKeyAndOrderFront();
    EXPECT_TRUE(first->isKey());
    first->makeKeyAndOrderFront();  // again: no resign
    EXPECT_EQ(firstResigned, 0);
    second->makeKeyAndOrderFront();
    EXPECT_TRUE(second->isKey());
    EXPECT_FALSE(first->isKey());
    EXPECT_EQ(firstResigned, 1);
    EXPECT_EQ(host->keyPanel(), second);

    second->orderOut();
    EXPECT_FALSE(second->isKey());
    EXPECT_EQ(secondResigned, 1);
    EXPECT_EQ(host->keyPanel(), nullptr);

    first->makeKeyAndOrderFront();
    host->resignKey();  // the user works elsewhere
    EXPECT_FALSE(first->isKey());
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(firstResigned, 2);
}

TEST_F(PanelHostTests, PanelsStackByLevelThenByTheOrderTheyCameToTheFront) {
    auto dim = host->makePanel(PanelSpec::clickThrough(PanelLevel::floatingDim, 0x251));
    auto ring = host->makePanel(PanelSpec::keyable());
    auto overlay = host->makePanel(PanelSpec::clickThrough(PanelLevel::status, 0x151));
    auto toast = host->makePanel(PanelSpec::clickThrough(PanelLevel::status, 0x149));
    ring->makeKeyAndOrderFront();
    toast->orderFrontRegardless();
    overlay->orderFrontRegardless();
    dim->orderFrontRegardless();
    auto order = [&] {
        std::vector<int> out;
        for (const auto& p : host->visiblePanelsBackToFront()) out.push_back(p->number());
        return out;
    };
    EXPECT_EQ(order(), (std::vector<int>{1, 4, 3, 2}));
    toast->orderFrontRegardless();
    EXPECT_EQ(order(), (std::vector<int>{1, 3, 4, 2}));
    overlay->orderOut();
    EXPECT_EQ(order(), (std::vector<int>{1, 4, 2}));
}

// Clicks pass through panels that ignore the mouse; a panel that takes it gets the click in
// its own coordinates (points from its top-left, y down) and, when key-capable, becomes key.
TEST_F(PanelHostTests, ThePointerReachesTheFrontPanelThatTakesTheMouseInPanelCoordinates) {
    auto card = host->makePanel(PanelSpec::keyable());
    auto log = std::make_shared<InputLog>();
    card->setContent(log);
    card->setFrame(Rect(100, 100, 400, 200));
    card->orderFrontRegardless();
    auto overlay = host->makePanel(PanelSpec::clickThrough(25, 0x151));
    auto overlayLog = std::make_shared<InputLog>();
    overlay->setContent(overlayLog);
    overlay->setFrame(Rect(0, 0, 1000, 1000));
    overlay->orderFrontRegardless();

    EXPECT_TRUE(host->mouseDown({110, 290}));  // 10 right of the left edge, 10 below the top
    EXPECT_TRUE(host->mouseUp({120, 280}));
    EXPECT_TRUE(card->isKey());
    EXPECT_EQ(log->events, (std::vector<std::string>{"down 10,10", "up 20,20"}));
    EXPECT_TRUE(overlayLog->events.empty());

    host->mouseMoved({300, 200});
    host->mouseMoved({600, 600});
    EXPECT_EQ(log->events, (std::vector<std::string>{"down 10,10", "up 20,20", "move 200,100", "left"}));

    // Keys go to the key panel's content; one it refuses passes on.
    EXPECT_TRUE(host->keyDown(53, 0));
    EXPECT_FALSE(host->keyDown(99, 0));

    // Outside every panel that takes the mouse: the press reaches the desktop and the key
    // panel resigns.
    EXPECT_FALSE(host->mouseDown({600, 600}));
    EXPECT_FALSE(host->mouseUp({600, 600}));
    EXPECT_FALSE(card->isKey());
    EXPECT_FALSE(host->keyDown(53, 0));
    EXPECT_TRUE(overlayLog->events.empty());

    // A hidden panel takes nothing.
    card->orderOut();
    EXPECT_FALSE(host->mouseDown({110, 290}));
    EXPECT_FALSE(host->panelAt({110, 290}));
}

TEST_F(PanelHostTests, ChangesOfShownPanelsAndTheirContentAreAnnounced) {
    int changes = 0;
    auto token = host->observeChanges([&] { ++changes; });
    auto panel = host->makePanel(PanelSpec::clickThrough(25, 0x149));
    auto content = std::make_shared<InputLog>();
    panel->setContent(content);
    panel->setFrame(Rect(0, 0, 10, 10));
    content->poke();
    EXPECT_EQ(changes, 0);  // nothing shows yet
    panel->orderFrontRegardless();
    EXPECT_EQ(changes, 1);
    content->poke();
    panel->setFrame(Rect(0, 0, 20, 20));
    panel->setAlpha(0.5);
    EXPECT_EQ(changes, 4);
    // Content that was replaced no longer redraws the panel.
    panel->setContent(std::make_shared<InputLog>());
    const int before = changes;
    content->poke();
    EXPECT_EQ(changes, before);
}

TEST_F(PanelHostTests, APictureNeedsContentAndAnswersWhatTheSimulationSays) {
    auto panel = host->makePanel(PanelSpec::clickThrough(25, 0x149));
    EXPECT_FALSE(panel->writePNG("/tmp/x.png"));
    panel->setContent(std::make_shared<InputLog>());
    EXPECT_TRUE(panel->writePNG("/tmp/x.png"));
    host->pngResult = false;
    EXPECT_FALSE(panel->writePNG("/tmp/x.png"));
    EXPECT_EQ(host->callsOf(1).back(), "writePNG /tmp/x.png");
}

} // namespace
} // namespace qb
