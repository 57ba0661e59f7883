#include "Platform/Sim/SimInputEvents.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qb {
namespace {

TEST(InputEventMasks, MasksAreThePlatformsBitsOfEachKind) {
    EXPECT_EQ(kKeyDownMask, 0x400u);
    EXPECT_EQ(eventMask(InputEventType::keyDown) | eventMask(InputEventType::flagsChanged), 0x1400u);
    EXPECT_EQ(eventMask(InputEventType::leftMouseDown) | eventMask(InputEventType::leftMouseUp) |
                  eventMask(InputEventType::leftMouseDragged) | eventMask(InputEventType::flagsChanged),
              0x1046u);
    EXPECT_EQ(eventMask(InputEventType::leftMouseDown) | eventMask(InputEventType::keyDown) |
                  eventMask(InputEventType::flagsChanged),
              0x1402u);
}

// Each kind reaches exactly the monitors whose mask holds it, local and global alike.
TEST(SimInputEvents, EachKindReachesOnlyTheMonitorsWhoseMaskHoldsIt) {
    SimInputEvents events;
    std::vector<std::string> seen;
    auto keys = events.addLocalMonitor(0x400, [&](const InputEvent&) { seen.push_back("local keys"); return false; });
    auto radial = events.addLocalMonitor(0x1400, [&](const InputEvent&) { seen.push_back("local radial"); return false; });
    auto drag = events.addGlobalMonitor(0x1046, [&](const InputEvent&) { seen.push_back("global drag"); });
    auto ring = events.addGlobalMonitor(0x1402, [&](const InputEvent&) { seen.push_back("global radial"); });

    struct Case {
        InputEventType type;
        std::vector<std::string> local, global;
    };
    const std::vector<Case> cases = {
        {InputEventType::keyDown, {"local keys", "local radial"}, {"global radial"}},
        {InputEventType::flagsChanged, {"local radial"}, {"global drag", "global radial"}},
        {InputEventType::leftMouseDown, {}, {"global drag", "global radial"}},
        {InputEventType::leftMouseDragged, {}, {"global drag"}},
        {InputEventType::leftMouseUp, {}, {"global drag"}},
        {InputEventType::keyUp, {}, {}},
        {InputEventType::mouseMoved, {}, {}},
    };
    for (const auto& c : cases) {
        InputEvent e;
        e.type = c.type;
        seen.clear();
        EXPECT_FALSE(events.deliverLocal(e));
        EXPECT_EQ(seen, c.local) << int(c.type);
        seen.clear();
        events.deliverGlobal(e);
        EXPECT_EQ(seen, c.global) << int(c.type);
    }
    EXPECT_EQ(events.localMasks(), (std::vector<InputEventMask>{0x400, 0x1400}));
    EXPECT_EQ(events.globalMasks(), (std::vector<InputEventMask>{0x1046, 0x1402}));
}

TEST(SimInputEvents, ASwallowedEventReachesNoLaterMonitorAndTheHandlerSeesItsFields) {
    SimInputEvents events;
    std::vector<InputEvent> first, second;
    auto a = events.addLocalMonitor(kKeyDownMask, [&](const InputEvent& e) {
        first.push_back(e);
        return e.keyCode == 53;  // Escape is used up here
    });
    auto b = events.addLocalMonitor(kKeyDownMask, [&](const InputEvent& e) {
        second.push_back(e);
        return false;
    });
    const InputEvent escape = InputEvent::keyDown(53, kEventFlagShift | kEventFlagFunction);
    EXPECT_TRUE(events.deliverLocal(escape));
    EXPECT_FALSE(events.deliverLocal(InputEvent::keyDown(18, kEventFlagCommand)));
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0], escape);
    EXPECT_EQ(first[0].modifierFlags, 0x820000u);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].keyCode, 18u);
    EXPECT_EQ(second[0].modifierFlags, 0x100000u);
}

TEST(SimInputEvents, DroppingATokenRemovesTheMonitorEvenFromInsideAHandler) {
    SimInputEvents events;
    std::vector<std::string> seen;
    SubscriptionToken second;
    SubscriptionToken first = events.addLocalMonitor(kKeyDownMask, [&](const InputEvent&) {
        seen.push_back("first");
        first.reset();   // removes itself
        second.reset();  // and the next one, which must not run any more
        return false;
    });
    second = events.addLocalMonitor(kKeyDownMask, [&](const InputEvent&) {
        seen.push_back("second");
        return false;
    });
    SubscriptionToken added;
    auto third = events.addLocalMonitor(kKeyDownMask, [&](const InputEvent&) {
        seen.push_back("third");
        // A monitor added during delivery waits for the next event.
        if (!added) added = events.addLocalMonitor(kKeyDownMask, [&](const InputEvent&) {
            seen.push_back("added");
            return false;
        });
        return false;
    });
    events.deliverLocal(InputEvent::keyDown(1));
    EXPECT_EQ(seen, (std::vector<std::string>{"first", "third"}));
    EXPECT_EQ(events.localMonitorCount(), 2u);
    seen.clear();
    events.deliverLocal(InputEvent::keyDown(1));
    EXPECT_EQ(seen, (std::vector<std::string>{"third", "added"}));
    third.reset();
    added.reset();
    EXPECT_EQ(events.localMonitorCount(), 0u);

    // A token that outlives the service is harmless.
    auto service = std::make_unique<SimInputEvents>();
    auto late = service->addGlobalMonitor(kKeyDownMask, [](const InputEvent&) {});
    service.reset();
    late.reset();
}

} // namespace
} // namespace qb
