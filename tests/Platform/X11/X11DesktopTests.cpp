// The X11 services against a real X server with two monitors and a window manager.
#include "Platform/X11/RawX.h"
#include "Platform/X11/X11DesktopFixture.h"
#include "Platform/X11/X11Desktop.h"
#include "Platform/Sim/SimFileSystem.h"
#include "Platform/Sim/SimRunLoop.h"
#include "Platform/Utf8.h"
#include "Platform/X11/XSession.h"
#include "Support/GeometryPrinters.h"
#include "Support/GioTestDesktop.h"
#include "Support/LogCapture.h"
#include "WindowCore/AXWindow.h"
#include "WindowCore/Display.h"
#include "WindowCore/MonitorRegistry.h"
#include "WindowCore/RememberedSizes.h"
#include "WindowCore/WindowInventory.h"
#include "WindowCore/WindowSnapshot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <tuple>
#include <thread>

namespace qb {
namespace {

using namespace std::chrono_literals;
using test::ClientWindows;
using test::RawX;
using test::XSession;

// The window manager needs the system's folders.
const bool kSystemFolders = test::GioTestDesktop::keepSystemFolders();
// A copy of the test client that one entry runs: the process of any other client runs
// another program file.
std::filesystem::path entryClient(const test::GioTestDesktop::Folders& f) { return f.root / "bin" / "qb-entry-client"; }
// The desktop entry that names the class AlphaW, where the desktop finds its entries; one
// a GTK application declares; one whose command line runs the copy of the client.
const bool kEntriesWritten = test::GioTestDesktop::add([](const test::GioTestDesktop::Folders& f) {
    test::GioTestDesktop::write(f.userApps() / "alphawriter.desktop",
                                "[Desktop Entry]\nType=Application\nName=Alpha Writer\nStartupWMClass=AlphaW\n"
                                "[Desktop Action new]\nName=Other\n");
    test::GioTestDesktop::write(f.userApps() / "org.example.Declared.desktop",
                                "[Desktop Entry]\nType=Application\nName=Declared App\nExec=true\n");
    std::filesystem::create_directories(entryClient(f).parent_path());
    std::filesystem::copy_file(QB_X11_CLIENT, entryClient(f));
    test::GioTestDesktop::write(f.userApps() / "org.example.ByProgram.desktop",
                                "[Desktop Entry]\nType=Application\nName=By Program\nExec=\"" + entryClient(f).string() +
                                    "\" --stay %U\n");
});

class X11DesktopTests : public test::X11DesktopFixture {
protected:
    void SetUp() override { startDesktop(); }
};

TEST_F(X11DesktopTests, TheInventoryListsTheClientsWindowsWithTitlesApplicationsAndFrames) {
    ClientWindows alpha = session->openClient({"--class", "Alpha", "--title", "Alpha one", "--title", "Alpha two"});
    ClientWindows beta = session->openClient({"--class", "Beta", "--title", "Beta ☂ window"});
    // No "_NET_WM_PID" and only a Latin-1 "WM_NAME": the owner comes from the server, the
    // title is turned into UTF-8.
    ClientWindows gamma = session->openClient({"--class", "Gamma", "--title", "Caf\xe9", "--latin1-title", "--no-pid"});
    ClientWindows delta = session->openClient({"--class", "Delta", "--title", "Delta dialog", "--type", "dialog"});
    ASSERT_EQ(alpha.windows.size(), 2u);
    ASSERT_EQ(gamma.windows.size(), 1u);

    auto apps = WindowInventory::regularApps(*desktop->workspace);
    std::vector<std::string> bundles;
    for (const auto& app : apps) bundles.push_back(app.bundleID);
    EXPECT_EQ(bundles, (std::vector<std::string>{"Alpha", "Beta", "Gamma", "Delta"}));
    EXPECT_EQ(apps[2].pid, gamma.process->pid());
    EXPECT_EQ(apps[0].name, "Alpha");  // no desktop entry for the class

    auto windows = WindowInventory::windows(desktop->accessibility, apps);
    // The dialog is not a standard window and is left out.
    ASSERT_EQ(windows.size(), 4u);
    struct Expected {
        std::string bundle, title;
        uint32_t window;
    };
    std::vector<Expected> expected{{"Alpha", "Alpha one", alpha.windows[0]},
                                   {"Alpha", "Alpha two", alpha.windows[1]},
                                   {"Beta", "Beta ☂ window", beta.windows[0]},
                                   {"Gamma", "Café", gamma.windows[0]}};
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].title);
        const auto& d = windows[i].descriptor;
        EXPECT_EQ(d.bundleID, expected[i].bundle);
        EXPECT_EQ(d.title, expected[i].title);
        EXPECT_EQ(d.windowNumber, expected[i].window);
        // The primary monitor sits at the root's origin, so accessibility and root
        // coordinates agree; the frame is the window manager's outer frame.
        auto outer = raw->outerRect(expected[i].window);
        ASSERT_TRUE(outer);
        EXPECT_EQ(d.frame, *outer);
        EXPECT_GT(d.frame.width(), 400);  // the client's 400 plus the frame's sides
        EXPECT_FALSE(d.isMinimized);
    }
    EXPECT_FALSE(AXWindow::focusedStandard(desktop->accessibility, delta.process->pid()))
        << "a dialog is found, but never as a standard window";
}

// A client's huge title is read only in part, and kept shorter still.
TEST_F(X11DesktopTests, AHugeTitleIsReadOnlyInPart) {
    ClientWindows big = session->openClient({"--class", "Big", "--title", std::string(100000, 'x')});
    ASSERT_EQ(big.windows.size(), 1u);
    auto title = desktop->clients->title(big.windows[0]);
    ASSERT_TRUE(title);
    EXPECT_EQ(title->size(), 4096u);
    EXPECT_EQ(title->find_first_not_of('x'), std::string::npos);
    auto windows = WindowInventory::windows(desktop->accessibility, WindowInventory::regularApps(*desktop->workspace));
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0].descriptor.title, std::string(WindowInventory::kMaxTitleBytes, 'x'));
}

// Clients whose class is huge or not UTF-8, and a monitor named with a stray byte, are kept
// short and valid as they are read: the snapshot of their windows keeps what is remembered of
// every other application and the other desk, and every store is still saved.
TEST_F(X11DesktopTests, HugeAndNonUTF8NamesNeverCostOtherApplicationsOrDesksNorStopTheSaves) {
    test::LogCapture logs;
    const std::string replacement = "\xef\xbf\xbd";
    ASSERT_EQ(session->run({"xrandr", "--setmonitor", "*Side\xff", "1440/381x900/238+1920+0", "none"}), 0);
    std::vector<Display> displays;
    EXPECT_TRUE(test::waitUntil(
        [&] {
            displays = DisplayProvider::displays(*desktop->displays);
            return !displays.empty() && displays[0].name == "Side" + replacement;
        },
        5s))
        << (displays.empty() ? "" : displays[0].name);

    std::vector<ClientWindows> hostile;
    for (char c : {'a', 'b', 'c', 'd'})
        hostile.push_back(session->openClient({"--class", std::string(120000, c), "--title", "Huge", "--pos", "1950,50"}));
    ClientWindows bad = session->openClient({"--class", "Bad\xff\xfe" "Class", "--title", "Bad", "--pos", "1960,60"});
    ClientWindows alpha = session->openClient({"--class", "Alpha", "--title", "Alpha", "--pos", "1970,70"});
    for (const auto& h : hostile) {
        ASSERT_EQ(h.windows.size(), 1u);
        EXPECT_EQ(desktop->clients->windowClass(h.windows[0])->size(), utf8::kMaxOutsideNameBytes);
        EXPECT_EQ(desktop->clients->windowInstance(h.windows[0])->size(), utf8::kMaxOutsideNameBytes);
    }
    ASSERT_EQ(bad.windows.size(), 1u);
    EXPECT_EQ(desktop->clients->windowClass(bad.windows[0]), "Bad" + replacement + replacement + "Class");

    // What was kept before: the sizes of 44 applications, and the snapshot of another desk.
    auto files = std::make_shared<SimFileSystem>();
    const Date now{1714555800};
    WindowSnapshot before{now, "other-desk", "timer", {}};
    for (int i = 0; i < 44; ++i)
        before.records.push_back(WindowRecord{"com.example.app" + std::to_string(i), "App", "Window", uint32_t(i),
                                              "other-screen", Rect(i, 0, 800, 600), {1920, 1080}});
    {
        SnapshotStore snapshots(JSONFile<SnapshotStore::Map>(files, "snapshots.json"));
        snapshots.add(before);
        SizeMemory(JSONFile<SizeMemory::Table>(files, "sizes.json")).record(before);
    }

    MonitorRegistry monitors(JSONFile<std::vector<KnownMonitor>>(files, "monitors.json"));
    SnapshotStore snapshots(JSONFile<SnapshotStore::Map>(files, "snapshots.json"));
    SizeMemory sizes(JSONFile<SizeMemory::Table>(files, "sizes.json"));
    const auto resolved = monitors.resolve(displays, now);
    auto apps = WindowInventory::regularApps(*desktop->workspace);
    std::vector<WindowDescriptor> windows;
    for (const auto& w : WindowInventory::windows(desktop->accessibility, apps)) windows.push_back(w.descriptor);
    ASSERT_EQ(windows.size(), 6u);
    const auto snapshot = WindowSnapshot::make(windows, resolved, "timer", now.addingTimeInterval(15));
    ASSERT_EQ(snapshot.records.size(), 6u);
    snapshots.add(snapshot);
    EXPECT_TRUE(sizes.record(snapshot));
    // A normal window moved: the next snapshot is saved as well.
    auto moved = snapshot;
    moved.takenAt = now.addingTimeInterval(30);
    moved.records.back().relativeFrame.origin.x += 10;
    snapshots.add(moved);
    EXPECT_TRUE(sizes.record(moved));
    EXPECT_TRUE(logs.errors().empty()) << logs.errors().front();

    for (const char* name : {"snapshots.json", "sizes.json", "monitors.json"})
        EXPECT_LE(std::filesystem::file_size(files->settingsFolder() / name), jsonfile::kStoreBudgetBytes) << name;
    SnapshotStore snapshotsRead(JSONFile<SnapshotStore::Map>(files, "snapshots.json"));
    EXPECT_EQ(snapshotsRead.latest("other-desk"), before);
    EXPECT_EQ(snapshotsRead.latest(snapshot.configurationKey), moved);
    SizeMemory sizesRead(JSONFile<SizeMemory::Table>(files, "sizes.json"));
    EXPECT_EQ(sizesRead.count(), 44 + 6);
    for (const auto& r : before.records) EXPECT_EQ(sizesRead.data().at(r.bundleID).at("other-screen"), r);
    EXPECT_TRUE(sizesRead.data().count("Bad" + replacement + replacement + "Class"));
    EXPECT_TRUE(sizesRead.data().count(std::string(utf8::kMaxOutsideNameBytes, 'a')));
    MonitorRegistry monitorsRead(JSONFile<std::vector<KnownMonitor>>(files, "monitors.json"));
    ASSERT_EQ(monitorsRead.known().size(), 2u);
    EXPECT_TRUE(logs.errors().empty());
}

// A pump reads the socket only when something is on it: the inventory's queue pumps before
// each of its reads, and every read of an empty socket held the connection's locks against
// the main loop, on a hot key's way too.
TEST_F(X11DesktopTests, APumpReadsTheSocketOnlyWhenSomethingIsOnIt) {
    X11Connection& conn = *desktop->connection;
    conn.selectInput(conn.root(), XCB_EVENT_MASK_PROPERTY_CHANGE);
    conn.flush();
    raw->sync();
    conn.waitForSocket(0.2);
    conn.dispatchEvents();
    const uint64_t before = conn.socketReads();
    for (int i = 0; i < 50; ++i) conn.pump();
    EXPECT_EQ(conn.socketReads(), before);

    std::atomic<int> told{0};
    xcb_atom_t atom = conn.atom("QB_PUMP_TEST");
    auto token = conn.onEventRead([&told, atom](const xcb_generic_event_t& e) {
        if ((e.response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return;
        if (reinterpret_cast<const xcb_property_notify_event_t&>(e).atom == atom) ++told;
    });
    const uint32_t value = 1;
    xcb_change_property(raw->c(), XCB_PROP_MODE_REPLACE, raw->root(), atom, XCB_ATOM_CARDINAL, 32, 1, &value);
    raw->sync();
    conn.waitForSocket(5);
    conn.pump();
    EXPECT_GT(conn.socketReads(), before);
    EXPECT_EQ(told.load(), 1);
    conn.dispatchEvents();
}

TEST_F(X11DesktopTests, TheOnScreenListFollowsTheStackingOrderFrontToBack) {
    ClientWindows a = session->openClient({"--class", "Alpha", "--title", "A"});
    ClientWindows b = session->openClient({"--class", "Beta", "--title", "B"});
    ClientWindows c = session->openClient({"--class", "Gamma", "--title", "C"});
    auto stackingFrontToBack = [&] {
        auto bottomUp = raw->cardinals(raw->root(), "_NET_CLIENT_LIST_STACKING");
        return std::vector<uint32_t>(bottomUp.rbegin(), bottomUp.rend());
    };
    EXPECT_EQ(WindowInventory::onScreenOrder(*desktop->windowServer),
              (std::vector<uint32_t>{c.windows[0], b.windows[0], a.windows[0]}));

    // Raised through the window manager, A comes to the front.
    axWindow(a.windows[0])->raise();
    ASSERT_TRUE(pumpUntil([&] { return stackingFrontToBack().front() == a.windows[0]; }));
    EXPECT_EQ(WindowInventory::onScreenOrder(*desktop->windowServer), stackingFrontToBack());
    EXPECT_EQ(WindowInventory::onScreenOrder(*desktop->windowServer).front(), a.windows[0]);

    // A minimized window is not on screen, and reads as minimized.
    auto window = axWindow(b.windows[0]);
    ASSERT_EQ(desktop->accessibility->setAttributeValue(desktop->accessibility->windowElement(b.windows[0]),
                                                        ax::kMinimized, true),
              AXError::success);
    ASSERT_TRUE(pumpUntil([&] { return window->isMinimized(); }));
    auto order = WindowInventory::onScreenOrder(*desktop->windowServer);
    EXPECT_EQ(std::count(order.begin(), order.end(), b.windows[0]), 0);
    EXPECT_EQ(order.size(), 2u);
}

TEST_F(X11DesktopTests, TheDisplaysAreTheTwoMonitorsInScreenCoordinatesLessTheStrutsOfDocks) {
    auto displays = DisplayProvider::displays(*desktop->displays);
    ASSERT_EQ(displays.size(), 2u);
    // The first monitor is the origin: screen coordinates run up from its bottom edge.
    EXPECT_EQ(displays[0].frame, Rect(0, 0, 1920, 1080));
    EXPECT_EQ(displays[1].frame, Rect(1920, 1080 - 900, 1440, 900));
    EXPECT_EQ(displays[1].visibleFrame, displays[1].frame);
    EXPECT_EQ(displays[0].fingerprint.pixelWidth, 1920);
    EXPECT_NE(displays[0].uuid, displays[1].uuid);
    EXPECT_EQ(displays[0].uuid, monitorUUID("", displays[0].name)) << "without an EDID the UUID comes from the name";
    EXPECT_EQ(DisplayProvider::displays(*desktop->displays)[1].uuid, displays[1].uuid) << "stable across readings";
    EXPECT_EQ(desktop->displays->backingScaleFactor(displays[1].id), 1.0);
    EXPECT_EQ(desktop->displays->backingScaleFactor(12345), 0.0) << "no such display";

    // The pointer in screen coordinates: up from the first monitor's bottom edge.
    xcb_warp_pointer(raw->c(), XCB_NONE, raw->root(), 0, 0, 0, 0, 2000, 100);
    raw->sync();
    EXPECT_EQ(desktop->pointer->location(), (Point{2000, 1080 - 100}));

    // A 30-pixel panel along the top of the second monitor takes its strip from it alone.
    int notifications = 0;
    auto token = desktop->displays->observeScreenParameters([&] { ++notifications; });
    ClientWindows panel = session->openClient({"--class", "Panel", "--title", "Panel", "--size", "1440x30", "--pos",
                                               "1920,0", "--dock-top", "30", "1920", "3359"});
    ASSERT_TRUE(pumpUntil([&] {
        return DisplayProvider::displays(*desktop->displays)[1].visibleFrame == Rect(1920, 180, 1440, 870);
    })) << ::testing::PrintToString(DisplayProvider::displays(*desktop->displays)[1].visibleFrame);
    EXPECT_EQ(DisplayProvider::displays(*desktop->displays)[0].visibleFrame, Rect(0, 0, 1920, 1080));
    // The docked panel's owner is no application to work with.
    for (const auto& app : WindowInventory::regularApps(*desktop->workspace)) EXPECT_NE(app.bundleID, "Panel");

    // A new size of the first monitor is a screen-parameter change.
    notifications = 0;
    ASSERT_EQ(session->run({"xrandr", "-s", "1600x1200"}), 0);
    ASSERT_TRUE(pumpUntil([&] { return notifications > 0; }));
    displays = DisplayProvider::displays(*desktop->displays);
    EXPECT_EQ(displays[0].frame, Rect(0, 0, 1600, 1200));
    EXPECT_EQ(displays[1].frame, Rect(1920, 1200 - 900, 1440, 900));
}

// Where the server knows its monitors through RandR they are read from there, and the
// primary one is the origin of both coordinate systems wherever it lies on the root.
TEST_F(X11DesktopTests, TheRandRMonitorsAreReadWhereTheServerHasThemAndThePrimaryIsTheOrigin) {
    ASSERT_EQ(session->run({"xrandr", "--setmonitor", "*Side", "1440/381x900/238+1920+0", "none"}), 0);
    // The change reaches the program as an event of its own, which may come a moment after
    // xrandr is done: read once it is there.
    std::vector<Display> displays;
    EXPECT_TRUE(test::waitUntil(
        [&] {
            displays = DisplayProvider::displays(*desktop->displays);
            return !displays.empty() && displays[0].name == "Side";
        },
        5s));
    ASSERT_EQ(displays.size(), 2u);
    EXPECT_EQ(displays[0].name, "Side");
    EXPECT_EQ(displays[0].frame, Rect(0, 0, 1440, 900));
    EXPECT_EQ(displays[0].fingerprint.widthMM, 381);
    EXPECT_EQ(displays[1].frame, Rect(-1920, 900 - 1080, 1920, 1080));
    xcb_warp_pointer(raw->c(), XCB_NONE, raw->root(), 0, 0, 0, 0, 1920 + 10, 20);
    raw->sync();
    EXPECT_EQ(desktop->pointer->location(), (Point{10, 900 - 20}));

    ClientWindows a = session->openClient({"--class", "Alpha", "--title", "A"});
    auto window = axWindow(a.windows[0]);
    auto root = *raw->outerRect(a.windows[0]);
    EXPECT_EQ(window->frame(), Rect(root.x() - 1920, root.y(), root.width(), root.height()));
    EXPECT_TRUE(window->setPosition({100, 50}));
    // A write goes out without waiting; the read through the window waits for it to land.
    EXPECT_EQ(window->frame()->origin, (Point{100, 50}));
    EXPECT_EQ(raw->outerRect(a.windows[0])->origin, (Point{1920 + 100, 50}));
    auto hit = AXWindow::atPoint(desktop->accessibility, {101 + 5, 50 + 5});
    ASSERT_TRUE(hit);
    EXPECT_TRUE(hit->isSame(*window));
}

TEST_F(X11DesktopTests, FramesAreWrittenThroughTheWindowManagerAndReadBack) {
    ClientWindows plain = session->openClient({"--class", "Alpha", "--title", "Plain"});
    ClientWindows limited = session->openClient({"--class", "Beta", "--title", "Limited", "--min", "700x500"});
    auto window = axWindow(plain.windows[0]);
    auto before = window->frame();
    ASSERT_TRUE(before);

    // The outer frame goes where it is asked, on either monitor.
    for (Rect target : {Rect(10, 20, 800, 600), Rect(2000, 100, 900, 700), Rect(0, 0, 1920, 1080)}) {
        SCOPED_TRACE(::testing::PrintToString(target));
        EXPECT_TRUE(window->setSize(target.size));
        EXPECT_TRUE(window->setPosition(target.origin));
        EXPECT_EQ(window->frame(), target);
        EXPECT_EQ(raw->outerRect(plain.windows[0]), target);
    }

    // The window manager keeps a window at its minimum size; the read-back says so.
    auto small = axWindow(limited.windows[0]);
    auto extents = raw->cardinals(limited.windows[0], "_NET_FRAME_EXTENTS");
    ASSERT_EQ(extents.size(), 4u);
    EXPECT_TRUE(small->setSize({300, 200}));
    EXPECT_EQ(small->frame()->size, (Size{700.0 + extents[0] + extents[1], 500.0 + extents[2] + extents[3]}));
    EXPECT_TRUE(small->isResizable());

    // The hit test follows the stacking order: the window in front answers where both lie.
    EXPECT_TRUE(small->setPosition({100, 100}));
    EXPECT_TRUE(window->setSize({800, 600}));
    EXPECT_TRUE(window->setPosition({300, 300}));
    window->raise();
    ASSERT_TRUE(pumpUntil([&] { return raw->cardinals(raw->root(), "_NET_CLIENT_LIST_STACKING").back() == plain.windows[0]; }));
    auto hit = AXWindow::atPoint(desktop->accessibility, {400, 400});
    ASSERT_TRUE(hit);
    EXPECT_TRUE(hit->isSame(*window));
    small->raise();
    ASSERT_TRUE(pumpUntil([&] { return raw->cardinals(raw->root(), "_NET_CLIENT_LIST_STACKING").back() == limited.windows[0]; }));
    hit = AXWindow::atPoint(desktop->accessibility, {400, 400});
    ASSERT_TRUE(hit);
    EXPECT_TRUE(hit->isSame(*small));
    EXPECT_FALSE(AXWindow::atPoint(desktop->accessibility, {1900, 1070})) << "nothing lies there";

    // A window that is gone answers "invalid element".
    plain.process->writeLine("quit");
    plain.process->wait(5s);
    ASSERT_TRUE(pumpUntil([&] { return !desktop->clients->isManaged(plain.windows[0]); }));
    EXPECT_FALSE(window->frame());
    EXPECT_EQ(desktop->accessibility->copyAttributeValue(desktop->accessibility->windowElement(plain.windows[0]), ax::kTitle).error,
              AXError::invalidUIElement);
    EXPECT_FALSE(window->setPosition({0, 0}));
}

TEST_F(X11DesktopTests, HotKeysFireWhateverTheLocksAndACombinationHeldElsewhereIsRefused) {
    ClientWindows holder = session->openClient({"--grab", "ctrl+alt+2", "--title", "Holder"});
    ASSERT_EQ(holder.lines.front(), "grabbed");
    std::vector<uint32_t> pressed;
    ASSERT_TRUE(desktop->hotKeys->installHandler([&](HotKeyID id) { pressed.push_back(id.id); }));
    const uint32_t co = kControlKey | kOptionKey;
    auto one = desktop->hotKeys->registerHotKey(18, co, {fourCharCode("QRBL"), 1});
    auto two = desktop->hotKeys->registerHotKey(19, co, {fourCharCode("QRBL"), 2});
    auto right = desktop->hotKeys->registerHotKey(124, co | kCmdKey, {fourCharCode("QRBL"), 3});
    ASSERT_EQ(one.status, 0);
    EXPECT_EQ(two.status, kHotKeyExistsErr);
    EXPECT_FALSE(two.handle);
    ASSERT_EQ(right.status, 0);
    EXPECT_EQ(desktop->hotKeys->registerHotKey(18, co, {fourCharCode("QRBL"), 9}).status, kHotKeyExistsErr)
        << "this program's own combination is taken too";

    raw->pressChord('1', {test::kControlL, test::kAltL});
    ASSERT_TRUE(pumpUntil([&] { return pressed.size() == 1; }));
    raw->pressChord(0xff53, {test::kControlL, test::kAltL, test::kSuperL});
    ASSERT_TRUE(pumpUntil([&] { return pressed.size() == 2; }));
    EXPECT_EQ(pressed, (std::vector<uint32_t>{1, 3}));
    // Num Lock on: the same combination still fires.
    raw->pressChord(test::kNumLockKey, {});
    raw->pressChord('1', {test::kControlL, test::kAltL});
    ASSERT_TRUE(pumpUntil([&] { return pressed.size() == 3; }));
    raw->pressChord(test::kNumLockKey, {});
    // Without Alt it is another combination, and nobody's.
    raw->pressChord('1', {test::kControlL});
    EXPECT_FALSE(pumpUntil([&] { return pressed.size() > 3; }, 300ms));

    EXPECT_EQ(desktop->hotKeys->unregisterHotKey(*one.handle), 0);
    raw->pressChord('1', {test::kControlL, test::kAltL});
    EXPECT_FALSE(pumpUntil([&] { return pressed.size() > 3; }, 300ms));
    // The combination is free again for another client.
    EXPECT_EQ(desktop->hotKeys->registerHotKey(18, co, {fourCharCode("QRBL"), 1}).status, 0);

    // Key names come from this keyboard's symbols.
    EXPECT_EQ(desktop->keyboardLayout->character(18), "1");
    EXPECT_EQ(desktop->keyboardLayout->character(0), "a");
    EXPECT_EQ(desktop->keyboardLayout->character(123), std::nullopt);
}

// A keyboard map that changes while hot keys are held: every hot key stays held by this
// program throughout (another client trying for it all the while never gets it, as the
// focused client would get a press in a moment it was let go), and one whose symbol moves
// to another key code follows it there.
TEST_F(X11DesktopTests, HotKeysStayHeldWhileTheKeyboardMapChangesAndFollowTheirSymbolToAnotherKey) {
    std::vector<uint32_t> pressed;
    ASSERT_TRUE(desktop->hotKeys->installHandler([&](HotKeyID id) { pressed.push_back(id.id); }));
    const uint32_t co = kControlKey | kOptionKey;
    const uint16_t xCo = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;
    // ⌃⌥1 … ⌃⌥8 by their virtual key codes, as a program holds several; the one watched is
    // the last registered.
    const std::vector<uint32_t> digits{18, 19, 20, 21, 23, 22, 26, 28};
    for (uint32_t i = 0; i < digits.size(); ++i)
        ASSERT_EQ(desktop->hotKeys->registerHotKey(digits[i], co, {fourCharCode("QRBL"), i + 1}).status, 0);
    const xcb_keycode_t eight = raw->keycode('8');
    const xcb_keycode_t spare = raw->unusedKeycode();
    ASSERT_NE(eight, 0);
    ASSERT_NE(spare, 0) << "a key code without symbols to change";
    int mapChanges = 0;
    auto mappingToken = desktop->connection->onEvent([&](const xcb_generic_event_t& e) {
        if ((e.response_type & 0x7f) == XCB_MAPPING_NOTIFY) ++mapChanges;
    });
    // Another client's grab of the combination: refused while this program holds it.
    auto otherClientGets = [](xcb_connection_t* c, xcb_window_t root, xcb_keycode_t key, uint16_t mods) {
        xcb_generic_error_t* error =
            xcb_request_check(c, xcb_grab_key_checked(c, 1, root, mods, key, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        if (error) {
            std::free(error);
            return false;
        }
        xcb_ungrab_key(c, key, root, mods);
        return true;
    };

    std::atomic<bool> stop{false};
    std::atomic<int> attempts{0}, taken{0};
    std::thread other([&] {
        RawX probe(session->display());
        while (!stop) {
            if (otherClientGets(probe.c(), probe.root(), eight, xCo)) ++taken;
            ++attempts;
        }
    });
    // Another key changes its symbols, back and forth, again and again.
    const std::vector<uint32_t> spareRow = raw->keySymbols(spare);
    for (int round = 0; round < 30; ++round) {
        std::vector<uint32_t> row = spareRow;
        row[0] = round % 2 ? 0xffd1 : 0xffd2;  // F20, F21
        const int seen = mapChanges;
        const int tried = attempts;
        raw->setKeySymbols(spare, row);
        ASSERT_TRUE(pumpUntil([&] { return mapChanges > seen && attempts > tried + 2; }));
    }
    raw->setKeySymbols(spare, spareRow);
    stop = true;
    other.join();
    EXPECT_EQ(taken, 0) << "another client got ⌃⌥8 while the map changed, " << attempts << " tries";
    raw->pressChord('8', {test::kControlL, test::kAltL});
    ASSERT_TRUE(pumpUntil([&] { return pressed.size() == 1; }));
    EXPECT_EQ(pressed.back(), 8u);

    // The symbol 8 moves to another key: the hot key goes with it and lets the old code go.
    std::vector<uint32_t> eightRow = raw->keySymbols(eight);
    std::vector<uint32_t> nothing(eightRow.size(), XCB_NO_SYMBOL);
    nothing[0] = 0xffd3;  // F22
    int seen = mapChanges;
    raw->setKeySymbols(spare, eightRow);
    raw->setKeySymbols(eight, nothing);
    ASSERT_TRUE(pumpUntil([&] { return mapChanges >= seen + 2; }));
    ASSERT_EQ(raw->keycode('8'), spare);
    EXPECT_FALSE(otherClientGets(raw->c(), raw->root(), spare, xCo)) << "the new key is this program's";
    EXPECT_FALSE(otherClientGets(raw->c(), raw->root(), spare, xCo | XCB_MOD_MASK_LOCK)) << "with Caps Lock too";
    EXPECT_TRUE(otherClientGets(raw->c(), raw->root(), eight, xCo)) << "the old key is free";
    raw->pressChord('8', {test::kControlL, test::kAltL});
    ASSERT_TRUE(pumpUntil([&] { return pressed.size() == 2; }));
    EXPECT_EQ(pressed.back(), 8u);
    raw->pressChord('1', {test::kControlL, test::kAltL});
    ASSERT_TRUE(pumpUntil([&] { return pressed.size() == 3; }));
    EXPECT_EQ(pressed, (std::vector<uint32_t>{8, 8, 1}));
}

TEST_F(X11DesktopTests, TheWorkspaceAndTheObserversFollowLaunchesActivationsAndMoves) {
    // The desktop entry's name stands for the class (the entry is in the tests' desktop).

    std::vector<RunningApplication> launched, activated;
    auto launchToken = desktop->workspace->observeDidLaunchApplication([&](const RunningApplication& a) { launched.push_back(a); });
    auto activeToken = desktop->workspace->observeDidActivateApplication([&](const RunningApplication& a) { activated.push_back(a); });
    ClientWindows a = session->openClient({"--class", "AlphaW", "--title", "A1", "--title", "A2"});
    ASSERT_TRUE(pumpUntil([&] { return !launched.empty(); }));
    EXPECT_EQ(launched.size(), 1u) << "one launch for a process, however many windows";
    EXPECT_EQ(launched[0].pid, a.process->pid());
    EXPECT_EQ(launched[0].bundleIdentifier, "alphawriter");
    EXPECT_EQ(launched[0].localizedName, "Alpha Writer");
    ASSERT_TRUE(pumpUntil([&] { return !activated.empty() && activated.back().pid == a.process->pid(); }));
    EXPECT_EQ(desktop->workspace->frontmostApplication()->pid, a.process->pid());
    // The window manager hands the focus to new windows as it takes them on: once it has
    // both, and says the window the server has the focus in is active, that is settled.
    ASSERT_TRUE(pumpUntil([&] {
        auto list = raw->cardinals(raw->root(), "_NET_CLIENT_LIST");
        auto active = raw->activeWindow();
        return std::count(list.begin(), list.end(), a.windows[0]) && std::count(list.begin(), list.end(), a.windows[1]) &&
               active && *active == raw->inputFocus() && desktop->clients->front().window() == active;
    }));

    std::vector<std::string> heard;
    auto observer = desktop->observers->create(a.process->pid(), [&](const std::string& n) { heard.push_back(n); });
    ASSERT_TRUE(observer);
    observer->addApplicationNotification(kAXFocusedWindowChangedNotification);
    observer->addApplicationNotification(kAXWindowMovedNotification);
    observer->attachToMainLoop();

    // Focus moving inside the application is the observer's; the workspace hears nothing.
    size_t activations = activated.size();
    uint32_t other = raw->activeWindow() == a.windows[0] ? a.windows[1] : a.windows[0];
    raw->activate(other);
    ASSERT_TRUE(pumpUntil([&] { return std::count(heard.begin(), heard.end(), kAXFocusedWindowChangedNotification) == 1; }));
    EXPECT_EQ(activated.size(), activations);
    EXPECT_TRUE(AXWindow::focused(desktop->accessibility, a.process->pid())->isSame(*axWindow(other)));
    // However often it moves there and back.
    const uint32_t first = other == a.windows[0] ? a.windows[1] : a.windows[0];
    for (int i = 0; i < 6; ++i) {
        const uint32_t next = i % 2 ? other : first;
        raw->activate(next);
        ASSERT_TRUE(pumpUntil([&] { return desktop->clients->front().window() == next; }));
    }
    EXPECT_EQ(activated.size(), activations);

    // Another application in front is an activation.
    ClientWindows b = session->openClient({"--class", "Beta", "--title", "B"});
    ASSERT_TRUE(pumpUntil([&] { return activated.back().pid == b.process->pid(); }));
    EXPECT_EQ(desktop->workspace->frontmostApplication()->bundleIdentifier, "Beta");
    EXPECT_FALSE(desktop->workspace->isCurrentApplicationActive());

    // Activating one brings its window in front through the window manager.
    EXPECT_TRUE(desktop->workspace->activate(a.process->pid()));
    ASSERT_TRUE(pumpUntil([&] { return activated.back().pid == a.process->pid(); }));
    EXPECT_EQ(raw->activeWindow(), other) << "the window it had in front";
    EXPECT_FALSE(desktop->workspace->activate(999999)) << "no such process";

    // A move by anyone reaches the owner's observers.
    heard.clear();
    axWindow(a.windows[0])->setPosition({500, 400});
    ASSERT_TRUE(pumpUntil([&] { return std::count(heard.begin(), heard.end(), kAXWindowMovedNotification) >= 1; }));
}

// A window's moves are read only for an observer that wants to hear of them: while none does,
// each step of a move costs no round trip; one that does hears a move as a move.
TEST_F(X11DesktopTests, AWindowsMovesAreReadOnlyWhileAnObserverWantsThem) {
    ClientWindows a = session->openClient({"--class", "AlphaW", "--title", "A1"});
    const uint32_t window = a.windows[0];
    X11Clients& clients = *desktop->clients;
    ASSERT_TRUE(pumpUntil([&] { return clients.isManaged(window) && clients.front().window() == window; }));
    int configures = 0;
    auto configureToken = clients.observeConfigure([&](xcb_window_t w) { configures += w == window; });
    std::vector<std::string> heard;
    auto focusOnly = desktop->observers->create(a.process->pid(), [&](const std::string& n) { heard.push_back(n); });
    ASSERT_TRUE(focusOnly);
    focusOnly->addApplicationNotification(kAXFocusedWindowChangedNotification);
    focusOnly->attachToMainLoop();
    // Moves the window from outside as a window manager's drag would, and waits until the
    // program has handled what the server told of it; the reads that cost.
    int step = 0;
    auto moveReads = [&] {
        const int seen = configures;
        const uint32_t place[] = {uint32_t(100 + 40 * ++step), uint32_t(120 + 10 * step)};
        xcb_configure_window(raw->c(), window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, place);
        raw->sync();
        const uint64_t before = clients.serverReads();
        EXPECT_TRUE(pumpUntil([&] { return configures > seen; }));
        pumpUntil([] { return false; }, 200ms);
        return clients.serverReads() - before;
    };
    for (int i = 0; i < 3; ++i) EXPECT_EQ(moveReads(), 0u) << "move " << i << ": nobody wants it";

    auto moves = desktop->observers->create(a.process->pid(), [&](const std::string& n) { heard.push_back(n); });
    ASSERT_TRUE(moves);
    moves->addApplicationNotification(kAXWindowMovedNotification);
    moves->addApplicationNotification(kAXWindowResizedNotification);
    moves->attachToMainLoop();
    heard.clear();
    EXPECT_GT(moveReads(), 0u);
    EXPECT_EQ(heard, std::vector<std::string>{kAXWindowMovedNotification}) << "a move, not a resize";

    moves.reset();
    EXPECT_EQ(moveReads(), 0u) << "its observer gone";
}

// A window manager that restarts (another one replacing it) lets every window go and takes
// them on again: the windows it takes on again are no launch; a program started after is one.
TEST_F(X11DesktopTests, WindowsTakenOnAgainByARestartedWindowManagerAreNoLaunch) {
    ClientWindows a = session->openClient({"--class", "AlphaW", "--title", "A1"});
    std::vector<int> launched;
    auto launchToken = desktop->workspace->observeDidLaunchApplication([&](const RunningApplication& app) { launched.push_back(app.pid); });
    bool left = false, back = false;
    auto listToken = desktop->clients->observeClientList([&](const X11Clients::ListChange& change) {
        for (const auto& [w, pid] : change.removed) left = left || w == a.windows[0];
        for (xcb_window_t w : change.added) back = back || (left && w == a.windows[0]);
    });
    ASSERT_TRUE(pumpUntil([&] { return desktop->workspace->application(a.process->pid()).has_value(); }));
    launched.clear();

    test::ChildProcess replacement({"openbox", "--replace", "--sm-disable"}, session->environment());
    ASSERT_TRUE(pumpUntil([&] { return left && back; }, 10s)) << "the window manager let the window go and took it on again";
    ASSERT_TRUE(pumpUntil([&] { return desktop->workspace->application(a.process->pid()).has_value(); }));
    EXPECT_TRUE(launched.empty());

    ClientWindows b = session->openClient({"--class", "Beta", "--title", "B"});
    ASSERT_TRUE(pumpUntil([&] { return !launched.empty(); }));
    EXPECT_EQ(launched, std::vector<int>{b.process->pid()});
}

// The window manager may say for a moment that no window is active while it moves the
// focus: with the keyboard still in the application's window that is no activation when the
// window is active again; with the keyboard gone from it, coming back is one.
TEST_F(X11DesktopTests, AMomentWithoutAnActiveWindowIsANewActivationOnlyWhenTheKeyboardLeftTheApplication) {
    ClientWindows a = session->openClient({"--class", "AlphaW", "--title", "A"});
    const uint32_t window = a.windows[0];
    ASSERT_TRUE(pumpUntil([&] { return raw->activeWindow() == window && raw->inputFocus() == window; }));
    ASSERT_TRUE(pumpUntil([&] { return desktop->clients->front().window() == window; }));
    std::vector<int> activated;
    auto token = desktop->workspace->observeDidActivateApplication([&](const RunningApplication& app) { activated.push_back(app.pid); });
    auto setActive = [&](uint32_t w) {
        xcb_change_property(raw->c(), XCB_PROP_MODE_REPLACE, raw->root(), raw->atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW,
                            32, 1, &w);
        raw->sync();
    };
    // Where the keyboard goes when it leaves: a window of another client that no window
    // manager looks after, as a popup is.
    const xcb_window_t elsewhere = xcb_generate_id(raw->c());
    const uint32_t overrideRedirect = 1;
    xcb_create_window(raw->c(), XCB_COPY_FROM_PARENT, elsewhere, raw->root(), 0, 0, 10, 10, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT, &overrideRedirect);
    xcb_map_window(raw->c(), elsewhere);
    raw->sync();
    struct Case {
        const char* name;
        bool keyboardLeaves;
    };
    for (const Case& c : {Case{"the keyboard stays", false}, Case{"the keyboard leaves", true}}) {
        SCOPED_TRACE(c.name);
        activated.clear();
        if (c.keyboardLeaves) xcb_set_input_focus(raw->c(), XCB_INPUT_FOCUS_NONE, elsewhere, XCB_CURRENT_TIME);
        setActive(XCB_WINDOW_NONE);
        ASSERT_TRUE(pumpUntil([&] { return !desktop->clients->front().window(); }));
        if (c.keyboardLeaves) xcb_set_input_focus(raw->c(), XCB_INPUT_FOCUS_NONE, window, XCB_CURRENT_TIME);
        setActive(window);
        ASSERT_TRUE(pumpUntil([&] { return desktop->clients->front().window() == window; }));
        EXPECT_EQ(activated, c.keyboardLeaves ? std::vector<int>{a.process->pid()} : std::vector<int>{});
    }
}

// As a process brought back to the front shows the window it had in front, not whichever of
// its windows lies on top: the one the program hands the focus back to after its own panel.
TEST_F(X11DesktopTests, ActivatingAProcessBringsBackTheWindowItHadInFrontThoughAnotherOfItsWindowsLiesAbove) {
    ClientWindows a = session->openClient({"--class", "AlphaW", "--title", "Editor", "--title", "Palette"});
    const uint32_t editor = a.windows[0], palette = a.windows[1];
    raw->activate(editor);
    ASSERT_TRUE(pumpUntil([&] { return desktop->clients->front().window() == editor; }));
    raw->raise(palette);
    ASSERT_TRUE(pumpUntil([&] { return raw->topmost() == palette; }));
    ASSERT_EQ(raw->activeWindow(), editor);
    ClientWindows b = session->openClient({"--class", "Beta", "--title", "B"});
    raw->activate(b.windows[0]);
    ASSERT_TRUE(pumpUntil([&] { return desktop->clients->front().window() == b.windows[0]; }));

    EXPECT_EQ(desktop->clients->front().windowOf(a.process->pid()), editor);
    EXPECT_TRUE(desktop->workspace->activate(a.process->pid()));
    EXPECT_TRUE(pumpUntil([&] { return raw->activeWindow() == editor; })) << std::hex << raw->activeWindow().value_or(0);
}

TEST_F(X11DesktopTests, AGesturePostedThroughXTestCarriesAWindowAndTheGlobalMonitorsSeeItAndKeys) {
    ClientWindows a = session->openClient({"--class", "Alpha", "--title", "Carried"});
    const uint32_t window = a.windows[0];
    ASSERT_TRUE(pumpUntil([&] { return raw->activeWindow() == window; }));
    auto outer = raw->outerRect(window);
    auto client = raw->clientRect(window);
    ASSERT_TRUE(outer && client);
    ASSERT_GT(client->y(), outer->y()) << "the window manager gives the window a title bar";

    std::vector<InputEvent> seen;
    const InputEventMask mouse = eventMask(InputEventType::leftMouseDown) | eventMask(InputEventType::leftMouseDragged) |
                                 eventMask(InputEventType::leftMouseUp);
    const InputEventMask keys = eventMask(InputEventType::keyDown) | eventMask(InputEventType::flagsChanged);
    auto mouseToken = desktop->inputEvents->addGlobalMonitor(mouse, [&](const InputEvent& e) { seen.push_back(e); });
    auto keyToken = desktop->inputEvents->addGlobalMonitor(keys, [&](const InputEvent& e) { seen.push_back(e); });
    ASSERT_TRUE(mouseToken && keyToken) << "the server speaks XInput 2.1";
    // The same stream, for a program whose own window is in front: keys are its own.
    X11InputEvents asOwner(desktop->clients, desktop->displays, a.process->pid());
    std::vector<InputEvent> ownerSaw;
    auto ownerToken = asOwner.addGlobalMonitor(mouse | keys, [&](const InputEvent& e) { ownerSaw.push_back(e); });
    raw->sync();

    // The title-bar grab: down on the title bar, dragged in steps, up; the primary monitor
    // sits at the root's origin, so accessibility points are root points here.
    SyntheticInput& input = *desktop->syntheticInput;
    auto source = input.makeSource();
    ASSERT_TRUE(source);
    const Point start{outer->x() + 60, (outer->y() + client->y()) / 2};
    const Point end{start.x + 200, start.y + 100};
    auto post = [&](SyntheticEventType type, Point p) {
        auto event = input.makeMouseEvent(source.get(), type, p);
        ASSERT_TRUE(event);
        EXPECT_EQ(event->sourceID, source->identifier());
        const size_t before = seen.size();
        input.post(*event);
        raw->sync();
        // Each event handled before the next is posted, so the position asked of the server
        // is this event's; a bare move is nobody's and only settles.
        if (type == SyntheticEventType::mouseMoved) pumpUntil([] { return false; }, 20ms);
        else EXPECT_TRUE(pumpUntil([&] { return seen.size() > before; }, 2s));
    };
    post(SyntheticEventType::mouseMoved, start);
    post(SyntheticEventType::leftMouseDown, start);
    for (int step = 1; step <= 10; ++step)
        post(SyntheticEventType::leftMouseDragged, {start.x + 20 * step, start.y + 10 * step});
    post(SyntheticEventType::leftMouseUp, end);
    ASSERT_TRUE(pumpUntil([&] { return !seen.empty() && seen.back().type == InputEventType::leftMouseUp; }));
    // The window manager carries the window as it gets to the gesture, which may be after
    // the monitors here have seen all of it.
    const Point carried{outer->x() + 200, outer->y() + 100};
    EXPECT_TRUE(pumpUntil([&] {
        auto r = raw->outerRect(window);
        return r && r->origin == carried;
    })) << "the window manager carried the window: " << ::testing::PrintToString(raw->outerRect(window));
    auto moved = raw->outerRect(window);
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->size, outer->size);
    auto empty = input.makeEmptyEvent(source.get());
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->location, end) << "the pointer is where the gesture left it";

    // Screen coordinates: y up from the primary's bottom (1080 high).
    auto screen = [](Point root) { return Point{root.x, 1080 - root.y}; };
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen.front().type, InputEventType::leftMouseDown);
    EXPECT_EQ(seen.front().location, screen(start));
    EXPECT_EQ(seen.front().pressedButtons, kLeftMouseButton);
    size_t drags = 0;
    for (size_t i = 1; i + 1 < seen.size(); ++i) {
        EXPECT_EQ(seen[i].type, InputEventType::leftMouseDragged);
        EXPECT_EQ(seen[i].pressedButtons, kLeftMouseButton);
        ++drags;
    }
    EXPECT_GE(drags, 10u) << "each step, and the move to the release point";
    EXPECT_EQ(seen[seen.size() - 2].location, screen(end));
    EXPECT_EQ(seen.back().location, screen(end));
    EXPECT_EQ(seen.back().pressedButtons, 0u);
    EXPECT_GE(ownerSaw.size(), 12u) << "mouse events are every program's";

    // A key typed while another program is in front: the modifier first, then the key with it.
    seen.clear();
    ownerSaw.clear();
    raw->pressChord('a', {test::kControlL});
    ASSERT_TRUE(pumpUntil([&] { return seen.size() >= 3; }));
    ASSERT_EQ(seen.size(), 3u) << "the key's release is no key down; the control key's release changes the flags";
    EXPECT_EQ(seen[0].type, InputEventType::flagsChanged);
    EXPECT_EQ(seen[0].keyCode, 59u);
    EXPECT_EQ(seen[0].modifierFlags, kEventFlagControl);
    EXPECT_EQ(seen[1], (InputEvent{InputEventType::keyDown, 0, kEventFlagControl, screen(end), 0}));
    EXPECT_EQ(seen[2].type, InputEventType::flagsChanged);
    EXPECT_EQ(seen[2].modifierFlags, 0u);
    // Keys typed into the program's own window are its own; its modifier changes still reach the
    // global monitors, since its windows never report them as flag changes.
    ASSERT_EQ(ownerSaw.size(), 2u);
    for (const auto& e : ownerSaw) EXPECT_EQ(e.type, InputEventType::flagsChanged);
    EXPECT_EQ(ownerSaw[0].modifierFlags, kEventFlagControl);
    EXPECT_EQ(ownerSaw[1].modifierFlags, 0u);

    // A dropped monitor hears nothing more.
    seen.clear();
    mouseToken.reset();
    keyToken.reset();
    raw->pressChord('b', {});
    post(SyntheticEventType::mouseMoved, start);
    EXPECT_FALSE(pumpUntil([&] { return !seen.empty(); }, 200ms));
}

TEST_F(X11DesktopTests, OpeningStartsTheEntrysProgramAndCompletesWithItsApplicationOnceItsWindowIsThere) {
    auto folder = std::filesystem::temp_directory_path() / ("qb-x11-open-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    auto entry = [&](const std::string& name, const std::string& exec) {
        auto path = folder / (name + ".desktop");
        std::ofstream(path) << "[Desktop Entry]\nType=Application\nName=" << name << "\nExec=" << exec << "\n";
        return path;
    };
    // The client names its window after the file it is given: one argument, never a shell's.
    auto opened = entry("Opened", std::string("\"") + QB_X11_CLIENT + "\" --stay --class Opened --title %f");
    auto missing = entry("Missing", "/nonexistent/program %f");
    auto silent = entry("Silent", "/bin/true");
    auto loop = std::make_shared<SimRunLoop>();
    desktop->workspace->setRunLoop(loop);
    std::vector<std::optional<RunningApplication>> results;
    auto record = [&](std::optional<RunningApplication> app) { results.push_back(std::move(app)); };
    auto pumpResults = [&](size_t count) {
        return pumpUntil(
            [&] {
                loop->runPending();
                return results.size() >= count;
            },
            10s);
    };

    const std::string file = (folder / "a file; $(touch pwned) 'x'.txt").string();
    desktop->workspace->openFile(file, opened, {}, record);
    ASSERT_TRUE(pumpResults(1));
    ASSERT_TRUE(results[0]) << "the started program's window appeared";
    EXPECT_EQ(results[0]->bundleIdentifier, "Opened");
    auto windows = desktop->clients->windowsOf(results[0]->pid);
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(desktop->clients->title(windows[0]), file);
    EXPECT_FALSE(std::filesystem::exists("pwned")) << "no shell ran the name";

    // Opened again, the running instance is activated and no second one starts.
    const size_t running = desktop->workspace->runningApplications().size();
    desktop->workspace->openApplication(opened, {}, record);
    ASSERT_TRUE(pumpResults(2));
    ASSERT_TRUE(results[1]);
    EXPECT_EQ(results[1]->pid, results[0]->pid);
    EXPECT_EQ(desktop->workspace->runningApplications().size(), running);

    // A program that cannot start completes at once with none, and the log says why.
    std::vector<std::string> reported;
    desktop->workspace->setReporter([&](const std::string& line) { reported.push_back(line); });
    desktop->workspace->openFile(file, missing, {}, record);
    ASSERT_TRUE(pumpResults(3));
    EXPECT_FALSE(results[2]);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_NE(reported[0].find("Missing.desktop"), std::string::npos) << reported[0];
    const std::string longName = (folder / (std::string(200000, 'a') + ".txt")).string();
    desktop->workspace->openFile(longName, opened, OpenConfiguration{{}, true}, record);
    ASSERT_TRUE(pumpResults(4));
    EXPECT_FALSE(results[3]);
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_EQ(reported[1].rfind("Could not start Opened: its command line is longer than the system allows", 0), 0u)
        << reported[1];

    // A program that shows no window: none once the time-out passes, not before.
    desktop->workspace->openApplication(silent, {}, record);
    loop->advance(X11Workspace::kLaunchTimeout - 1);
    EXPECT_EQ(results.size(), 4u);
    loop->advance(1);
    ASSERT_EQ(results.size(), 5u);
    EXPECT_FALSE(results[4]);

    ::kill(results[0]->pid, SIGTERM);
    std::filesystem::remove_all(folder);
}

// A running program is the desktop entry its window or its process names, as the desktop's
// launchers tell; one without an entry keeps the command line that starts it again, run as
// it stands, never through a shell; another machine's process is not looked for here.
TEST_F(X11DesktopTests, ARunningProgramIsItsDesktopEntryAndOneWithoutAnEntryStartsAgainFromItsCommandLine) {
    const auto& f = test::GioTestDesktop::folders();
    ClientWindows declared = session->openClient({"--class", "Gtk-thing", "--app-id", "org.example.Declared", "--title", "D"});
    ClientWindows alpha = session->openClient({"--class", "AlphaW", "--title", "A"});
    ClientWindows byProgram = session->openClient({"--stay", "--class", "Whatever", "--title", "P"}, entryClient(f).string());
    const std::string strange = "x; touch pwned $(id) 'q'";
    ClientWindows plain = session->openClient({"--stay", "--class", "Plain", "--title", strange});
    ClientWindows remote = session->openClient({"--stay", "--class", "Far", "--machine", "elsewhere.example", "--title", "R"},
                                               entryClient(f).string());
    struct Expected {
        const ClientWindows* client;
        std::string bundleID, name;
    };
    const Expected expected[] = {{&declared, "org.example.Declared", "Declared App"},
                                 {&alpha, "alphawriter", "Alpha Writer"},
                                 {&byProgram, "org.example.ByProgram", "By Program"},
                                 {&plain, "Plain", "Plain"},
                                 {&remote, "Far", "Far"}};
    for (const auto& e : expected) {
        SCOPED_TRACE(e.bundleID);
        auto app = desktop->workspace->application(e.client->process->pid());
        ASSERT_TRUE(app);
        EXPECT_EQ(app->bundleIdentifier, e.bundleID);
        EXPECT_EQ(app->localizedName, e.name);
    }
    EXPECT_FALSE(desktop->workspace->startCommand(remote.process->pid())) << "another machine's process";
    EXPECT_FALSE(desktop->workspace->startCommand(999999)) << "no such process";

    const auto command = desktop->workspace->startCommand(plain.process->pid());
    ASSERT_TRUE(command);
    EXPECT_EQ(*command, (std::vector<std::string>{QB_X11_CLIENT, "--stay", "--class", "Plain", "--title", strange}));
    EXPECT_FALSE(desktop->workspace->applicationLocation("Plain"));

    // Gone and started again from it: the same program, the same arguments.
    plain.process->stop();
    ASSERT_TRUE(pumpUntil([&] { return !desktop->workspace->application(plain.process->pid()); }));
    auto loop = std::make_shared<SimRunLoop>();
    desktop->workspace->setRunLoop(loop);
    std::optional<RunningApplication> started;
    bool done = false;
    desktop->workspace->openApplication(command->front(), OpenConfiguration{{command->begin() + 1, command->end()}, false},
                                        [&](std::optional<RunningApplication> app) { started = app, done = true; });
    ASSERT_TRUE(pumpUntil(
        [&] {
            loop->runPending();
            return done;
        },
        10s));
    ASSERT_TRUE(started);
    EXPECT_EQ(started->bundleIdentifier, "Plain");
    auto windows = desktop->clients->windowsOf(started->pid);
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(desktop->clients->title(windows[0]), strange);
    EXPECT_FALSE(std::filesystem::exists("pwned")) << "no shell ran the title";
    ::kill(started->pid, SIGTERM);

    // Opening the entry of an application that runs brings that one forward: no second one.
    done = false;
    desktop->workspace->openApplication(f.userApps() / "alphawriter.desktop", {},
                                        [&](std::optional<RunningApplication> app) { started = app, done = true; });
    ASSERT_TRUE(pumpUntil([&] {
        loop->runPending();
        return done;
    }));
    ASSERT_TRUE(started);
    EXPECT_EQ(started->pid, alpha.process->pid());
    auto apps = desktop->workspace->runningApplications();
    EXPECT_EQ(std::count_if(apps.begin(), apps.end(), [](const auto& a) { return a.bundleIdentifier == "alphawriter"; }), 1);
}

// An entry that asks for a terminal runs inside the user's terminal, and the request
// completes with the terminal's window or the program's.
TEST_F(X11DesktopTests, AnEntryThatAsksForATerminalRunsInOne) {
    ASSERT_TRUE(XSession::installed("xterm")) << "no terminal on this machine (scripts/deps.sh installs xterm)";
    auto folder = std::filesystem::temp_directory_path() / ("qb-x11-term-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    auto entry = folder / "InTerminal.desktop";
    std::ofstream(entry) << "[Desktop Entry]\nType=Application\nName=In Terminal\nTerminal=true\nExec=\"" << QB_X11_CLIENT
                         << "\" --stay --class InTerminal --title T\n";
    auto loop = std::make_shared<SimRunLoop>();
    desktop->workspace->setRunLoop(loop);
    std::vector<std::optional<RunningApplication>> results;
    desktop->workspace->openApplication(entry, {}, [&](std::optional<RunningApplication> app) { results.push_back(app); });
    std::optional<int> programPid;
    ASSERT_TRUE(pumpUntil(
        [&] {
            loop->runPending();
            for (auto w : desktop->clients->clientList().value_or(std::vector<xcb_window_t>{}))
                if (desktop->clients->windowClass(w) == "InTerminal") programPid = desktop->clients->pid(w);
            return programPid && !results.empty();
        },
        10s));
    ASSERT_TRUE(results[0]);
    // The program's parent is the terminal.
    std::ifstream stat("/proc/" + std::to_string(*programPid) + "/stat");
    std::string pid, comm, state;
    int parent = 0;
    stat >> pid >> comm >> state >> parent;
    std::ifstream parentName("/proc/" + std::to_string(parent) + "/comm");
    std::string terminal;
    parentName >> terminal;
    EXPECT_EQ(terminal, "xterm");
    ::kill(parent, SIGTERM);
    ::kill(*programPid, SIGTERM);
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace qb

namespace qb {
namespace {

// A client's place is read once and kept; whoever moves or resizes it, the server's event
// says so, and the next reading is the new place.
TEST_F(X11DesktopTests, AClientsPlaceIsKeptUntilTheServerTellsOfAMoveOrResize) {
    ClientWindows a = session->openClient({"--class", "Alpha", "--title", "Kept"});
    const uint32_t window = a.windows[0];
    X11Clients& clients = *desktop->clients;
    auto configure = [&](uint16_t mask, std::vector<uint32_t> values) {
        xcb_configure_window(raw->c(), window, mask, values.data());
        raw->sync();
    };
    auto pagerMove = [&](int x, int y) {
        xcb_client_message_event_t m{};
        m.response_type = XCB_CLIENT_MESSAGE;
        m.format = 32;
        m.window = window;
        m.type = raw->atom("_NET_MOVERESIZE_WINDOW");
        // North-west gravity, x and y given, from a pager.
        m.data.data32[0] = XCB_GRAVITY_NORTH_WEST | (0x3 << 8) | (2 << 12);
        m.data.data32[1] = uint32_t(x);
        m.data.data32[2] = uint32_t(y);
        xcb_send_event(raw->c(), 0, raw->root(), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&m));
        raw->sync();
    };
    struct Change {
        const char* what;
        std::function<void()> make;
    };
    const std::vector<Change> changes{
        {"the client resizes itself", [&] { configure(XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, {520, 330}); }},
        {"the client moves itself", [&] { configure(XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, {300, 200}); }},
        {"a pager moves its frame", [&] { pagerMove(2100, 150); }},
        {"the client moves and resizes itself",
         [&] { configure(XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, {40, 60, 610, 420}); }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        // The window manager's own events of the last change may still be coming in.
        ASSERT_TRUE(pumpUntil([&] {
            clients.clientRect(window);
            const uint64_t reads = clients.serverReads();
            clients.clientRect(window);
            return clients.serverReads() == reads;
        })) << "kept from one reading to the next";
        const auto before = clients.clientRect(window);
        ASSERT_TRUE(before);
        EXPECT_EQ(before, raw->clientRect(window));
        change.make();
        ASSERT_TRUE(test::waitUntil([&] { return raw->clientRect(window) != before; }, 5s));
        EXPECT_TRUE(pumpUntil([&] { return clients.clientRect(window) == raw->clientRect(window); }))
            << ::testing::PrintToString(clients.clientRect(window)) << " is not "
            << ::testing::PrintToString(raw->clientRect(window));
    }
}

// A client that connects after one has closed takes its place in the server, and with it the
// ids of its windows: such a window is a new one, followed from the start.
TEST_F(X11DesktopTests, AWindowThatTakesTheIdOfAClosedOneIsFollowedAfresh) {
    ClientWindows first = session->openClient({"--class", "Alpha", "--title", "First"});
    const uint32_t window = first.windows.at(0);
    X11Clients& clients = *desktop->clients;
    ASSERT_TRUE(pumpUntil([&] { return clients.isManaged(window) && clients.clientRect(window); }));
    // Let go of and followed once the client list's changes are handled. Whether it is managed
    // can be read before that (a read waiting for its reply takes in the list's change first),
    // and the window's own events would then be selected after the change the test asks for.
    bool left = false, followed = false;
    auto listToken = clients.observeClientList([&](const X11Clients::ListChange& change) {
        for (const auto& [w, pid] : change.removed) left = left || w == window;
        for (xcb_window_t w : change.added) followed = followed || (left && w == window);
    });
    first.process->stop();
    ASSERT_TRUE(pumpUntil([&] { return left && !clients.isManaged(window); }));
    ClientWindows second = session->openClient({"--class", "Beta", "--title", "Second", "--size", "400x300"});
    ASSERT_EQ(second.windows.at(0), window) << "the server gives the closed client's ids to the next one";
    ASSERT_TRUE(pumpUntil([&] { return followed && clients.isManaged(window); }));
    // A round trip: the server has what was selected on the window before the change below.
    xcb_connection_t* own = desktop->connection->xcb();
    std::free(xcb_get_input_focus_reply(own, xcb_get_input_focus(own), nullptr));
    std::vector<Size> told;  // the sizes the window's own ConfigureNotify events tell
    auto token = desktop->connection->onEvent([&](const xcb_generic_event_t& e) {
        if ((e.response_type & 0x7f) != XCB_CONFIGURE_NOTIFY) return;
        const auto& c = reinterpret_cast<const xcb_configure_notify_event_t&>(e);
        if (c.window == window) told.push_back({double(c.width), double(c.height)});
    });
    const uint32_t size[] = {520, 330};
    xcb_configure_window(raw->c(), window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
    raw->sync();
    EXPECT_TRUE(pumpUntil([&] { return !told.empty() && told.back() == Size{520, 330}; }))
        << told.size() << " told";
    EXPECT_TRUE(pumpUntil([&] { return clients.clientRect(window) == raw->clientRect(window); }));
}

// A handler that waits for a reply may have the server's next events read in with it: they
// are handed out in the same pass, as the loop will not wake for them.
TEST_F(X11DesktopTests, EventsReadWhileAHandlerWaitsForAReplyAreHandedOutInTheSamePass) {
    X11Connection& conn = *desktop->connection;
    const xcb_atom_t first = raw->atom("QB_TEST_FIRST"), second = raw->atom("QB_TEST_SECOND");
    auto change = [&](xcb_atom_t property) {
        const uint32_t value = 1;
        xcb_change_property(raw->c(), XCB_PROP_MODE_REPLACE, raw->root(), property, XCB_ATOM_CARDINAL, 32, 1, &value);
        raw->sync();
    };
    std::vector<xcb_atom_t> seen;
    auto token = conn.onEvent([&](const xcb_generic_event_t& e) {
        if ((e.response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return;
        const auto& p = reinterpret_cast<const xcb_property_notify_event_t&>(e);
        if (p.window != conn.root() || (p.atom != first && p.atom != second)) return;
        seen.push_back(p.atom);
        if (p.atom != first) return;
        // Another client's change, then a question of our own: its reply comes after the
        // change's event and brings it in.
        change(second);
        EXPECT_TRUE(conn.cardinals(conn.root(), first));
    });
    change(first);
    ASSERT_TRUE(pumpUntil([&] { return !seen.empty(); }));
    EXPECT_EQ(seen, (std::vector<xcb_atom_t>{first, second}));
}

// A client's property that changes is read again alone when next asked for; one that is
// deleted is gone; a change of a property nobody here reads costs nothing; a value of a form
// the program does not read, sent by another client, is no value.
TEST_F(X11DesktopTests, AChangedPropertyIsReadAgainAloneADeletedOneIsGoneAndAMalformedOneIsNone) {
    ClientWindows alpha = session->openClient({"--class", "Alpha", "--title", "First"});
    const uint32_t window = alpha.windows.at(0);
    X11Clients& clients = *desktop->clients;
    ASSERT_TRUE(pumpUntil([&] { return clients.isManaged(window); }));
    const xcb_atom_t above = raw->atom("_NET_WM_STATE_ABOVE");
    auto others = [&] {
        return std::make_tuple(clients.windowClass(window), clients.windowInstance(window), clients.type(window),
                               clients.hasState(window, above), clients.frameExtents(window), clients.clientMargins(window),
                               clients.sizeLimits(window), clients.takesFocus(window), clients.onCurrentDesktop(window));
    };
    auto readsOf = [&](const std::function<void()>& read) {
        const uint64_t before = clients.serverReads();
        read();
        return clients.serverReads() - before;
    };
    auto readEverything = [&] {
        others();
        clients.title(window);
        clients.applicationID(window);
    };
    // The window manager's own changes of the new window may still be coming in.
    ASSERT_TRUE(pumpUntil([&] {
        readEverything();
        return readsOf(readEverything) == 0;
    })) << "all kept";
    const auto before = others();
    EXPECT_EQ(clients.windowClass(window), "Alpha");

    auto setText = [&](const char* property, const std::string& value) {
        xcb_change_property(raw->c(), XCB_PROP_MODE_REPLACE, window, raw->atom(property), raw->atom("UTF8_STRING"), 8,
                            uint32_t(value.size()), value.data());
        raw->sync();
    };
    setText("_GTK_APPLICATION_ID", "org.example.Alpha");
    ASSERT_TRUE(pumpUntil([&] { return clients.applicationID(window) == "org.example.Alpha"; }));
    EXPECT_EQ(readsOf([&] { clients.applicationID(window); }), 0u) << "read again once";
    const uint64_t othersRead = readsOf([&] { EXPECT_EQ(others(), before); });
    EXPECT_EQ(othersRead, 0u) << "the other fields stay as they were";

    xcb_delete_property(raw->c(), window, raw->atom("_GTK_APPLICATION_ID"));
    raw->sync();
    EXPECT_TRUE(pumpUntil([&] { return !clients.applicationID(window); })) << "deleted: gone";

    // A property read by no one here, then a title: once the title is seen, the first change
    // has been seen too, and it emptied nothing.
    const uint32_t one = 1;
    xcb_change_property(raw->c(), XCB_PROP_MODE_REPLACE, window, raw->atom("QB_TEST_OTHER"), XCB_ATOM_CARDINAL, 32, 1, &one);
    setText("_NET_WM_NAME", "Second");
    ASSERT_TRUE(pumpUntil([&] { return clients.title(window) == "Second"; }));
    const uint64_t afterOther = readsOf([&] {
        EXPECT_EQ(others(), before);
        EXPECT_FALSE(clients.applicationID(window));
    });
    EXPECT_EQ(afterOther, 0u) << "a property nobody here reads empties nothing";

    // Another client writes the class as numbers and the client's margins short.
    const uint32_t numbers[] = {0x41424344, 0x45464748};
    xcb_change_property(raw->c(), XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_CARDINAL, 32, 2, numbers);
    xcb_change_property(raw->c(), XCB_PROP_MODE_REPLACE, window, raw->atom("_GTK_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 32, 2,
                        numbers);
    raw->sync();
    EXPECT_TRUE(pumpUntil([&] { return !clients.windowClass(window) && !clients.windowInstance(window); }));
    EXPECT_EQ(clients.clientMargins(window), X11FrameExtents{});
    EXPECT_EQ(clients.title(window), "Second");
}

TEST_F(X11DesktopTests, WhatIsKnownOfTheClientsFollowsTheServersEventsAndAHotKeysReadsDoNotGrowWithTheWindows) {
    ClientWindows alpha = session->openClient({"--class", "Alpha", "--title", "First"});
    uint32_t window = alpha.windows[0];
    ASSERT_TRUE(pumpUntil([&] { return desktop->clients->front().window() == window; }));
    EXPECT_EQ(desktop->clients->title(window), "First");
    // A change the client makes is seen as soon as its event has come in.
    std::string title = "Second";
    xcb_change_property(raw->c(), XCB_PROP_MODE_REPLACE, window, raw->atom("_NET_WM_NAME"), raw->atom("UTF8_STRING"),
                        8, uint32_t(title.size()), title.data());
    raw->sync();
    EXPECT_TRUE(pumpUntil([&] { return desktop->clients->title(window) == "Second"; }));

    // What a hot key reads of the clients: the front application, its focused window, the
    // window's frame and the displays.
    auto reads = [&] {
        uint64_t before = desktop->clients->serverReads();
        auto app = desktop->workspace->frontmostApplication();
        EXPECT_TRUE(app && app->pid == alpha.process->pid());
        auto w = AXWindow::focusedStandard(desktop->accessibility, app ? app->pid : 0);
        EXPECT_TRUE(w && w->frame());
        EXPECT_EQ(desktop->displays->screens().size(), 2u);
        return desktop->clients->serverReads() - before;
    };
    reads();  // the first time fills what is kept
    uint64_t withOne = reads();
    std::vector<std::string> arguments{"--class", "Many"};
    for (int i = 0; i < 30; ++i) {
        arguments.push_back("--title");
        arguments.push_back("Many " + std::to_string(i));
    }
    ClientWindows many = session->openClient(arguments);
    raw->activate(window);
    ASSERT_TRUE(pumpUntil([&] { return desktop->clients->front().window() == window; }));
    reads();
    EXPECT_EQ(reads(), withOne);
    EXPECT_LE(withOne, 2u);
}

} // namespace
} // namespace qb
