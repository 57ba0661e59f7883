#include "Quorbelle/Settings/ShortcutRecorder.h"
#include "Quorbelle/ShortcutStore.h"
#include "Support/KeyMonitors.h"
#include "Support/AppModelFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace qb {
namespace {

using A = ShortcutAction;

constexpr uint64_t kCtrl = kEventFlagControl, kOpt = kEventFlagOption, kCmd = kEventFlagCommand,
                   kShift = kEventFlagShift;
constexpr uint32_t kKey1 = 18, kKey2 = 19, kKeyJ = 38, kKeyA = 0, kF5 = 96, kEscape = 53, kDelete = 51;
constexpr uint32_t kCtrlOptMask = 0x1800;

class ShortcutRecorderTest : public test::DesktopModelFixture {
protected:
    void SetUp() override { startModel(); }
    SimInputEvents& input() { return *desktop->inputEvents; }
    SimGlobalHotKeys& hotKeys() { return *desktop->hotKeys; }
    std::string storedFile() { return fs->contents(fs->settingsFolder() / "shortcuts.json").value_or(""); }
    // A key typed while the program is in front.
    bool type(uint32_t key, uint64_t flags) { return input().deliverLocal(InputEvent::keyDown(key, flags)); }
    // Idle: no monitor left, the hot keys registered again.
    void expectIdle(const RecorderCore& core) {
        EXPECT_FALSE(core.recording());
        EXPECT_FALSE(core.hasMonitor());
        EXPECT_EQ(test::keyDownMonitors(input()), 0u);
        EXPECT_FALSE(hotKeys().registered().empty());
    }
};

TEST_F(ShortcutRecorderTest, KeyEventsWhileRecording) {
    enum class Outcome { cancelled, removed, stored, beeped };
    const struct Case {
        const char* what;
        uint32_t key;
        uint64_t flags;
        Outcome outcome;
        std::optional<KeyCombo> zone5;  // afterwards
    } cases[] = {
        {"Escape", kEscape, 0, Outcome::cancelled, KeyCombo{23, kCtrlOptMask}},
        {"Escape with modifiers", kEscape, kCtrl | kOpt | kCmd, Outcome::cancelled, KeyCombo{23, kCtrlOptMask}},
        {"Delete alone", kDelete, 0, Outcome::removed, std::nullopt},
        {"Command-Delete", kDelete, kCmd, Outcome::stored, KeyCombo{kDelete, 0x100}},
        {"Shift-A", kKeyA, kShift, Outcome::beeped, KeyCombo{23, kCtrlOptMask}},
        {"A alone", kKeyA, 0, Outcome::beeped, KeyCombo{23, kCtrlOptMask}},
        {"F5 alone", kF5, 0, Outcome::stored, KeyCombo{kF5, 0}},
        {"Control-Option-J", kKeyJ, kCtrl | kOpt, Outcome::stored, KeyCombo{kKeyJ, kCtrlOptMask}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        model->shortcuts().resetAll();
        model->registerHotkeys();
        input().beeps = 0;
        ShortcutRecorder recorder(A::zone5, *model);
        ASSERT_EQ(recorder.shown(), (KeyCombo{23, kCtrlOptMask}));
        recorder.core().toggle();
        ASSERT_TRUE(recorder.core().recording());
        EXPECT_EQ(recorder.labelText(), "Type shortcut…");
        EXPECT_FALSE(recorder.showsRemove());
        EXPECT_TRUE(type(c.key, c.flags));  // always swallowed
        EXPECT_EQ(model->shortcuts().effectiveCombo(A::zone5), c.zone5);
        if (c.outcome == Outcome::beeped) {
            EXPECT_EQ(input().beeps, 1);
            EXPECT_TRUE(recorder.core().recording());
            EXPECT_EQ(test::keyDownMonitors(input()), 1u);
            EXPECT_EQ(recorder.labelText(), "Type shortcut…");
            recorder.core().toggle();  // the label button again cancels
        } else {
            EXPECT_EQ(input().beeps, 0);
        }
        expectIdle(recorder.core());
        if (c.outcome == Outcome::removed) {
            EXPECT_EQ(recorder.labelText(), "None");
            EXPECT_FALSE(recorder.showsRemove());
            EXPECT_TRUE(model->shortcuts().overrides().count("zone5"));
        } else {
            EXPECT_EQ(recorder.labelText(), c.zone5->displayText());
            EXPECT_TRUE(recorder.showsRemove());
        }
        if (c.outcome == Outcome::cancelled || c.outcome == Outcome::beeped) {
            EXPECT_TRUE(model->shortcuts().overrides().empty());
        }
    }
}

// A combination another action holds is not taken silently: the recorder names the holder
// and nothing changes until the user chooses. Keeping the old changes nothing; taking it
// over leaves the other with none, in the store and in its row.
TEST_F(ShortcutRecorderTest, AnotherActionsCombinationIsTakenOnlyWhenTheUserChooses) {
    ShortcutRecorder zone2(A::zone2, *model), zone1(A::zone1, *model);
    const KeyCombo ctrlOpt1{kKey1, kCtrlOptMask}, ctrlOpt2{kKey2, kCtrlOptMask};
    const std::string before = storedFile();

    zone2.core().start();
    type(kKey1, kCtrl | kOpt);
    expectIdle(zone2.core());
    ASSERT_TRUE(zone2.core().pending());
    EXPECT_EQ(zone2.core().pendingText(), "Used by “Zone 1”");
    EXPECT_EQ(zone2.labelText(), "⌃⌥1");  // the combination asked about
    EXPECT_FALSE(zone2.showsRemove());
    EXPECT_EQ(zone1.shown(), ctrlOpt1);
    EXPECT_EQ(zone2.shown(), ctrlOpt2);
    EXPECT_EQ(storedFile(), before);
    EXPECT_TRUE(hotKeys().press(kKey1, kCtrlOptMask));  // still zone 1's

    zone2.core().keepOld();
    EXPECT_FALSE(zone2.core().pending());
    EXPECT_EQ(zone2.labelText(), "⌃⌥2");
    EXPECT_EQ(zone1.shown(), ctrlOpt1);
    EXPECT_EQ(storedFile(), before);

    zone2.core().start();
    type(kKey1, kCtrl | kOpt);
    zone2.core().takeOver();
    EXPECT_FALSE(zone2.core().pending());
    EXPECT_EQ(zone2.shown(), ctrlOpt1);
    EXPECT_EQ(zone1.shown(), std::nullopt);
    EXPECT_EQ(zone1.labelText(), "None");
    EXPECT_EQ(zone2.core().note(), "Taken from “Zone 1”");
    const std::string file = storedFile();
    EXPECT_NE(file.find("\"zone1\": null"), std::string::npos) << file;
    EXPECT_NE(file.find("\"zone2\""), std::string::npos) << file;
    EXPECT_TRUE(model->hotkeys().failed().empty());
    EXPECT_TRUE(hotKeys().press(kKey1, kCtrlOptMask));
    // The note lasts until the next recording.
    zone2.core().start();
    EXPECT_EQ(zone2.core().note(), "");
    zone2.core().stop();
}

// A project's hot key is the program's own too: recording it for an action names the
// project, and taking it over clears the project's key, so the action's hot key works (it
// was refused before, registered after the project's).
TEST_F(ShortcutRecorderTest, AProjectsCombinationIsNamedAndTakenOverFromTheProject) {
    constexpr uint32_t kKeyP = 35;
    Project desk = Project::make(*uuids, "Desk", {});
    desk.keyCode = kKeyP;
    desk.modifiers = kCtrlOptMask;
    model->projects().upsert(desk);
    model->registerHotkeys();
    ShortcutRecorder capture(A::captureProject, *model);
    capture.core().start();
    type(kKeyP, kCtrl | kOpt);
    EXPECT_EQ(capture.core().pendingText(), "Used by the project “Desk”");
    EXPECT_EQ(capture.shown(), std::nullopt);
    capture.core().takeOver();
    EXPECT_EQ(capture.shown(), (KeyCombo{kKeyP, kCtrlOptMask}));
    EXPECT_FALSE(model->projects().project(desk.id)->hasHotKey());
    EXPECT_EQ(capture.core().note(), "Taken from the project “Desk”");
    EXPECT_TRUE(model->hotkeys().failed().empty());
    EXPECT_TRUE(hotKeys().press(kKeyP, kCtrlOptMask));

    // The other way round: the project's own recorder names the action, and its own
    // combination is no conflict.
    std::vector<std::optional<KeyCombo>> handed;
    KeyRecorder deskKey(std::nullopt, [&](std::optional<KeyCombo> c) { handed.push_back(c); }, *model, desk.id);
    deskKey.core().start();
    type(kKeyP, kCtrl | kOpt);
    EXPECT_EQ(deskKey.core().pendingText(), "Used by “Capture Current Layout as Project…”");
    EXPECT_TRUE(handed.empty());
    deskKey.core().keepOld();
    Project later = *model->projects().project(desk.id);
    later.keyCode = kKeyJ;
    later.modifiers = kCtrlOptMask;
    model->projects().upsert(later);
    deskKey.core().start();
    type(kKeyJ, kCtrl | kOpt);
    EXPECT_FALSE(deskKey.core().pending());
    EXPECT_EQ(handed, (std::vector<std::optional<KeyCombo>>{KeyCombo{kKeyJ, kCtrlOptMask}}));
}

// The desktop's own shortcuts that are on (⌃← ⌃→, ⌃1…⌃3 here) are the system's: recording
// one names the system before it is kept, as another action's combination is; one that is
// off, or another program's, is told the same way only when the system refuses it.
TEST_F(ShortcutRecorderTest, ACombinationTheSystemHoldsIsNamedBeforeItIsKept) {
    constexpr uint32_t kRight = 124, kKey4 = 21;
    const struct Case {
        const char* what;
        uint32_t key;
        uint64_t flags;
        bool system;
    } cases[] = {
        {"⌃→ moves a desktop right", kRight, kCtrl, true},
        {"⌃1 goes to desktop 1", kKey1, kCtrl, true},
        {"⌃4: that desktop shortcut is off", kKey4, kCtrl, false},
        {"⌃⌥J is nobody's", kKeyJ, kCtrl | kOpt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        model->shortcuts().resetAll();
        model->registerHotkeys();
        const KeyCombo combo{c.key, hotKeyModifiers(c.flags)};
        ShortcutRecorder zone1(A::zone1, *model);
        zone1.core().start();
        type(c.key, c.flags);
        expectIdle(zone1.core());
        if (!c.system) {
            EXPECT_FALSE(zone1.core().pending());
            EXPECT_EQ(zone1.shown(), combo);
            EXPECT_TRUE(model->hotkeys().failed().empty());
            continue;
        }
        ASSERT_TRUE(zone1.core().pending());
        EXPECT_EQ(zone1.core().pendingText(), "Used by the system");
        EXPECT_EQ(zone1.core().takeOverText(), "Keep Anyway");
        EXPECT_EQ(zone1.shown(), (KeyCombo{kKey1, kCtrlOptMask}));  // nothing kept yet
        zone1.core().keepOld();
        EXPECT_EQ(zone1.shown(), (KeyCombo{kKey1, kCtrlOptMask}));
        EXPECT_TRUE(hotKeys().press(kKey1, kCtrlOptMask));

        // Kept anyway: it is stored all the same, the system keeps it, and the refusal is listed.
        zone1.core().start();
        type(c.key, c.flags);
        zone1.core().takeOver();
        EXPECT_FALSE(zone1.core().pending());
        EXPECT_EQ(zone1.shown(), combo);
        EXPECT_EQ(zone1.core().note(), "");
        EXPECT_EQ(model->hotkeys().failed(), (std::vector<ShortcutAction>{A::zone1}));
        EXPECT_EQ(desktop->typeKey(c.key, c.flags), SimulatedDesktopParts::KeyRoute::system);
    }
    // Another action's holder is named first, with the choice to take it over.
    ShortcutRecorder zone2(A::zone2, *model);
    zone2.core().start();
    type(kKey1, kCtrl | kOpt);
    EXPECT_EQ(zone2.core().takeOverText(), "Take Over");
    zone2.core().keepOld();
}

TEST_F(ShortcutRecorderTest, NoHotKeyFiresWhileRecordingAndAllDoAgainAfterEscape) {
    ShortcutRecorder recorder(A::zone1, *model);
    ASSERT_TRUE(hotKeys().press(kKey2, kCtrlOptMask));
    recorder.core().start();
    EXPECT_TRUE(hotKeys().registered().empty());
    EXPECT_FALSE(hotKeys().press(kKey2, kCtrlOptMask));
    type(kEscape, 0);
    EXPECT_TRUE(hotKeys().press(kKey2, kCtrlOptMask));
}

TEST_F(ShortcutRecorderTest, RemoveStoresANullOverrideAndResetBringsTheDefaultBack) {
    ShortcutRecorder recorder(A::zone1, *model);
    int notified = 0;
    auto token = model->changed.subscribe([&] { ++notified; });
    recorder.remove();
    loop->runPending();
    EXPECT_GE(notified, 1);
    EXPECT_EQ(recorder.labelText(), "None");
    EXPECT_NE(storedFile().find("\"zone1\": null"), std::string::npos);
    EXPECT_FALSE(hotKeys().press(kKey1, kCtrlOptMask));
    model->shortcuts().resetAll();
    model->registerHotkeys();
    EXPECT_EQ(recorder.labelText(), "⌃⌥1");
    EXPECT_TRUE(hotKeys().press(kKey1, kCtrlOptMask));
}

TEST_F(ShortcutRecorderTest, EveryOtherWayOutEndsRecordingCleanly) {
    // Destroyed while recording (its row or pane went away).
    {
        auto recorder = std::make_unique<ShortcutRecorder>(A::zone1, *model);
        recorder->core().start();
        ASSERT_EQ(test::keyDownMonitors(input()), 1u);
        recorder.reset();
        EXPECT_EQ(test::keyDownMonitors(input()), 0u);
        EXPECT_TRUE(hotKeys().press(kKey2, kCtrlOptMask));
    }
    // A second recorder starts: the first stops, and only one monitor is left.
    ShortcutRecorder first(A::zone1, *model), second(A::zone2, *model);
    first.core().start();
    second.core().start();
    EXPECT_FALSE(first.core().recording());
    EXPECT_FALSE(first.core().hasMonitor());
    EXPECT_TRUE(second.core().recording());
    EXPECT_EQ(test::keyDownMonitors(input()), 1u);
    EXPECT_TRUE(hotKeys().registered().empty());
    second.core().stop();
    expectIdle(second.core());
    // Stop when idle does nothing.
    const auto registered = hotKeys().registered().size();
    second.core().stop();
    EXPECT_EQ(hotKeys().registered().size(), registered);
}

TEST_F(ShortcutRecorderTest, KeyRecorderHandsTheCombinationToItsOwnerAndStoresNothing) {
    std::vector<std::optional<KeyCombo>> handed;
    KeyRecorder recorder(std::nullopt, [&](std::optional<KeyCombo> c) { handed.push_back(c); }, *model);
    EXPECT_EQ(recorder.labelText(), "None");
    EXPECT_FALSE(recorder.showsRemove());
    const std::string before = storedFile();
    recorder.core().start();
    type(kKeyJ, kCtrl | kOpt);
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0], (KeyCombo{kKeyJ, kCtrlOptMask}));
    expectIdle(recorder.core());
    recorder.setCombo(handed[0]);
    EXPECT_EQ(recorder.labelText(), "⌃⌥J");
    EXPECT_TRUE(recorder.showsRemove());
    recorder.core().start();
    type(kDelete, 0);
    ASSERT_EQ(handed.size(), 2u);
    EXPECT_EQ(handed[1], std::nullopt);
    recorder.remove();
    EXPECT_EQ(handed.size(), 3u);
    EXPECT_EQ(storedFile(), before);
    EXPECT_TRUE(model->shortcuts().overrides().empty());
}

} // namespace
} // namespace qb
