#include "Platform/Sim/SimFileSystem.h"
#include "Platform/Sim/SimGlobalHotKeys.h"
#include "Platform/Sim/SimKeyboardLayout.h"
#include "Quorbelle/Feedback/Toasts.h"
#include "Quorbelle/HotKeyCenter.h"
#include "Quorbelle/Settings/ShortcutsPane.h"
#include "Support/AppModelFixture.h"
#include "Quorbelle/ShortcutStore.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

#include <thread>

namespace qb {
namespace {

using A = ShortcutAction;

class HotKeyCenterTests : public ::testing::Test {
protected:
    HotKeyCenterTests() { setKeyboardLayout(std::make_shared<SimKeyboardLayout>()); }
    ~HotKeyCenterTests() override { setKeyboardLayout(nullptr); }

    std::vector<uint32_t> registeredIDs() const {
        std::vector<uint32_t> ids;
        for (auto& r : system->registered()) {
            EXPECT_EQ(r.id.signature, fourCharCode("QRBL"));
            ids.push_back(r.id.id);
        }
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    test::LogCapture logs;
    std::shared_ptr<SimFileSystem> fs = std::make_shared<SimFileSystem>();
    std::shared_ptr<SimGlobalHotKeys> system = std::make_shared<SimGlobalHotKeys>();
    ShortcutStore store{fs};
    HotKeyCenter center{system};
};

TEST_F(HotKeyCenterTests, DefaultsRegisterThirtyTwoHotKeysUnderTheirPositions) {
    EXPECT_EQ(fourCharCode("QRBL"), 0x5152424Cu);
    center.registerAll(store, {});
    std::vector<uint32_t> expected;
    for (uint32_t i = 1; i <= 34; ++i)
        if (i != 27 && i != 31) expected.push_back(i);
    EXPECT_EQ(registeredIDs(), expected);
    EXPECT_EQ(center.refs().size(), 32u);
    EXPECT_EQ(center.actions().at(1), A::zone1);
    EXPECT_EQ(center.actions().at(34), A::spacePrevious);
    EXPECT_EQ(system->idFor(18, 0x1800)->id, 1u);
    EXPECT_TRUE(center.failed().empty());
    EXPECT_TRUE(logs.errors().empty());
}

TEST_F(HotKeyCenterTests, AnActionWithANullOverrideIsNeitherRegisteredNorFailed) {
    store.set(std::nullopt, A::zone3);
    center.registerAll(store, {});
    EXPECT_EQ(center.actions().count(3), 0u);
    EXPECT_EQ(center.refs().size(), 31u);
    EXPECT_TRUE(center.failed().empty());
}

TEST_F(HotKeyCenterTests, ATakenCombinationIsListedInFailedAndLogged) {
    system->takeByAnotherProgram(18, 0x1800);  // ⌃⌥1
    system->answerWith(8, 0x1800, 0);          // ⌃⌥C: success reported without a handle
    center.registerAll(store, {});
    EXPECT_EQ(center.failed(), (std::vector<A>{A::zone1, A::center}));
    EXPECT_EQ(center.actions().count(1), 0u);
    EXPECT_EQ(logs.errors(), (std::vector<std::string>{"hotkey ⌃⌥1 for zone1 refused (-9878)",
                                                       "hotkey ⌃⌥C for center refused (0)"}));
}

TEST_F(HotKeyCenterTests, OnAnXSessionTheLogNamesRefusedKeysAsTheKeyboardLabelsThem) {
    HotKeyCenter x11(system, PlatformWords(true));
    system->takeByAnotherProgram(18, 0x1800);  // ⌃⌥1
    system->takeByAnotherProgram(0, 0x1100);   // ⌃⌘A
    x11.registerAll(store, {{KeyCombo{0, 0x1100}, [] {}}});
    EXPECT_EQ(logs.errors(), (std::vector<std::string>{"hotkey Ctrl+Super+A for a project refused",
                                                       "hotkey Ctrl+Alt+1 for zone1 refused (-9878)"}));
    x11.unregisterAll();
}

TEST_F(HotKeyCenterTests, ProjectsComeFirstAndAreNumberedByTheirPlaceInTheList) {
    std::vector<std::string> ran;
    std::vector<HotKeyCenter::Extra> extras = {
        {KeyCombo{0, 0x1100}, [&] { ran.push_back("A"); }},
        {KeyCombo{18, 0x1800}, [&] { ran.push_back("C"); }},  // takes zone1's combination
    };
    center.registerAll(store, extras);
    EXPECT_EQ(system->idFor(0, 0x1100)->id, 10000u);
    EXPECT_EQ(system->idFor(18, 0x1800)->id, 10001u);
    EXPECT_EQ(center.failed(), (std::vector<A>{A::zone1}));
    ASSERT_TRUE(system->press(18, 0x1800));
    ASSERT_TRUE(system->press(0, 0x1100));
    EXPECT_TRUE(ran.empty());  // no handler installed yet: presses go nowhere
    center.installHandler();
    system->press(18, 0x1800);
    system->press(0, 0x1100);
    EXPECT_EQ(ran, (std::vector<std::string>{"C", "A"}));
}

TEST_F(HotKeyCenterTests, ARefusedProjectKeyIsLoggedButNotListed) {
    system->takeByAnotherProgram(0, 0x1100);
    std::vector<std::string> ran;
    center.installHandler();
    center.registerAll(store, {{KeyCombo{0, 0x1100}, [&] { ran.push_back("A"); }}});
    EXPECT_TRUE(center.failed().empty());
    EXPECT_EQ(center.extras().count(10000), 0u);
    EXPECT_EQ(logs.errors(), (std::vector<std::string>{"hotkey ⌃⌘A for a project refused"}));
    EXPECT_FALSE(system->press(0, 0x1100));
    EXPECT_TRUE(ran.empty());
}

TEST_F(HotKeyCenterTests, PressesReachOnPressAndUnknownIdentifiersDoNothing) {
    std::vector<A> pressed;
    center.installHandler();
    center.installHandler();  // only once
    EXPECT_EQ(system->handlerInstallCount(), 1);
    center.registerAll(store, {});
    system->press(18, 0x1800);  // onPress not set yet: nothing
    center.onPress = [&](A a) { pressed.push_back(a); };
    system->press(18, 0x1800);
    system->press(124, 0x1900);
    center.handle(0);
    center.handle(27);
    center.handle(10000);
    EXPECT_EQ(pressed, (std::vector<A>{A::zone1, A::nextDisplay}));
}

TEST_F(HotKeyCenterTests, RegisteringAgainReplacesEverythingAndUnregisterKeepsExtrasAndFailed) {
    system->takeByAnotherProgram(18, 0x1800);
    center.registerAll(store, {{KeyCombo{0, 0x1100}, [] {}}});
    EXPECT_EQ(center.refs().size(), 32u);  // 31 actions and the project
    center.unregisterAll();
    EXPECT_TRUE(system->registered().empty());
    EXPECT_TRUE(center.refs().empty());
    EXPECT_TRUE(center.actions().empty());
    EXPECT_EQ(center.extras().size(), 1u);
    EXPECT_EQ(center.failed().size(), 1u);

    store.set(KeyCombo{96, 0}, A::zone1);
    center.registerAll(store, {});
    EXPECT_TRUE(center.failed().empty());
    EXPECT_TRUE(center.extras().empty());
    EXPECT_EQ(system->idFor(96, 0)->id, 1u);
    EXPECT_EQ(system->registered().size(), 32u);
}

TEST_F(HotKeyCenterTests, APressAfterTheCentreIsGoneDoesNothing) {
    int presses = 0;
    {
        HotKeyCenter shortLived(system);
        shortLived.installHandler();
        shortLived.onPress = [&](A) { ++presses; };
        shortLived.registerAll(store, {});
        shortLived.handle(1);
        EXPECT_EQ(presses, 1);
        // Its registrations stay with the system: nothing removes them on destruction.
    }
    EXPECT_TRUE(system->press(18, 0x1800));
    EXPECT_EQ(presses, 1);
}

TEST_F(HotKeyCenterTests, WhatAnActionLogsIsWrittenInItsOrderOnceTheActionReturns) {
    std::vector<size_t> seenDuring;  // the lines written when the action looked
    center.installHandler();
    center.registerAll(store, {{KeyCombo{0, 0x1100}, [&] {
                                    log::info("project: first");
                                    seenDuring.push_back(logs.texts().size());
                                    // Another thread's line is not the action's: it goes out at once.
                                    std::thread([] { log::info("elsewhere"); }).join();
                                    seenDuring.push_back(logs.texts().size());
                                    log::debug("project: second");
                                }}});
    center.onPress = [&](A) {
        log::info("zone: asked");
        seenDuring.push_back(logs.texts().size());
    };
    logs.clear();
    ASSERT_TRUE(system->press(0, 0x1100));
    ASSERT_TRUE(system->press(19, 0x1800));
    EXPECT_EQ(seenDuring, (std::vector<size_t>{0, 1, 3}));
    EXPECT_EQ(logs.texts(), (std::vector<std::string>{"elsewhere", "project: first", "project: second", "zone: asked"}));
}

// A hot key's move is asked of the window before any line the key's action logs is written
// (a slow log would hold the move up), animated or not; the lines follow at once.
class HotKeyMoveLogTests : public test::DesktopModelFixture {};

TEST_F(HotKeyMoveLogTests, TheMoveIsAskedForBeforeTheKeysLinesAreWritten) {
    for (bool animate : {false, true}) {
        startModel();
        model->animateMoves = animate;
        std::optional<size_t> linesAtFirstWrite;
        ax().setCallHook([&](const SimAXCall& call) {
            if (call.op == "set" && !linesAtFirstWrite) linesAtFirstWrite = logs.texts().size();
        });
        logs.clear();
        ASSERT_TRUE(desktop->hotKeys->press(19, 0x1800));  // ⌃⌥2
        ax().setCallHook(nullptr);
        ASSERT_TRUE(linesAtFirstWrite) << "animate " << animate;
        EXPECT_EQ(*linesAtFirstWrite, 0u) << "animate " << animate << ": " << ::testing::PrintToString(logs.texts());
        const auto lines = logs.texts();
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("set position", 0) == 0; }))
            << "animate " << animate << ": " << ::testing::PrintToString(lines);
        finishMoves();
        EXPECT_EQ(model->lastResult.get(), "Zone 2 → Notes") << "animate " << animate;
    }
}

// Combinations the desktop refuses at start: the user is told which, and they are asked for
// again when another window manager takes over.
class RefusedKeysTests : public test::DesktopModelFixture {
protected:
    static constexpr uint32_t kControlOption = 0x1800;
    static constexpr uint32_t kDigitKeys[9] = {18, 19, 20, 21, 23, 22, 26, 28, 25};

    void startOn(bool x11) {
        AppServices s = services();
        s.x11Session = x11;
        model = AppModel::make(s);
        model->start();
        loop->runPending();
    }
    void take(std::initializer_list<uint32_t> keys) {
        for (uint32_t key : keys) desktop->hotKeys->takeByAnotherProgram(key, kControlOption);
    }
};

TEST_F(RefusedKeysTests, TheStartNamesTheRefusedKeysInANoticeTheUserSees) {
    struct Case {
        const char* name;
        bool x11;
        std::vector<uint32_t> taken;
        std::optional<std::string> notice;
    };
    const std::vector<uint32_t> allDigits(std::begin(kDigitKeys), std::end(kDigitKeys));
    std::vector<uint32_t> windowManagerKeys = allDigits;
    windowManagerKeys.insert(windowManagerKeys.end(), {49, 123, 124});  // Space, ←, →
    // In the order of the actions the keys are for.
    const Case cases[] = {
        {"a window manager's desktop keys", true, windowManagerKeys,
         "Keys taken by the window manager or another app: Ctrl+Alt+1–9, Ctrl+Alt+→, Ctrl+Alt+←, "
         "Ctrl+Alt+Space. Pick others in Settings → Shortcuts."},
        // Two in a row are no range; a gap ends one.
        {"short runs", true, {18, 19, 21, 23, 22, 6},
         "Keys taken by the window manager or another app: Ctrl+Alt+1, Ctrl+Alt+2, Ctrl+Alt+4–6, Ctrl+Alt+Z. "
         "Pick others in Settings → Shortcuts."},
        {"the simulated system", false, {18, 19}, "Keys taken by another app or macOS: ⌃⌥1, ⌃⌥2. Pick others in Settings → Shortcuts."},
        {"nothing refused", true, {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        desktop = makeSimulatedDesktop(loop);
        for (uint32_t key : c.taken) desktop->hotKeys->takeByAnotherProgram(key, kControlOption);
        startOn(c.x11);
        EXPECT_EQ(model->refusedKeysNotice(), c.notice);
        const ToastState& toast = model->toasts().state();
        EXPECT_EQ(toast.isNotice(), c.notice.has_value());
        if (c.notice) {
            EXPECT_EQ(toast.text(), *c.notice);
        }
        model.reset();
    }
}

TEST_F(RefusedKeysTests, AnotherWindowManagerTakingOverGetsTheKeysTheLastOneHeld) {
    take({18, 6});  // ⌃⌥1 and ⌃⌥Z
    startOn(true);
    ASSERT_EQ(model->hotkeys().failed(), (std::vector<A>{A::zone1, A::focusMode}));
    EXPECT_FALSE(desktop->hotKeys->press(18, kControlOption));

    int changes = 0;
    auto token = model->changed.subscribe([&] { ++changes; });
    // The old one let go of ⌃⌥1 when it ended; the new one holds ⌃⌥Z too.
    desktop->hotKeys->releaseByAnotherProgram(18, kControlOption);
    desktop->hotKeys->changeHolders();
    loop->runPending();
    EXPECT_EQ(model->hotkeys().failed(), std::vector<A>{A::focusMode});
    EXPECT_GT(changes, 0) << "views showing the refused keys hear of it";
    EXPECT_EQ(ShortcutsPane(*model).conflictRow(), "Taken by another app or the system: Focus Mode. Pick other keys.");
    EXPECT_TRUE(logs.contains("hotkey Ctrl+Alt+1 for zone1 taken now")) << ::testing::PrintToString(logs.infos());
    ASSERT_TRUE(desktop->hotKeys->press(18, kControlOption));
    test::finishMoves(*loop, *model);
    EXPECT_EQ(model->lastResult.get().value_or("").rfind("Zone 1", 0), 0u) << model->lastResult.get().value_or("");

    // Nothing refused is asked for twice, and a change with nothing new to take changes nothing.
    const size_t registered = desktop->hotKeys->registered().size();
    desktop->hotKeys->changeHolders();
    loop->runPending();
    EXPECT_EQ(desktop->hotKeys->registered().size(), registered);
    EXPECT_EQ(model->hotkeys().failed(), std::vector<A>{A::focusMode});
}

} // namespace
} // namespace qb
