// Windows and work areas as the window manager shows them: visible frames of windows that
// decorate themselves, struts of windows that are no clients, other desktops, a move read back
// while the window manager lags, and the caches fed by the server's events.
#include "Platform/X11/RawX.h"
#include "Platform/X11/X11CompositingWatch.h"
#include "Platform/X11/X11DesktopFixture.h"
#include "Platform/X11/X11Desktop.h"
#include "Platform/X11/X11Displays.h"
#include "Platform/Sim/SimRunLoop.h"
#include "Platform/X11/XSession.h"
#include "Support/GeometryPrinters.h"
#include "Support/GioTestDesktop.h"
#include "WindowCore/AXWindow.h"
#include "WindowCore/Display.h"
#include "WindowCore/WindowInventory.h"
#include "WindowCore/WindowMover.h"

#include <xcb/composite.h>
#include <xcb/xtest.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <thread>

namespace qb {
namespace {

using namespace std::chrono_literals;
using test::ClientWindows;
using test::RawX;
using test::XSession;

class X11WindowsTests : public test::X11DesktopFixture {
protected:
    // Tests return at once when this did not open the desktop.
    void start(XSession::WindowManager wm = XSession::WindowManager::openbox) { startDesktop(wm); }
    // Asks the window manager, as a pager does, for a change of the window or the root.
    void askWindowManager(xcb_window_t window, const char* type, std::vector<uint32_t> data) {
        xcb_client_message_event_t m{};
        m.response_type = XCB_CLIENT_MESSAGE;
        m.format = 32;
        m.window = window;
        m.type = raw->atom(type);
        for (size_t i = 0; i < data.size() && i < 5; ++i) m.data.data32[i] = data[i];
        xcb_send_event(raw->c(), 0, raw->root(), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&m));
        raw->sync();
    }
    std::vector<std::string> titlesOf(int pid) {
        std::vector<std::string> out;
        for (const auto& app : WindowInventory::regularApps(*desktop->workspace))
            if (app.pid == pid)
                for (const auto& w : WindowInventory::windows(desktop->accessibility, {app})) out.push_back(w.descriptor.title);
        return out;
    }
    // A window of this test's own, not managed: an override-redirect top-level window.
    xcb_window_t unmanagedWindow(Rect r) {
        xcb_window_t w = xcb_generate_id(raw->c());
        const uint32_t values[] = {1};
        xcb_create_window(raw->c(), XCB_COPY_FROM_PARENT, w, raw->root(), int16_t(r.x()), int16_t(r.y()),
                          uint16_t(r.width()), uint16_t(r.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                          XCB_CW_OVERRIDE_REDIRECT, values);
        return w;
    }
};

// A window that draws its own title bar and shadows is, to the user, what it shows: its frame
// lands on the target exactly, and its sizes and limits are those of what it shows, as for a
// window the window manager decorates.
TEST_F(X11WindowsTests, TheVisibleFrameLandsExactlyForWindowsDecoratedByTheWindowManagerOrByThemselves) {
    start();
    if (!desktop) return;  // not started: skipped or failed
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        X11FrameExtents margins;
    };
    const Case cases[] = {
        {"decorated by the window manager", {}, {}},
        {"decorated by itself, with shadows", {"--csd", "20,24,12,30"}, {20, 24, 12, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> arguments{"--class", "Framed", "--title", c.what, "--size", "500x400", "--min", "300x250"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        ClientWindows client = session->openClient(arguments);
        const uint32_t id = client.windows.at(0);
        auto frameExtents = raw->cardinals(id, "_NET_FRAME_EXTENTS");
        ASSERT_EQ(frameExtents.size(), 4u);
        const X11FrameExtents frame{double(frameExtents[0]), double(frameExtents[1]), double(frameExtents[2]),
                                    double(frameExtents[3])};
        if (c.margins.left > 0) EXPECT_EQ(frame, X11FrameExtents{}) << "no frame from the window manager";
        // From what is shown to the client's own window, and back.
        auto clientOf = [&](Rect shown) {
            return Rect(shown.x() + frame.left - c.margins.left, shown.y() + frame.top - c.margins.top,
                        shown.width() - frame.left - frame.right + c.margins.left + c.margins.right,
                        shown.height() - frame.top - frame.bottom + c.margins.top + c.margins.bottom);
        };
        auto window = axWindow(id);
        ASSERT_TRUE(pumpUntil([&] { return window->frame() && clientOf(*window->frame()) == raw->clientRect(id); }))
            << ::testing::PrintToString(window->frame()) << " shows the client at " << ::testing::PrintToString(raw->clientRect(id));

        // The primary monitor lies at the root's origin: these are root coordinates too.
        const Rect target(960, 0, 960, 540);
        EXPECT_TRUE(WindowMover::move(*window, target).isExact());
        EXPECT_EQ(window->frame(), target);
        EXPECT_EQ(raw->clientRect(id), clientOf(target));

        // The smallest it shows is its minimum less its margins.
        const Size least(300 - c.margins.left - c.margins.right + frame.left + frame.right,
                         250 - c.margins.top - c.margins.bottom + frame.top + frame.bottom);
        window->setSize({100, 100});
        EXPECT_EQ(window->frame()->size, least);

        // A point in its shadow is not in it.
        const Rect shown = *window->frame();
        if (c.margins.left > 0) {
            const Point shadow{shown.minX() - c.margins.left / 2, shown.midY()};
            auto hit = AXWindow::atPoint(desktop->accessibility, shadow);
            EXPECT_FALSE(hit && hit->isSame(*window)) << "the shadow is not the window";
        }
        auto inside = AXWindow::atPoint(desktop->accessibility, {shown.minX() + 2, shown.midY()});
        EXPECT_TRUE(inside && inside->isSame(*window));
        client.process->stop();
    }
}

// Under a window manager whose own panel reserves a strip (IceWM's taskbar, a window of its
// own outside the client list), that strip is no part of the monitor's visible frame.
TEST_F(X11WindowsTests, AWindowManagersOwnPanelIsLeftOutOfTheVisibleFrame) {
    ASSERT_TRUE(XSession::installed("icewm")) << "no icewm on this machine (scripts/deps.sh installs it)";
    start(XSession::WindowManager::icewm);
    if (!desktop) return;  // not started: skipped or failed
    // The taskbar reserves its strip once it is up: the work area tells.
    std::vector<uint32_t> area;
    ASSERT_TRUE(test::waitUntil(
        [&] {
            area = raw->cardinals(raw->root(), "_NET_WORKAREA");
            return area.size() >= 4 && area[1] + area[3] < 1080;
        },
        10s))
        << "the window manager reserves no strip";
    const double panel = 1080 - (area[1] + area[3]);
    ASSERT_TRUE(pumpUntil([&] {
        auto displays = DisplayProvider::displays(*desktop->displays);
        return displays.size() == 2 && displays[0].visibleFrame == Rect(0, panel, 1920, 1080 - panel);
    })) << ::testing::PrintToString(DisplayProvider::displays(*desktop->displays)[0].visibleFrame) << ", the panel "
        << panel << " high";
    EXPECT_EQ(DisplayProvider::displays(*desktop->displays)[1].visibleFrame, Rect(1920, 180, 1440, 900))
        << "the panel lies on the first monitor only";
    for (const auto& app : WindowInventory::regularApps(*desktop->workspace)) EXPECT_NE(app.bundleID, "IceWM");
}

// The window under a point is the one the server shows there, whatever order the window
// manager's stacking list tells (IceWM leaves it behind when it raises a window).
TEST_F(X11WindowsTests, TheWindowUnderAPointIsTheOneOnTopAsTheServerStacksThem) {
    ASSERT_TRUE(XSession::installed("icewm")) << "no icewm on this machine (scripts/deps.sh installs it)";
    start(XSession::WindowManager::icewm);
    if (!desktop) return;  // not started: skipped or failed
    ClientWindows lower = session->openClient({"--class", "Lower", "--title", "Lower", "--size", "400x300", "--pos", "100,100"});
    ClientWindows upper = session->openClient({"--class", "Upper", "--title", "Upper", "--size", "400x300", "--pos", "250,200"});
    const uint32_t a = lower.windows.at(0), b = upper.windows.at(0);
    // Where each window's frame lies among the root's children, bottom to top.
    auto level = [&](uint32_t window) {
        xcb_window_t w = window, top = window;
        while (true) {
            auto* t = xcb_query_tree_reply(raw->c(), xcb_query_tree(raw->c(), w), nullptr);
            if (!t) return -1;
            const xcb_window_t parent = t->parent;
            std::free(t);
            if (parent == raw->root() || parent == XCB_WINDOW_NONE) break;
            top = w = parent;
        }
        auto* t = xcb_query_tree_reply(raw->c(), xcb_query_tree(raw->c(), raw->root()), nullptr);
        const xcb_window_t* children = xcb_query_tree_children(t);
        const int n = xcb_query_tree_children_length(t);
        const int at = int(std::find(children, children + n, top) - children);
        std::free(t);
        return at < n ? at : -1;
    };
    ASSERT_TRUE(test::waitUntil([&] { return level(b) > level(a); }, 5s));
    raw->activate(a);
    ASSERT_TRUE(test::waitUntil([&] { return level(a) > level(b); }, 5s)) << "the window manager raises the window";
    const Rect overlap = raw->outerRect(a)->intersection(*raw->outerRect(b));
    ASSERT_FALSE(overlap.isEmpty());
    auto hit = AXWindow::atPoint(desktop->accessibility, {overlap.midX(), overlap.midY()});
    ASSERT_TRUE(hit);
    EXPECT_TRUE(hit->isSame(*axWindow(a))) << "the raised window is on top";
}

// The windows' front-to-back order (what Arrange takes its front windows from) is the one the
// server shows, also while IceWM's stacking list still has a raised window at the bottom.
TEST_F(X11WindowsTests, TheOnScreenOrderPutsAWindowJustRaisedInFront) {
    ASSERT_TRUE(XSession::installed("icewm")) << "no icewm on this machine (scripts/deps.sh installs it)";
    start(XSession::WindowManager::icewm);
    if (!desktop) return;  // not started: skipped or failed
    ClientWindows lower = session->openClient({"--class", "Lower", "--title", "Lower", "--size", "400x300", "--pos", "100,100"});
    ClientWindows upper = session->openClient({"--class", "Upper", "--title", "Upper", "--size", "400x300", "--pos", "250,200"});
    const uint32_t a = lower.windows.at(0), b = upper.windows.at(0);
    const Rect overlap = raw->outerRect(a)->intersection(*raw->outerRect(b));
    ASSERT_FALSE(overlap.isEmpty());
    auto onTop = [&](uint32_t window) {
        auto hit = AXWindow::atPoint(desktop->accessibility, {overlap.midX(), overlap.midY()});
        return hit && hit->isSame(*axWindow(window));
    };
    ASSERT_TRUE(pumpUntil([&] { return onTop(b); }));
    raw->activate(a);
    ASSERT_TRUE(pumpUntil([&] { return onTop(a); })) << "the window manager raises the window";
    auto order = WindowInventory::onScreenOrder(*desktop->windowServer);
    auto at = [&](uint32_t window) { return std::find(order.begin(), order.end(), window) - order.begin(); };
    ASSERT_LT(at(a), std::ptrdiff_t(order.size()));
    ASSERT_LT(at(b), std::ptrdiff_t(order.size()));
    EXPECT_LT(at(a), at(b)) << "the raised window comes first";
}

// IceWM tells of a raise by a click in its stacking list only seconds later. A window that
// never takes the keyboard, raised by a click or by a pager, is what the next action means as
// soon as the server stacks it over the active one; the active one is again once raised back.
TEST_F(X11WindowsTests, AWindowRaisedWithoutTheKeyboardIsInFrontAsSoonAsTheServerStacksIt) {
    ASSERT_TRUE(XSession::installed("icewm")) << "no icewm on this machine (scripts/deps.sh installs it)";
    start(XSession::WindowManager::icewm);
    if (!desktop) return;  // not started: skipped or failed
    ClientWindows clock = session->openClient({"--class", "Clock", "--title", "Clock", "--size", "200x200", "--pos",
                                               "300,300", "--no-input"});
    ClientWindows editor = session->openClient({"--class", "Editor", "--title", "Editor", "--size", "500x400", "--pos",
                                                "400,400"});
    const uint32_t c = clock.windows.at(0), e = editor.windows.at(0);
    // Where the server stacks the frames, as read on a connection of the test's own.
    auto frameOf = [&](xcb_window_t w) {
        for (;;) {
            auto tree = xcb_query_tree_reply(raw->c(), xcb_query_tree(raw->c(), w), nullptr);
            if (!tree) return w;
            const xcb_window_t parent = tree->parent;
            std::free(tree);
            if (parent == raw->root() || parent == XCB_WINDOW_NONE) return w;
            w = parent;
        }
    };
    auto serverStacksAbove = [&](xcb_window_t upper, xcb_window_t lower) {
        auto tree = xcb_query_tree_reply(raw->c(), xcb_query_tree(raw->c(), raw->root()), nullptr);
        if (!tree) return false;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        const std::vector<xcb_window_t> order(children, children + xcb_query_tree_children_length(tree));
        std::free(tree);
        auto at = [&](xcb_window_t w) { return std::find(order.begin(), order.end(), frameOf(w)) - order.begin(); };
        return at(upper) > at(lower);
    };
    // What the program knows once every event the server sent it before now has been handed
    // out, as before a key press that comes next: no waiting on the window manager's list.
    auto frontNow = [&] {
        xcb_connection_t* own = desktop->connection->xcb();
        std::free(xcb_get_input_focus_reply(own, xcb_get_input_focus(own), nullptr));
        desktop->connection->dispatchEvents();
        return desktop->clients->front().window();
    };
    // In the client area, which the editor leaves free.
    auto click = [&](xcb_window_t w) {
        const Rect client = *raw->clientRect(w);
        xcb_test_fake_input(raw->c(), XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, raw->root(), int16_t(client.minX() + 20),
                            int16_t(client.minY() + 20), 0);
        xcb_test_fake_input(raw->c(), XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(raw->c(), XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        raw->sync();
    };
    struct Case {
        const char* how;
        std::function<void(xcb_window_t)> raise;
    };
    const Case cases[] = {
        {"a click", click},
        {"a pager's raise", [&](xcb_window_t w) { raw->raise(w); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.how);
        raw->activate(e);
        ASSERT_TRUE(pumpUntil([&] { return raw->activeWindow() == e && serverStacksAbove(e, c); }));
        ASSERT_TRUE(pumpUntil([&] { return desktop->clients->front().window() == e; }));
        k.raise(c);
        ASSERT_TRUE(test::waitUntil([&] { return serverStacksAbove(c, e); }, 5s)) << "the window manager raises the clock";
        EXPECT_EQ(frontNow(), c);
        EXPECT_EQ(raw->activeWindow(), e) << "the clock never takes the keyboard";
        EXPECT_EQ(desktop->clients->front().windowOf(clock.process->pid()), c);
        // Raised back over the clock, the active window is in front again at once.
        raw->raise(e);
        ASSERT_TRUE(test::waitUntil([&] { return serverStacksAbove(e, c); }, 5s));
        EXPECT_EQ(frontNow(), e);
    }
}

// A window that is no client (here one that asks the window manager nothing) and carries a
// strut takes its strip while it is shown, and gives it back when it goes.
TEST_F(X11WindowsTests, TheStrutOfAShownWindowOutsideTheClientListIsFollowed) {
    start();
    if (!desktop) return;  // not started: skipped or failed
    int notifications = 0;
    auto token = desktop->displays->observeScreenParameters([&] { ++notifications; });
    const xcb_window_t bar = unmanagedWindow(Rect(0, 1040, 1920, 40));
    const uint32_t strut[12] = {0, 0, 0, 40, 0, 0, 0, 0, 0, 0, 0, 1919};
    xcb_change_property(raw->c(), XCB_PROP_MODE_REPLACE, bar, raw->atom("_NET_WM_STRUT_PARTIAL"), XCB_ATOM_CARDINAL, 32,
                        12, strut);
    raw->sync();
    auto first = [&] { return DisplayProvider::displays(*desktop->displays)[0].visibleFrame; };
    EXPECT_EQ(first(), Rect(0, 0, 1920, 1080)) << "not shown yet";
    xcb_map_window(raw->c(), bar);
    raw->sync();
    EXPECT_TRUE(pumpUntil([&] { return notifications > 0; })) << "a screen-parameter change";
    EXPECT_EQ(first(), Rect(0, 40, 1920, 1040));
    // A new strut of the shown window.
    notifications = 0;
    const uint32_t wider[12] = {0, 0, 0, 60, 0, 0, 0, 0, 0, 0, 0, 1919};
    xcb_change_property(raw->c(), XCB_PROP_MODE_REPLACE, bar, raw->atom("_NET_WM_STRUT_PARTIAL"), XCB_ATOM_CARDINAL, 32,
                        12, wider);
    raw->sync();
    EXPECT_TRUE(pumpUntil([&] { return notifications > 0; }));
    EXPECT_EQ(first(), Rect(0, 60, 1920, 1020));
    notifications = 0;
    xcb_unmap_window(raw->c(), bar);
    raw->sync();
    EXPECT_TRUE(pumpUntil([&] { return notifications > 0; }));
    EXPECT_EQ(first(), Rect(0, 0, 1920, 1080));
}

// A panel on the shorter head whose strut is measured from the taller root, as IceWM's
// taskbar is: the head it covers loses its strip, the other head nothing. Shown again, it is
// not asked about again.
TEST_F(X11WindowsTests, APanelOnTheShorterHeadTakesItsStripFromThatHeadWhateverItsStrutSays) {
    start();
    if (!desktop) return;  // not started: skipped or failed
    int notifications = 0;
    auto token = desktop->displays->observeScreenParameters([&] { ++notifications; });
    // The shorter head is 1440 × 900 beside the 1920 × 1080 one; the root is 1080 high.
    const xcb_window_t bar = unmanagedWindow(Rect(1920, 874, 1440, 26));
    const uint32_t strut[4] = {0, 0, 0, 26};
    xcb_change_property(raw->c(), XCB_PROP_MODE_REPLACE, bar, raw->atom("_NET_WM_STRUT"), XCB_ATOM_CARDINAL, 32, 4,
                        strut);
    xcb_map_window(raw->c(), bar);
    raw->sync();
    auto visible = [&](size_t i) { return DisplayProvider::displays(*desktop->displays)[i].visibleFrame; };
    // Screen coordinates run up from the taller head's bottom: the shorter head starts at 180.
    ASSERT_TRUE(pumpUntil([&] { return visible(1) == Rect(1920, 180 + 26, 1440, 874); }))
        << ::testing::PrintToString(visible(1));
    EXPECT_EQ(visible(0), Rect(0, 0, 1920, 1080)) << "the taller head has no panel";
    EXPECT_GT(notifications, 0);

    const uint64_t looked = desktop->displays->struts().windowsLookedAt();
    xcb_unmap_window(raw->c(), bar);
    raw->sync();
    ASSERT_TRUE(pumpUntil([&] { return visible(1) == Rect(1920, 180, 1440, 900); }));
    xcb_map_window(raw->c(), bar);
    raw->sync();
    ASSERT_TRUE(pumpUntil([&] { return visible(1) == Rect(1920, 180 + 26, 1440, 874); }));
    EXPECT_EQ(desktop->displays->struts().windowsLookedAt(), looked) << "followed by its events, not asked again";
}

// A panel that was hidden when the program started takes its strip once it is shown.
TEST_F(X11WindowsTests, APanelHiddenAtStartTakesItsStripOnceShown) {
    start();
    if (!desktop) return;  // not started: skipped or failed
    const xcb_window_t bar = unmanagedWindow(Rect(0, 1040, 1920, 40));
    const uint32_t strut[12] = {0, 0, 0, 40, 0, 0, 0, 0, 0, 0, 0, 1919};
    xcb_change_property(raw->c(), XCB_PROP_MODE_REPLACE, bar, raw->atom("_NET_WM_STRUT_PARTIAL"), XCB_ATOM_CARDINAL, 32,
                        12, strut);
    raw->sync();
    X11Displays displays(desktop->clients);  // starts with the panel hidden
    auto first = [&] { return displays.screens()[0].visibleFrame; };
    EXPECT_EQ(first(), Rect(0, 0, 1920, 1080));
    xcb_map_window(raw->c(), bar);
    raw->sync();
    EXPECT_TRUE(pumpUntil([&] { return first() == Rect(0, 40, 1920, 1040); })) << ::testing::PrintToString(first());
}

// Windows that open and close leave the monitors as read: only RandR says they changed.
TEST_F(X11WindowsTests, WindowsThatComeAndGoLeaveTheMonitorsAsRead) {
    start();
    if (!desktop) return;  // not started: skipped or failed
    DisplayProvider::displays(*desktop->displays);
    const uint64_t readings = desktop->displays->monitorReadings();
    ClientWindows client = session->openClient({"--class", "Alpha", "--title", "One", "--title", "Two"});
    const xcb_window_t menu = unmanagedWindow(Rect(100, 100, 200, 300));
    xcb_map_window(raw->c(), menu);
    raw->sync();
    ASSERT_TRUE(pumpUntil([&] {
        return WindowInventory::windows(desktop->accessibility, WindowInventory::regularApps(*desktop->workspace)).size() >= 2;
    }));
    EXPECT_EQ(DisplayProvider::displays(*desktop->displays).size(), 2u);
    EXPECT_EQ(desktop->displays->monitorReadings(), readings);
    ASSERT_EQ(session->run({"xrandr", "-s", "1600x1200"}), 0);
    EXPECT_TRUE(pumpUntil([&] { return desktop->displays->monitorReadings() > readings && 
                                        DisplayProvider::displays(*desktop->displays)[0].frame.width() == 1600; }));
}

// Windows on another desktop are not there to arrange; a window on all desktops is.
TEST_F(X11WindowsTests, OnlyTheWindowsOfTheCurrentDesktopAreListed) {
    start();
    if (!desktop) return;  // not started: skipped or failed
    askWindowManager(raw->root(), "_NET_NUMBER_OF_DESKTOPS", {2});
    ASSERT_TRUE(test::waitUntil([&] { return raw->cardinals(raw->root(), "_NET_NUMBER_OF_DESKTOPS") == std::vector<uint32_t>{2}; }, 5s));
    ClientWindows client = session->openClient({"--class", "Alpha", "--title", "One", "--title", "Two"});
    const int pid = client.process->pid();
    const uint32_t one = client.windows.at(0), two = client.windows.at(1);
    ASSERT_TRUE(pumpUntil([&] { return titlesOf(pid) == std::vector<std::string>{"One", "Two"}; }));

    auto toDesktop = [&](uint32_t window, uint32_t d) {
        askWindowManager(window, "_NET_WM_DESKTOP", {d, 2});
        ASSERT_TRUE(test::waitUntil([&] { return raw->cardinals(window, "_NET_WM_DESKTOP") == std::vector<uint32_t>{d}; }, 5s));
    };
    toDesktop(two, 1);
    EXPECT_TRUE(pumpUntil([&] { return titlesOf(pid) == std::vector<std::string>{"One"}; }))
        << ::testing::PrintToString(titlesOf(pid));
    toDesktop(two, 0xFFFFFFFFu);
    EXPECT_TRUE(pumpUntil([&] { return titlesOf(pid) == std::vector<std::string>{"One", "Two"}; })) << "on all desktops";
    toDesktop(one, 1);
    askWindowManager(raw->root(), "_NET_CURRENT_DESKTOP", {1});
    EXPECT_TRUE(pumpUntil([&] { return titlesOf(pid) == std::vector<std::string>{"One", "Two"}; }))
        << ::testing::PrintToString(titlesOf(pid));
    askWindowManager(raw->root(), "_NET_CURRENT_DESKTOP", {0});
    EXPECT_TRUE(pumpUntil([&] { return titlesOf(pid) == std::vector<std::string>{"Two"}; }))
        << ::testing::PrintToString(titlesOf(pid));
}

// A move read back while the window manager is slow: the window passes through a place an
// earlier request asked for (an animation's frame) and stays there a while before the last
// request is carried out. That is not where it ends.
TEST_F(X11WindowsTests, AMoveIsReadBackWhereTheLastRequestPutsTheWindowNotWhereAnEarlierOneLeftIt) {
    start();
    if (!desktop) return;  // not started: skipped or failed
    ClientWindows client = session->openClient({"--class", "Alpha", "--title", "Slow", "--size", "400x300"});
    const uint32_t id = client.windows.at(0);
    auto& ax = *desktop->accessibility;
    const AXElement element = ax.windowElement(id);
    ASSERT_EQ(ax.setAttributeValue(element, ax::kPosition, Point{200, 150}), AXError::success);
    ASSERT_TRUE(test::waitUntil([&] { return raw->outerRect(id)->origin == (Point{200, 150}); }, 5s));

    // The window manager holds the last request back (stopped, as a busy one is) for a while.
    test::StoppedWindowManager held(*session);
    ASSERT_TRUE(held.stopped());
    ASSERT_EQ(ax.setAttributeValue(element, ax::kPosition, Point{700, 400}), AXError::success);

    // It comes back a moment into the read, which waits on the server meanwhile.
    std::thread busy([&] {
        std::this_thread::sleep_for(150ms);
        held.resume();
    });
    auto read = ax.copyAttributeValue(element, ax::kPosition);
    busy.join();
    ASSERT_EQ(read.error, AXError::success);
    EXPECT_EQ(std::get<Point>(*read.value), (Point{700, 400}));
    EXPECT_EQ(raw->outerRect(id)->origin, (Point{700, 400}));
}

// A window manager that puts one window a constant two pixels off (here the window itself
// does, each time it is moved): that window's moves are corrected, no other window's; and once
// the window lands where asked again, the correction goes.
TEST_F(X11WindowsTests, APositionCorrectionIsLearntForTheWindowThatNeedsItAndDroppedWhenItStopsHolding) {
    start();
    if (!desktop) return;  // not started: skipped or failed
    ClientWindows shifting = session->openClient({"--class", "Alpha", "--title", "Shifting", "--size", "400x300"});
    ClientWindows plain = session->openClient({"--class", "Beta", "--title", "Plain", "--size", "400x300"});
    const uint32_t a = shifting.windows.at(0), b = plain.windows.at(0);
    ASSERT_TRUE(pumpUntil([&] { return desktop->clients->isManaged(a) && desktop->clients->isManaged(b); }));
    shifting.process->writeLine("nudge 2");
    ASSERT_EQ(shifting.process->readLine(), "nudge 2");

    auto shifted = axWindow(a);
    EXPECT_TRUE(shifted->setPosition({200, 150}));
    EXPECT_EQ(shifted->frame()->origin, (Point{200, 150})) << "corrected at once";
    EXPECT_TRUE(shifted->setPosition({600, 300}));
    EXPECT_EQ(shifted->frame()->origin, (Point{600, 300})) << "corrected from the start";
    auto other = axWindow(b);
    EXPECT_TRUE(other->setPosition({900, 500}));
    EXPECT_EQ(other->frame()->origin, (Point{900, 500})) << "another window needs no correction";
    EXPECT_EQ(raw->outerRect(b)->origin, (Point{900, 500}));

    // The client's account of each nudge comes before its answer to this.
    shifting.process->writeLine("nudge 0");
    std::optional<std::string> line;
    do line = shifting.process->readLine();
    while (line && line->starts_with("nudged "));
    ASSERT_EQ(line, "nudge 0");
    EXPECT_TRUE(shifted->setPosition({300, 250}));
    EXPECT_EQ(shifted->frame()->origin, (Point{300, 250})) << "the correction no longer holds";
    EXPECT_TRUE(shifted->setPosition({100, 100}));
    EXPECT_EQ(shifted->frame()->origin, (Point{100, 100}));
    EXPECT_EQ(raw->outerRect(a)->origin, (Point{100, 100}));
}

// A frame that holds several clients moves them all: the place kept of each is dropped.
TEST_F(X11WindowsTests, AFrameThatHoldsSeveralClientsMovesThemAll) {
    ASSERT_TRUE(XSession::available()) << "no X server programs on this machine (scripts/deps.sh installs them)";
    session = std::make_unique<XSession>(XSession::WindowManager::none);
    ASSERT_TRUE(session->ok()) << session->failure();
    raw = std::make_unique<RawX>(session->display());
    // A frame of this test's own with two client windows in it, which the root lists.
    xcb_connection_t* c = raw->c();
    const xcb_window_t frame = xcb_generate_id(c), first = xcb_generate_id(c), second = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, frame, raw->root(), 100, 100, 600, 400, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, first, frame, 0, 20, 300, 380, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, second, frame, 300, 20, 300, 380, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    const xcb_window_t listed[] = {first, second};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, raw->root(), raw->atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 32, 2, listed);
    xcb_map_subwindows(c, frame);
    xcb_map_window(c, frame);
    raw->sync();

    auto connection = X11Connection::open(session->display());
    ASSERT_TRUE(connection.ok());
    auto clients = std::make_shared<X11Clients>(*connection);
    EXPECT_EQ(clients->clientRect(first), Rect(100, 120, 300, 380));
    EXPECT_EQ(clients->clientRect(second), Rect(400, 120, 300, 380));
    const uint64_t reads = clients->serverReads();
    clients->clientRect(first);
    clients->clientRect(second);
    ASSERT_EQ(clients->serverReads(), reads) << "both kept";

    const uint32_t to[] = {500, 300};
    xcb_configure_window(c, frame, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, to);
    raw->sync();
    EXPECT_TRUE(test::waitUntil(
        [&] {
            (*connection)->dispatchEvents();
            return clients->clientRect(first) == Rect(500, 320, 300, 380) &&
                   clients->clientRect(second) == Rect(800, 320, 300, 380);
        },
        5s))
        << ::testing::PrintToString(clients->clientRect(first)) << ", " << ::testing::PrintToString(clients->clientRect(second));
}

// A new size of the root is heard of: the displays ask for the root's own structure events.
TEST_F(X11WindowsTests, TheDisplaysHearOfTheRootsOwnChanges) {
    start();
    if (!desktop) return;  // not started: skipped or failed
    X11Connection& conn = *desktop->connection;
    auto attributes = owned(xcb_get_window_attributes_reply(conn.xcb(), xcb_get_window_attributes(conn.xcb(), conn.root()), nullptr));
    ASSERT_TRUE(attributes);
    EXPECT_TRUE(attributes->your_event_mask & XCB_EVENT_MASK_STRUCTURE_NOTIFY);
    // And a ConfigureNotify of the root, as a server without RandR sends it alone, is handed to them.
    bool heard = false;
    auto token = conn.onEvent([&](const xcb_generic_event_t& e) {
        heard = heard || ((e.response_type & 0x7f) == XCB_CONFIGURE_NOTIFY &&
                          reinterpret_cast<const xcb_configure_notify_event_t&>(e).window == conn.root());
    });
    xcb_configure_notify_event_t n{};
    n.response_type = XCB_CONFIGURE_NOTIFY;
    n.event = raw->root();
    n.window = raw->root();
    n.width = 3360;
    n.height = 1080;
    xcb_send_event(raw->c(), 0, raw->root(), XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char*>(&n));
    raw->sync();
    EXPECT_TRUE(pumpUntil([&] { return heard; }));
}

// A window closed before its move was read back leaves nothing behind: the server gives its id
// to the next window, whose moves start from where that one is.
TEST_F(X11WindowsTests, AMoveOfAClosedWindowIsForgottenAndTheWindowThatTakesItsIdStartsAfresh) {
    start();
    if (!desktop) return;  // not started: skipped or failed
    ClientWindows first = session->openClient({"--class", "Alpha", "--title", "First", "--size", "640x480"});
    const uint32_t id = first.windows.at(0);
    ASSERT_TRUE(pumpUntil([&] { return desktop->clients->isManaged(id); }));
    auto& ax = *desktop->accessibility;
    ASSERT_EQ(ax.setAttributeValue(ax.windowElement(id), ax::kPosition, Point{100, 100}), AXError::success);
    first.process->stop();
    ASSERT_TRUE(pumpUntil([&] { return !desktop->clients->isManaged(id); }));
    ClientWindows second = session->openClient({"--class", "Beta", "--title", "Second", "--size", "400x300"});
    ASSERT_EQ(second.windows.at(0), id) << "the server gives the closed client's ids to the next one";
    ASSERT_TRUE(pumpUntil([&] { return desktop->clients->isManaged(id); }));
    const Size size = raw->outerRect(id)->size;
    auto window = axWindow(id);
    EXPECT_TRUE(window->setPosition({300, 200}));
    EXPECT_EQ(window->frame(), Rect(Point{300, 200}, size));
    EXPECT_EQ(raw->clientRect(id)->size, (Size{400, 300}));
}

// A compositor takes its selection before it redirects the windows, and until it has the
// server draws them itself: a translucent window shows black. Blending counts from the
// redirection; a compositor gone counts at once. A stand-in plays the compositor.
TEST(X11CompositingWatchTests, BlendingCountsFromTheWindowsRedirectionNotFromTheSelectionAlone) {
    ASSERT_TRUE(XSession::available()) << "no X server programs on this machine (scripts/deps.sh installs them)";
    XSession session;
    ASSERT_TRUE(session.ok()) << session.failure();
    auto connection = X11Connection::open(session.display());
    ASSERT_TRUE(connection.ok());
    auto loop = std::make_shared<SimRunLoop>();
    std::vector<bool> told;
    X11CompositingWatch watch(*connection, loop, [&](bool composited) { told.push_back(composited); });
    EXPECT_FALSE(watch.composited());
    // What the watch has heard after the events came in and a few looks went by.
    auto heard = [&] {
        (*connection)->dispatchEvents();
        loop->advance(X11CompositingWatch::kProbeInterval);
        return told;
    };

    auto compositor = std::make_unique<RawX>(session.display());
    xcb_connection_t* c = compositor->c();
    const xcb_window_t owner = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, owner, compositor->root(), 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_set_selection_owner(c, owner, compositor->atom("_NET_WM_CM_S0"), XCB_CURRENT_TIME);
    compositor->sync();
    // The selection is heard of at once; the windows are not redirected yet.
    for (int i = 0; i < 20; ++i) EXPECT_TRUE(heard().empty()) << "blending before the windows are redirected";
    EXPECT_FALSE(watch.composited());

    std::free(xcb_composite_query_version_reply(c, xcb_composite_query_version(c, 0, 4), nullptr));
    xcb_composite_redirect_subwindows(c, compositor->root(), XCB_COMPOSITE_REDIRECT_MANUAL);
    compositor->sync();
    EXPECT_TRUE(test::waitUntil([&] { return heard() == std::vector<bool>{true}; }, 5s)) << told.size();
    EXPECT_TRUE(watch.composited());

    // Killed: its selection and its redirection go with its connection.
    compositor.reset();
    EXPECT_TRUE(test::waitUntil([&] { return heard() == std::vector<bool>{true, false}; }, 5s)) << told.size();
    EXPECT_FALSE(watch.composited());
}

} // namespace
// A maximised or full-screen window is held in place by the window manager: a move takes the
// state off through it first, waits for the window manager to put the window back, and then
// lands where asked; the window no longer says it is maximised. Both ways a move is read back:
// at once (a read waits on the server) and on the main loop's timer (as the program's moves).
TEST_F(X11WindowsTests, AMaximisedOrFullScreenWindowLeavesThatStateAndLandsWhereMoved) {
    start();
    if (!desktop) return;  // not started: skipped or failed
    struct Case {
        const char* what;
        std::vector<const char*> states;
    };
    const Case cases[] = {
        {"maximised", {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"}},
        {"maximised vertically only", {"_NET_WM_STATE_MAXIMIZED_VERT"}},
        {"full screen", {"_NET_WM_STATE_FULLSCREEN"}},
    };
    for (const bool onTheLoop : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (onTheLoop ? ", on the loop" : ", read at once"));
            ClientWindows client = session->openClient({"--class", "Big", "--title", c.what, "--size", "500x400", "--pos", "100,100"});
            const uint32_t id = client.windows.at(0);
            auto has = [&](const char* state) {
                auto states = raw->cardinals(id, "_NET_WM_STATE");
                return std::find(states.begin(), states.end(), raw->atom(state)) != states.end();
            };
            for (const char* state : c.states) askWindowManager(id, "_NET_WM_STATE", {1, raw->atom(state), 0, 2});
            ASSERT_TRUE(pumpUntil([&] {
                return std::all_of(c.states.begin(), c.states.end(), has) && desktop->clients->hasState(id, raw->atom(c.states[0]));
            }));

            auto window = axWindow(id);
            const Rect target(960, 540, 960, 540);
            if (onTheLoop) {
                auto loop = std::make_shared<SimRunLoop>();
                desktop->accessibility->setRunLoop(loop);
                std::optional<MoveOutcome> outcome;
                WindowMover::moveThen(window, target, [&](MoveOutcome o) { outcome = o; });
                ASSERT_TRUE(pumpUntil([&] {
                    loop->advance(0.004);
                    return outcome.has_value();
                }));
                desktop->accessibility->setRunLoop(nullptr);
                EXPECT_TRUE(outcome->isExact()) << ::testing::PrintToString(outcome->actual);
            } else {
                EXPECT_TRUE(WindowMover::move(*window, target).isExact());
            }
            EXPECT_EQ(window->frame(), target);
            EXPECT_TRUE(pumpUntil([&] { return std::none_of(c.states.begin(), c.states.end(), has); }));
            EXPECT_FALSE(window->isFullscreen());
            // It stays there: the window manager's own move back came before it.
            std::this_thread::sleep_for(100ms);
            desktop->connection->dispatchEvents();
            EXPECT_EQ(window->frame(), target);
            client.process->stop();
        }
}

// What a recorder is told of a combination before it is kept: the window manager's own key
// binding (the session's openbox binds Super+F11) and another client's grab are taken; a free
// combination is not, and asking keeps nothing grabbed.
TEST_F(X11WindowsTests, AProbeTellsACombinationTheWindowManagerOrAnotherClientHoldsAndKeepsNothing) {
    start();
    if (!desktop) return;
    ClientWindows holder = session->openClient({"--grab", "ctrl+alt+2", "--title", "Holder"});
    ASSERT_EQ(holder.lines.front(), "grabbed");
    constexpr uint32_t kF10 = 109, kF11 = 103, kKey2 = 19, kKey3 = 20;
    const struct Case {
        const char* what;
        uint32_t key, modifiers;
        int status;
    } cases[] = {
        {"Super+F11, the window manager's", kF11, kCmdKey, kHotKeyExistsErr},
        {"Ctrl+Alt+2, another client's", kKey2, kControlKey | kOptionKey, kHotKeyExistsErr},
        {"Super+F10, free", kF10, kCmdKey, 0},
        {"Ctrl+Alt+3, free", kKey3, kControlKey | kOptionKey, 0},
        {"Ctrl+Super+3, free", kKey3, kControlKey | kCmdKey, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(desktop->hotKeys->probe(c.key, c.modifiers), c.status);
        // Nothing stays grabbed: registering it now gives the same answer.
        auto r = desktop->hotKeys->registerHotKey(c.key, c.modifiers, {fourCharCode("QRBL"), 1});
        EXPECT_EQ(r.status, c.status);
        if (r.handle) desktop->hotKeys->unregisterHotKey(*r.handle);
    }
    EXPECT_STREQ(desktop->hotKeys->holderName(), "the window manager or another app");
}

// IceWM holds the Super key pressed after another modifier, so ⌃⌘1 and ⌥⌘1 never reach a
// hot key pressed that way, though the combination itself can be grabbed: the probe says so.
TEST_F(X11WindowsTests, UnderIceWMACombinationWhoseSuperKeyItHoldsIsTaken) {
    ASSERT_TRUE(XSession::installed("icewm")) << "no icewm on this machine (scripts/deps.sh installs it)";
    start(XSession::WindowManager::icewm);
    if (!desktop) return;
    ASSERT_TRUE(session->settleWindowManager());
    constexpr uint32_t kKey1 = 18;
    for (uint32_t modifiers : {kControlKey | kCmdKey, kOptionKey | kCmdKey}) {
        SCOPED_TRACE(modifiers);
        auto r = desktop->hotKeys->registerHotKey(kKey1, modifiers, {fourCharCode("QRBL"), 1});
        EXPECT_EQ(r.status, 0) << "the combination itself is free";
        if (r.handle) desktop->hotKeys->unregisterHotKey(*r.handle);
        EXPECT_EQ(desktop->hotKeys->probe(kKey1, modifiers), kHotKeyExistsErr);
    }
    // Its own binding (⌃⌥1 switches to workspace 1) is taken too; a combination it leaves
    // alone is not.
    EXPECT_EQ(desktop->hotKeys->probe(kKey1, kControlKey | kOptionKey), kHotKeyExistsErr);
    constexpr uint32_t kKeyJ = 38;
    EXPECT_EQ(desktop->hotKeys->probe(kKeyJ, kControlKey | kOptionKey), 0);
}

} // namespace
