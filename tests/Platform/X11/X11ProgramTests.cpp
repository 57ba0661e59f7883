// The program on a real X session: started with --x11 as a user starts it, and through the
// one wiring function in this process, against a private server with two monitors.
#include "Platform/Linux/LinuxFileSystem.h"
#include "Platform/X11/RawX.h"
#include "Platform/X11/X11Desktop.h"
#include "Platform/X11/XSession.h"
#include "Quorbelle/AppModel.h"
#include "Quorbelle/KeyCombo.h"
#include "Quorbelle/Menus/MenuContent.h"
#include "Quorbelle/Settings/ShortcutRecorder.h"
#include "Quorbelle/ShortcutStore.h"
#include "Quorbelle/UI/Menus/QtMenus.h"
#include "Quorbelle/UI/QuorbelleApp.h"
#include "Quorbelle/UI/X11EventPump.h"
#include "Support/GeometryPrinters.h"
#include "Support/LogCapture.h"
#include "Support/PrivateBus.h"
#include "Support/QtApp.h"
#include "Support/ScopedEnv.h"
#include "Support/ShownTexts.h"
#include "WindowCore/Display.h"
#include "WindowCore/Geometry.h"
#include "WindowCore/GridEngine.h"
#include "WindowCore/GridStore.h"
#include "WindowCore/Json.h"
#include "WindowCore/LayoutEngine.h"

#include <xcb/shape.h>
#include <xcb/xtest.h>

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QMenu>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>

namespace qb {
namespace {

using namespace std::chrono_literals;
using test::ClientWindows;
using test::RawX;
using test::XSession;
using test::near;
using test::readFile;

constexpr uint32_t kRight = 0xff53, kReturn = 0xff0d, kEscape = 0xff1b;

// The mapped windows that lie over everything without the window manager, with their
// rectangles in root coordinates.
std::vector<Rect> overrideRedirectWindows(RawX& raw) {
    std::vector<Rect> out;
    xcb_connection_t* c = raw.c();
    auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, raw.root()), nullptr);
    if (!tree) return out;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
        auto* attributes = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr);
        if (attributes && attributes->override_redirect && attributes->map_state == XCB_MAP_STATE_VIEWABLE) {
            if (auto* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, children[i]), nullptr)) {
                out.push_back(Rect(g->x, g->y, g->width, g->height));
                std::free(g);
            }
        }
        std::free(attributes);
    }
    std::free(tree);
    return out;
}

// A window mapped at the rectangle on the root (a client or the frame a window manager put it
// in), looked for anywhere in the tree; none when there is none.
xcb_window_t viewableAt(RawX& raw, const Rect& r) {
    std::vector<xcb_window_t> todo{raw.root()};
    xcb_window_t found = XCB_NONE;
    while (!todo.empty() && !found) {
        const xcb_window_t parent = todo.back();
        todo.pop_back();
        auto* tree = xcb_query_tree_reply(raw.c(), xcb_query_tree(raw.c(), parent), nullptr);
        if (!tree) continue;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) {
            todo.push_back(children[i]);
            auto* a = xcb_get_window_attributes_reply(raw.c(), xcb_get_window_attributes(raw.c(), children[i]), nullptr);
            const bool viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
            std::free(a);
            if (viewable && raw.clientRect(children[i]) == r) found = children[i];
        }
        std::free(tree);
    }
    return found;
}

// A window of a plain connection that takes a selection of the screen, as a tray manager or a
// window manager does; it lets go when it goes.
class SelectionOwner {
public:
    SelectionOwner(RawX& raw, const char* selection) : raw_(raw), window_(xcb_generate_id(raw.c())) {
        xcb_create_window(raw.c(), XCB_COPY_FROM_PARENT, window_, raw.root(), -10, -10, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_set_selection_owner(raw.c(), window_, raw.atom(selection), XCB_CURRENT_TIME);
        raw.sync();
    }
    ~SelectionOwner() {
        xcb_destroy_window(raw_.c(), window_);
        raw_.sync();
    }
    SelectionOwner(const SelectionOwner&) = delete;
    SelectionOwner& operator=(const SelectionOwner&) = delete;

private:
    RawX& raw_;
    xcb_window_t window_;
};

class X11ProgramTests : public ::testing::Test {
protected:
    // The session's window manager.
    virtual XSession::WindowManager windowManager() const { return XSession::WindowManager::openbox; }
    void SetUp() override {
        ASSERT_TRUE(XSession::available(windowManager()))
            << "no X server programs or window manager on this machine (scripts/deps.sh installs them)";
        session = std::make_unique<XSession>(windowManager());
        ASSERT_TRUE(session->ok()) << session->failure();
        raw = std::make_unique<RawX>(session->display());
        home = std::filesystem::temp_directory_path() /
               ("qb-x11-program-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(home);
        std::filesystem::create_directories(home / "data");
    }
    void TearDown() override {
        editorClient = {};
        raw.reset();
        session.reset();
        std::error_code error;
        std::filesystem::remove_all(home, error);
    }

    // The displays as the program sees them, and where the grid's zone or a window action
    // puts a window whose outer frame is `frame` (root coordinates, which are the
    // accessibility coordinates here: the first monitor sits at the root's origin).
    std::vector<Display> displays() {
        auto desktop = X11Desktop::open(session->display());
        return DisplayProvider::displays(*(*desktop)->displays);
    }
    Rect zoneTarget(int zone, const Rect& frame) {
        ScopedEnv data("XDG_DATA_HOME", (home / "data").string());
        GridStore grids(std::make_shared<LinuxFileSystem>());
        auto list = displays();
        double h = Geometry::primaryHeight(list);
        auto target = GridEngine::apply(GridAction::zone(zone), Geometry::flipped(frame, h), list,
                                        [&](const Display& d) { return grids.grid(d); });
        return Geometry::flipped(*target, h);
    }
    Rect actionTarget(WindowAction action, const Rect& frame) {
        auto list = displays();
        double h = Geometry::primaryHeight(list);
        return Geometry::flipped(*LayoutEngine::frame(action, list, Geometry::flipped(frame, h)), h);
    }

    // The program as a user starts it, with one shortcut of the user's own and an editor of
    // another program active once it runs; none (with the failure recorded) when it did not start.
    std::unique_ptr<test::ChildProcess> startWithShortcut(const std::string& shortcutsJson, uint32_t& editor) {
        std::filesystem::create_directories(home / "data" / "Quorbelle");
        std::ofstream(home / "data" / "Quorbelle" / "shortcuts.json") << shortcutsJson;
        editorClient = session->openClient({"--class", "Alpha", "--title", "Editor", "--size", "500x400"});
        EXPECT_EQ(editorClient.windows.size(), 1u);
        if (editorClient.windows.size() != 1) return nullptr;
        editor = editorClient.windows[0];
        auto errors = home / "stderr.txt";
        auto program = std::make_unique<test::ChildProcess>(
            std::vector<std::string>{QB_APP_BINARY, "--x11", "-didOnboardUseCase", "<true/>"},
            std::vector<std::string>{"DISPLAY=" + session->display(), "HOME=" + home.string(),
                                     "XDG_DATA_HOME=" + (home / "data").string(), "QT_QPA_PLATFORM=xcb"},
            errors.string());
        const bool started =
            test::waitUntil([&] { return readFile(errors).find("monitors start") != std::string::npos; }, 20s);
        EXPECT_TRUE(started) << readFile(errors);
        raw->activate(editor);
        const bool active = test::waitUntil([&] { return raw->activeWindow() == editor; }, 5s);
        EXPECT_TRUE(active);
        return started && active ? std::move(program) : nullptr;
    }
    // The program started with ⌃⌥M opening the menu at the pointer, the editor in front, and
    // the windows over everything before any menu opens.
    struct MenuKey {
        std::unique_ptr<test::ChildProcess> program;
        uint32_t editor = 0;
        size_t before = 0;
        std::vector<uint32_t> chord{test::kControlL, test::kAltL, 'm'};
    };
    MenuKey startWithMenuKey() {
        MenuKey key;
        key.program = startWithShortcut(R"({"showMenu": {"keyCode": 46, "modifiers": 6144}})", key.editor);
        key.before = overrideRedirectWindows(*raw).size();
        return key;
    }

    std::unique_ptr<XSession> session;
    std::unique_ptr<RawX> raw;
    std::filesystem::path home;
    ClientWindows editorClient;  // the editor's program runs as long as the test
};

TEST_F(X11ProgramTests, TheStartedProgramMovesTheActiveWindowFromItsHotKeysAndPutsItBack) {
    ClientWindows editor = session->openClient({"--class", "Alpha", "--title", "Editor", "--size", "500x400"});
    ASSERT_EQ(editor.windows.size(), 1u);
    uint32_t window = editor.windows[0];
    ASSERT_TRUE(test::waitUntil([&] { return raw->activeWindow() == window; }, 5s));

    auto errors = home / "stderr.txt";
    test::ChildProcess program({QB_APP_BINARY, "--x11"},
                               {"DISPLAY=" + session->display(), "HOME=" + home.string(),
                                "XDG_DATA_HOME=" + (home / "data").string(), "QT_QPA_PLATFORM=offscreen"},
                               errors.string());
    // Started once the display watcher has logged the monitors, after the hot keys.
    ASSERT_TRUE(test::waitUntil([&] { return readFile(errors).find("monitors start") != std::string::npos; }, 20s))
        << readFile(errors);

    auto frame = [&] { return *raw->outerRect(window); };
    // Every move is followed by a snapshot a moment later, its inventory on a queue of its
    // own; each move here waits for its own.
    auto newestSnapshot = [&] {
        try {
            auto saved = json::Json::parse(readFile(home / "data" / "Quorbelle" / "snapshots.json"));
            for (const auto& [key, list] : saved.items()) return list.back()["reason"].get<std::string>();
        } catch (...) {
        }
        return std::string();
    };
    ASSERT_TRUE(test::waitUntil([&] { return !newestSnapshot().empty(); }, 5s)) << "the snapshot at start";
    Rect zone1 = zoneTarget(1, frame());
    raw->pressChord('1', {test::kControlL, test::kAltL});
    EXPECT_TRUE(test::waitUntil([&] { return near(frame(), zone1, 2); }, 5s)) << near(frame(), zone1, 2);
    EXPECT_TRUE(displays()[0].frame.contains(frame().center()));
    ASSERT_TRUE(test::waitUntil([&] { return newestSnapshot() == "after Zone 1"; }, 5s)) << newestSnapshot();

    Rect other = actionTarget(WindowAction::nextDisplay, frame());
    raw->pressChord(kRight, {test::kControlL, test::kAltL, test::kSuperL});
    EXPECT_TRUE(test::waitUntil([&] { return near(frame(), other, 2); }, 5s)) << near(frame(), other, 2);
    EXPECT_GT(frame().midX(), 1920) << "on the second monitor";
    ASSERT_TRUE(test::waitUntil([&] { return newestSnapshot() == "after Next Display"; }, 5s)) << newestSnapshot();

    // The second monitor's work area, all of it.
    Rect filled(1920, 0, 1440, 900);
    raw->pressChord(kReturn, {test::kControlL, test::kAltL});
    ASSERT_TRUE(test::waitUntil([&] { return near(frame(), filled, 2); }, 5s)) << near(frame(), filled, 2);

    // The window moved by its own program comes back with ⌃⌥R.
    ASSERT_TRUE(test::waitUntil([&] { return newestSnapshot() == "after Maximize"; }, 5s)) << newestSnapshot();
    // The window manager now and then lets a configure request of a window that fills a
    // monitor pass unanswered; the program asks again, as a user would drag again.
    bool moved = false;
    for (int attempt = 0; attempt < 5 && !moved; ++attempt) {
        editor.process->writeLine("move 0 200 150");
        ASSERT_EQ(editor.process->readLine(), "moved");
        moved = test::waitUntil([&] { return frame().maxX() < 1920; }, 1s);
    }
    ASSERT_TRUE(moved) << ::testing::PrintToString(frame());
    raw->pressChord('r', {test::kControlL, test::kAltL});
    EXPECT_TRUE(test::waitUntil([&] { return near(frame(), filled, 2); }, 5s)) << near(frame(), filled, 2) << readFile(errors);

    auto status = program.stop(10s);
    ASSERT_TRUE(status);
    std::string log = readFile(errors);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "status " << *status << "\n" << log;
    EXPECT_NE(log.find("x11: managing the windows of " + session->display()), std::string::npos) << log;
    EXPECT_EQ(log.find("refused"), std::string::npos) << "every default combination is free here\n" << log;
    EXPECT_EQ(log.find("error "), std::string::npos) << log;
}

// Hands at random while windows move: hot keys (zones, maximise, centre, Arrange and a pick,
// Shuffle, the menu at the pointer), clicks anywhere (on a menu's items too), Escape, another
// window brought to the front, and windows closing, each a moment after the last, with moves
// animated as a user has them. The program stays up throughout, and a hot key afterwards
// still moves the window in front where it says. Under openbox, and under xfwm4 with its
// compositing manager, where every panel the hands open is composited.
class X11ProgramDesktopTests : public X11ProgramTests, public ::testing::WithParamInterface<XSession::WindowManager> {
protected:
    XSession::WindowManager windowManager() const override { return GetParam(); }
};

TEST_P(X11ProgramDesktopTests, RandomKeysClicksAndClosingWindowsWhileWindowsMoveLeaveTheProgramWorking) {
    uint32_t editor = 0;
    auto program = startWithShortcut("{}", editor);
    ASSERT_TRUE(program);
    std::vector<ClientWindows> others;
    for (int i = 0; i < 5; ++i) {
        others.push_back(session->openClient({"--class", "Other" + std::to_string(i), "--title", "Other " + std::to_string(i),
                                              "--size", std::to_string(300 + 60 * i) + "x" + std::to_string(250 + 30 * i)}));
        ASSERT_EQ(others.back().windows.size(), 1u);
    }
    auto errors = home / "stderr.txt";
    auto click = [&](int x, int y) {
        xcb_test_fake_input(raw->c(), XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, raw->root(), int16_t(x), int16_t(y), 0);
        xcb_test_fake_input(raw->c(), XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(raw->c(), XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        raw->sync();
    };
    const std::vector<uint32_t> co{test::kControlL, test::kAltL};
    std::mt19937 random(48);
    auto pick = [&](int n) { return int(random() % uint32_t(n)); };
    // Fewer in CI than by hand: each try is a few tenths of a second.
    const int tries = std::getenv("QB_RANDOM_HANDS") ? std::atoi(std::getenv("QB_RANDOM_HANDS")) : 80;
    for (int i = 0; i < tries && program->running(); ++i) {
        switch (pick(12)) {
        case 0: case 1: case 2: raw->pressChord(uint32_t('1' + pick(6)), co); break;
        case 3: raw->pressChord(kReturn, co); break;
        case 4: raw->pressChord('c', co); break;
        case 5:
            raw->pressChord('g', co);
            std::this_thread::sleep_for(std::chrono::milliseconds(pick(300)));
            raw->pressChord(uint32_t('1' + pick(3)), {});
            break;
        case 6: raw->pressChord('s', co); break;
        case 7:
            raw->pressChord(' ', co);
            std::this_thread::sleep_for(std::chrono::milliseconds(100 + pick(200)));
            // Somewhere below and right of the pointer: an item of the menu, or not.
            click(400 + pick(1200), 200 + pick(700));
            break;
        case 8: click(pick(1900), pick(1060)); break;
        case 9: raw->pressChord(kEscape, {}); break;
        case 10: {
            std::vector<uint32_t> open{editor};
            for (auto& o : others)
                if (o.process) open.push_back(o.windows[0]);
            raw->activate(open[size_t(pick(int(open.size())))]);
            break;
        }
        case 11:
            // Two of them close in the middle of it all.
            if (i % 3 == 0)
                for (auto& o : others)
                    if (o.process && others.size() - size_t(std::count_if(others.begin(), others.end(), [](auto& w) { return !w.process; })) > 3) {
                        o.process->stop();
                        o.process.reset();
                        break;
                    }
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(pick(150)));
    }
    if (!program->running()) {
        const auto status = program->wait(1s);
        FAIL() << "the program ended"
               << (status && WIFSIGNALED(*status) ? " on signal " + std::to_string(WTERMSIG(*status)) : std::string())
               << "\n" << readFile(errors);
    }

    // Whatever was left open or under way is let go of; then a hot key on the editor works.
    raw->pressChord(kEscape, {});
    std::this_thread::sleep_for(500ms);
    raw->activate(editor);
    ASSERT_TRUE(test::waitUntil([&] { return raw->activeWindow() == editor; }, 5s));
    Rect zone1 = zoneTarget(1, *raw->outerRect(editor));
    Rect zone2 = zoneTarget(2, *raw->outerRect(editor));
    // Into a zone it is not in yet.
    const bool inOne = bool(near(*raw->outerRect(editor), zone1, 2));
    raw->pressChord(inOne ? '2' : '1', co);
    EXPECT_TRUE(test::waitUntil([&] { return bool(near(*raw->outerRect(editor), inOne ? zone2 : zone1, 2)); }, 10s))
        << ::testing::PrintToString(*raw->outerRect(editor)) << readFile(errors);
    auto status = program->stop(10s);
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "status " << *status << "\n" << readFile(errors);
}

INSTANTIATE_TEST_SUITE_P(Desktops, X11ProgramDesktopTests,
                         ::testing::Values(XSession::WindowManager::openbox, XSession::WindowManager::xfwm4),
                         [](const ::testing::TestParamInfo<XSession::WindowManager>& info) {
                             return std::string(info.param == XSession::WindowManager::xfwm4 ? "Xfwm4" : "Openbox");
                         });

// A thread that read the connection's events off the main thread wakes the main loop, which
// then hands them out there. What the waking thread made for that is handed over with it:
// under the thread check, a wake whose event came to the main thread unordered is reported.
TEST_F(X11ProgramTests, AWakeFromAnotherThreadPumpsTheConnectionOnTheMainLoop) {
    test::ensureQtApp();
    auto connection = X11Connection::open(session->display());
    ASSERT_TRUE(connection.ok());
    std::shared_ptr<X11Connection> conn = *connection;
    X11EventPump pump(conn);
    int dispatches = 0;
    auto token = conn->onDispatched([&] { ++dispatches; });
    QCoreApplication::processEvents();
    // The waking thread lives on and is told when to wake without any ordering of its own (as
    // the window inventory's queue runs beside the main loop): only the wake's hand-over
    // orders what it made before the main thread reads it.
    std::atomic<int> asked{0}, done{-1};
    std::thread waker([&] {
        for (int served = 0; served >= 0;) {
            const int wanted = asked.load(std::memory_order_relaxed);
            if (wanted < 0) break;
            if (wanted > served) {
                conn->wake();
                served = wanted;
                done.store(served, std::memory_order_relaxed);
            }
            std::this_thread::sleep_for(1ms);
        }
    });
    constexpr int kWakes = 20;
    bool allPumped = true;
    for (int i = 1; i <= kWakes && allPumped; ++i) {
        const int before = dispatches;
        asked.store(i, std::memory_order_relaxed);
        QDeadlineTimer deadline(5000);
        while ((done.load(std::memory_order_relaxed) < i || dispatches == before) && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        allPumped = dispatches > before;
        EXPECT_TRUE(allPumped) << "wake " << i;
    }
    asked.store(-1, std::memory_order_relaxed);
    waker.join();
}

TEST_F(X11ProgramTests, WithoutATrayTheGridStandsAtTheTopRightOfThePrimaryWorkAreaAndOpensTheMenu) {
    // At Qt's scale factor 2 as at 1: the button's place and its strut are root pixels, and the
    // button is as large as the program's other windows draw their points, twice at 2.
    for (const char* scale : {"1", "2"}) {
        const double s = std::stod(scale);
        SCOPED_TRACE(std::string("scale ") + scale);
        auto errors = home / (std::string("stderr-") + scale + ".txt");
        // On the X server itself this time, whose session has no tray.
        test::ChildProcess program({QB_APP_BINARY, "--x11"},
                                   {"DISPLAY=" + session->display(), "HOME=" + home.string(),
                                    "XDG_DATA_HOME=" + (home / "data").string(), "QT_QPA_PLATFORM=xcb",
                                    std::string("QT_SCALE_FACTOR=") + scale},
                                   errors.string());
        // The button is a dock the window manager keeps, so it is looked for anywhere in the
        // tree, at its place on the root.
        const Rect grid(1920 - (4 + 28) * s, 4 * s, 28 * s, 28 * s);
        auto find = [&](const Rect& r) { return viewableAt(*raw, r); };
        ASSERT_TRUE(test::waitUntil([&] { return find(grid) != XCB_NONE; }, 20s)) << readFile(errors);
        // It reserves the strip down to below itself, over its own width.
        // On the client, which the window manager may have put in a frame of the same place.
        std::vector<uint32_t> strut;
        xcb_window_t client = XCB_NONE;
        for (std::vector<xcb_window_t> todo{find(grid)}; !todo.empty() && strut.empty();) {
            const xcb_window_t w = todo.back();
            todo.pop_back();
            strut = raw->cardinals(w, "_NET_WM_STRUT_PARTIAL");
            client = w;
            auto* tree = xcb_query_tree_reply(raw->c(), xcb_query_tree(raw->c(), w), nullptr);
            if (tree)
                todo.insert(todo.end(), xcb_query_tree_children(tree),
                            xcb_query_tree_children(tree) + xcb_query_tree_children_length(tree));
            std::free(tree);
        }
        ASSERT_EQ(strut.size(), 12u);
        EXPECT_EQ(strut[2], uint32_t((4 + 28 + 4) * s));
        EXPECT_EQ(strut[8], uint32_t(grid.minX()));
        EXPECT_EQ(strut[9], uint32_t(grid.maxX() - 1));
        // The strip is reserved on every desktop, so the button stands on every one, and it
        // is no window to switch to.
        EXPECT_EQ(raw->cardinals(client, "_NET_WM_DESKTOP"), std::vector<uint32_t>{0xFFFFFFFF});
        const std::vector<uint32_t> states = raw->cardinals(client, "_NET_WM_STATE");
        for (const char* state : {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"})
            EXPECT_NE(std::find(states.begin(), states.end(), raw->atom(state)), states.end()) << state;
        const size_t before = overrideRedirectWindows(*raw).size();

        // A click on it opens the menu below it.
        xcb_connection_t* c = raw->c();
        xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, raw->root(), int16_t(grid.center().x),
                            int16_t(grid.center().y), 0);
        xcb_test_fake_input(c, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(c, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        raw->sync();
        ASSERT_TRUE(test::waitUntil([&] { return overrideRedirectWindows(*raw).size() > before; }, 5s))
            << "no menu opened";
        // The menu may be mapped before it has been given its place.
        auto menuBelow = [&] {
            for (const Rect& r : overrideRedirectWindows(*raw))
                if (r != grid && r.minY() >= grid.maxY() - 1 && std::fabs(r.maxX() - grid.maxX()) <= 2) return true;
            return false;
        };
        EXPECT_TRUE(test::waitUntil(menuBelow, 2s))
            << "the menu hangs under the button, right edges aligned: "
            << ::testing::PrintToString(overrideRedirectWindows(*raw));
        program.stop();
        // The next copy starts once this one's windows are gone.
        ASSERT_TRUE(test::waitUntil([&] { return find(grid) == XCB_NONE; }, 5s));
    }
}

// What the grid button asks for as it maps, read while the window manager is held before it
// could take the window in and rewrite its state: every desktop, and sticky too, for xfwm4
// keeps a window without a title bar on its last desktop alone unless it is sticky.
TEST_F(X11ProgramTests, TheGridButtonAsksForEveryDesktopAndToBeStickyAsItMaps) {
    test::StoppedWindowManager held(*session);
    ASSERT_TRUE(held.stopped());
    auto errors = home / "stderr.txt";
    test::ChildProcess program({QB_APP_BINARY, "--x11"},
                               {"DISPLAY=" + session->display(), "HOME=" + home.string(),
                                "XDG_DATA_HOME=" + (home / "data").string(), "QT_QPA_PLATFORM=xcb"},
                               errors.string());
    // The button is the top-level window that reserves a strip.
    auto button = [&]() -> xcb_window_t {
        auto* tree = xcb_query_tree_reply(raw->c(), xcb_query_tree(raw->c(), raw->root()), nullptr);
        if (!tree) return XCB_NONE;
        xcb_window_t found = XCB_NONE;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree) && found == XCB_NONE; ++i)
            if (!raw->cardinals(children[i], "_NET_WM_STRUT_PARTIAL").empty()) found = children[i];
        std::free(tree);
        return found;
    };
    xcb_window_t grid = XCB_NONE;
    ASSERT_TRUE(test::waitUntil([&] { return (grid = button()) != XCB_NONE; }, 20s)) << readFile(errors);
    std::vector<uint32_t> states;
    auto has = [&](const char* state) {
        return std::find(states.begin(), states.end(), raw->atom(state)) != states.end();
    };
    // Its states are written just after the window comes.
    EXPECT_TRUE(test::waitUntil(
        [&] {
            states = raw->cardinals(grid, "_NET_WM_STATE");
            return has("_NET_WM_STATE_SKIP_TASKBAR");
        },
        5s));
    EXPECT_EQ(raw->cardinals(grid, "_NET_WM_DESKTOP"), std::vector<uint32_t>{0xFFFFFFFF});
    for (const char* state : {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER", "_NET_WM_STATE_STICKY"})
        EXPECT_TRUE(has(state)) << state;
    held.resume();
    program.stop();
}

// What the mapped windows over everything at the rectangle (a monitor's overlay) show, on the
// root: their bounding shapes.
std::vector<Rect> overrideRedirectShapes(RawX& raw, const Rect& at) {
    std::vector<Rect> out;
    for (const Rect& window : overrideRedirectWindows(raw)) {
        if (window != at) continue;
        const xcb_window_t w = viewableAt(raw, window);
        if (w == XCB_NONE) continue;
        auto* cut = xcb_shape_get_rectangles_reply(raw.c(), xcb_shape_get_rectangles(raw.c(), w, XCB_SHAPE_SK_BOUNDING),
                                                   nullptr);
        if (!cut) continue;
        const xcb_rectangle_t* r = xcb_shape_get_rectangles_rectangles(cut);
        for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(cut); ++i)
            out.push_back(Rect(window.minX() + r[i].x, window.minY() + r[i].y, r[i].width, r[i].height));
        std::free(cut);
    }
    return out;
}

// On a small screen (1366 × 768) the grid editor fits the work area with the window manager's
// frame round it, at Qt's scale 1 and 2, and its live preview of the grid on the same monitor
// leaves the editor clear: lines and badges drawn over the editor's controls would hide them.
TEST_F(X11ProgramTests, TheGridEditorFitsASmallScreenAndItsPreviewLeavesItClear) {
    XSession small(XSession::WindowManager::openbox, {"1366x768"});
    ASSERT_TRUE(small.ok()) << small.failure();
    RawX x(small.display());
    const Rect screen(0, 0, 1366, 768);
    for (const char* scale : {"1", "2"}) {
        SCOPED_TRACE(std::string("scale ") + scale);
        auto errors = home / (std::string("editor-") + scale + ".txt");
        test::ChildProcess program(
            {QB_APP_BINARY, "--x11", "-didOnboardUseCase", "<true/>", "-openGridEditor", "YES"},
            {"DISPLAY=" + small.display(), "HOME=" + home.string(), "XDG_DATA_HOME=" + (home / "data").string(),
             "QT_QPA_PLATFORM=xcb", std::string("QT_SCALE_FACTOR=") + scale},
            errors.string());
        xcb_window_t editor = XCB_NONE;
        ASSERT_TRUE(test::waitUntil([&] { return (editor = x.clientTitled("Edit Grid — ")) != XCB_NONE; }, 20s))
            << readFile(errors);
        ASSERT_TRUE(test::waitUntil([&] { return x.cardinals(editor, "_NET_FRAME_EXTENTS").size() == 4; }, 5s));
        // The work area: the screen less the strip the grid button keeps at the top.
        std::vector<uint32_t> area = x.cardinals(x.root(), "_NET_WORKAREA");
        ASSERT_GE(area.size(), 4u);
        const Rect work(area[0], area[1], area[2], area[3]);
        EXPECT_EQ(work.intersection(screen), work);
        auto fits = [&] {
            auto outer = x.outerRect(editor);
            return outer && work.intersection(*outer) == *outer;
        };
        // The preview comes with the editor, over the whole monitor; at scale 1 it still shows
        // round the editor (at 2 the editor takes nearly all of the screen).
        const bool roomRound = std::string(scale) == "1";
        auto previewShows = [&] { return !roomRound || !overrideRedirectShapes(x, screen).empty(); };
        auto clear = [&] {
            auto outer = x.outerRect(editor);
            if (!outer) return false;
            for (const Rect& shown : overrideRedirectShapes(x, screen))
                if (!shown.intersection(*outer).isEmpty()) return false;
            return true;
        };
        // The window manager frames the editor after it shows, and the preview draws on the
        // pool: both settle within moments.
        EXPECT_TRUE(test::waitUntil([&] { return previewShows() && fits() && clear(); }, 10s))
            << "editor " << ::testing::PrintToString(x.outerRect(editor)) << " in " << ::testing::PrintToString(work)
            << (fits() ? "" : ": not within the work area") << (previewShows() ? "" : ": no preview")
            << (clear() ? "" : ": the preview covers it");
        program.stop();
        ASSERT_TRUE(test::waitUntil([&] { return x.clientTitled("Edit Grid — ") == XCB_NONE; }, 5s));
    }
}

// A tray manager coming takes the grid into the tray, and the grid stands on the screen again
// once it goes (a desktop's panel restarted, another window manager taking over).
TEST_F(X11ProgramTests, TheGridButtonFollowsTheTrayManagerComingAndGoing) {
    auto errors = home / "stderr.txt";
    test::ChildProcess program({QB_APP_BINARY, "--x11"},
                               {"DISPLAY=" + session->display(), "HOME=" + home.string(),
                                "XDG_DATA_HOME=" + (home / "data").string(), "QT_QPA_PLATFORM=xcb"},
                               errors.string());
    const Rect grid(1920 - 4 - 28, 4, 28, 28);
    ASSERT_TRUE(test::waitUntil([&] { return viewableAt(*raw, grid) != XCB_NONE; }, 20s)) << readFile(errors);
    {
        SelectionOwner tray(*raw, "_NET_SYSTEM_TRAY_S0");
        EXPECT_TRUE(test::waitUntil([&] { return viewableAt(*raw, grid) == XCB_NONE; }, 5s)) << readFile(errors);
        EXPECT_NE(readFile(errors).find("x11: a tray came"), std::string::npos) << readFile(errors);
    }
    EXPECT_TRUE(test::waitUntil([&] { return viewableAt(*raw, grid) != XCB_NONE; }, 5s)) << readFile(errors);
    EXPECT_TRUE(program.running());
    program.stop();
}

// Capture started from its hot key while another program is in front: the name dialog
// comes to the front with the keyboard, so what the user types names the project.
TEST_F(X11ProgramTests, TheCaptureDialogOpenedByAHotKeyTakesTheKeyboardFromTheProgramInFront) {
    uint32_t window = 0;
    auto program = startWithShortcut(R"({"captureProject": {"keyCode": 35, "modifiers": 6144}})", window);  // ⌃⌥P
    ASSERT_TRUE(program);
    auto errors = home / "stderr.txt";

    raw->pressChord('p', {test::kControlL, test::kAltL});
    // The dialog is active: another window than the editor, which now holds the keyboard.
    ASSERT_TRUE(test::waitUntil([&] { return raw->activeWindow() && *raw->activeWindow() != window; }, 5s))
        << readFile(errors);
    const uint32_t dialog = *raw->activeWindow();
    auto inputFocus = [&] {
        auto* reply = xcb_get_input_focus_reply(raw->c(), xcb_get_input_focus(raw->c()), nullptr);
        xcb_window_t focus = reply ? reply->focus : XCB_NONE;
        std::free(reply);
        return focus;
    };
    ASSERT_TRUE(test::waitUntil([&] { return inputFocus() == dialog; }, 5s)) << "the keyboard stayed elsewhere";
    raw->pressChord('a', {test::kControlL});
    for (char key : std::string("desk")) raw->pressChord(uint32_t(key), {});
    raw->pressChord(kReturn, {});
    const auto projects = home / "data" / "Quorbelle" / "projects.json";
    EXPECT_TRUE(test::waitUntil([&] { return readFile(projects).find("\"desk\"") != std::string::npos; }, 5s))
        << readFile(projects) << readFile(errors);
    program->stop();
}

// The menu at the pointer opened from its hot key, the key still down: the menu, not the
// key's grab, has the keyboard.
TEST_F(X11ProgramTests, TheMenuOpenedByAHotKeyHeldDownTakesTheKeyboard) {
    auto [program, editor, before, chord] = startWithMenuKey();
    ASSERT_TRUE(program);
    auto errors = home / "stderr.txt";

    // Still held when the menu shows: the key's own grab must not keep the keyboard from it.
    test::GrabWatch grabs(session->display(), editor);
    raw->holdKeys(chord);
    const bool opened = test::waitUntil([&] { return overrideRedirectWindows(*raw).size() > before; }, 5s);
    // Mapped is not yet listening: the menu has the keys once the hot key's grab is given
    // back and the menu's own has taken the keyboard.
    const bool listening =
        opened && test::waitUntil([&] { return grabs.givenBack() >= 1 && grabs.taken() > grabs.givenBack(); }, 5s);
    raw->releaseKeys(chord);
    ASSERT_TRUE(opened) << "no menu opened\n" << readFile(errors);
    ASSERT_TRUE(listening) << "the menu did not take the keyboard: taken " << grabs.taken() << ", given back "
                           << grabs.givenBack();
    // The menu has the keyboard: Escape closes it.
    raw->pressChord(kEscape, {});
    EXPECT_TRUE(test::waitUntil([&] { return overrideRedirectWindows(*raw).size() == before; }, 5s))
        << "the menu stayed open: " << ::testing::PrintToString(overrideRedirectWindows(*raw)) << ", grabs taken "
        << grabs.taken() << ", given back " << grabs.givenBack() << "\n" << readFile(errors);
    program->stop();
}

// Held down while the program is busy, the hot key repeats through its grab, each repeat
// waiting for the program: the key still opens one menu, which has the keyboard once the key
// is let go of, and Escape closes it.
TEST_F(X11ProgramTests, AHotKeyHeldWhileTheProgramIsBusyOpensOneMenuThatTakesTheKeyboard) {
    auto [program, editor, before, chord] = startWithMenuKey();
    ASSERT_TRUE(program);
    auto errors = home / "stderr.txt";
    test::GrabWatch grabs(session->display(), editor);
    test::KeyPressRecord record(session->display());
    const xcb_keycode_t m = raw->keycode('m');
    ::kill(program->pid(), SIGSTOP);
    raw->holdKeys(chord);
    const bool repeated = test::waitUntil([&] { return record.presses(m) >= 3; }, 5s);
    ::kill(program->pid(), SIGCONT);
    ASSERT_TRUE(repeated) << "the key did not repeat: " << record.presses(m);
    const bool opened = test::waitUntil([&] { return overrideRedirectWindows(*raw).size() > before; }, 5s);
    raw->releaseKeys(chord);
    ASSERT_TRUE(opened) << "no menu opened\n" << readFile(errors);
    // Let go of, the key holds no grab: one held now is the menu's.
    ASSERT_TRUE(test::waitUntil([&] { return grabs.taken() > grabs.givenBack(); }, 5s))
        << "the menu did not take the keyboard: taken " << grabs.taken() << ", given back " << grabs.givenBack();
    raw->pressChord(kEscape, {});
    EXPECT_TRUE(test::waitUntil([&] { return overrideRedirectWindows(*raw).size() == before; }, 5s))
        << "menus still open: " << ::testing::PrintToString(overrideRedirectWindows(*raw)) << "\n" << readFile(errors);
    EXPECT_EQ(grabs.presses(m) + grabs.presses(raw->keycode(kEscape)), 0) << "a key reached the editor";
    program->stop();
}

TEST_F(X11ProgramTests, WithoutADisplayOrWithoutAWindowManagerTheProgramSaysSoAndEnds) {
    auto errors = home / "stderr.txt";
    struct Case {
        std::string name;
        std::vector<std::string> environment;
        std::string says;
    };
    XSession bare(false);
    ASSERT_TRUE(bare.ok()) << bare.failure();
    for (const Case& c : {Case{"no display", {"DISPLAY="}, "no X display"},
                          Case{"no window manager", {"DISPLAY=" + bare.display()}, "no EWMH window manager"}}) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(errors);
        auto environment = c.environment;
        environment.push_back("HOME=" + home.string());
        environment.push_back("XDG_DATA_HOME=" + (home / "data").string());
        test::ChildProcess program({QB_APP_BINARY, "--x11"}, environment, errors.string());
        auto status = program.wait(20s);
        ASSERT_TRUE(status);
        EXPECT_TRUE(WIFEXITED(*status));
        EXPECT_EQ(WEXITSTATUS(*status), 1);
        std::string text = readFile(errors);
        EXPECT_NE(text.find(c.says), std::string::npos) << text;
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << "one line:\n" << text;
    }
}

// The client windows whose name (_NET_WM_NAME) reads so.
std::vector<xcb_window_t> clientsNamed(RawX& raw, const std::string& name) {
    std::vector<xcb_window_t> out;
    const xcb_atom_t utf8 = raw.atom("UTF8_STRING"), wmName = raw.atom("_NET_WM_NAME");
    for (uint32_t w : raw.cardinals(raw.root(), "_NET_CLIENT_LIST")) {
        auto* reply = xcb_get_property_reply(raw.c(), xcb_get_property(raw.c(), 0, w, wmName, utf8, 0, 256), nullptr);
        if (reply && std::string(static_cast<const char*>(xcb_get_property_value(reply)),
                                 size_t(xcb_get_property_value_length(reply))) == name)
            out.push_back(w);
        std::free(reply);
    }
    return out;
}

// Started again on the same settings folder, the program hands over to the copy that runs,
// which opens its settings window on the session, and ends with one line and status 0.
TEST_F(X11ProgramTests, ASecondStartHandsOverToTheRunningCopyWhichOpensItsSettingsWindow) {
    auto errors = home / "stderr.txt";
    const std::vector<std::string> argv{QB_APP_BINARY, "--x11", "-didOnboardUseCase", "<true/>"};
    const std::vector<std::string> environment{"DISPLAY=" + session->display(), "HOME=" + home.string(),
                                               "XDG_DATA_HOME=" + (home / "data").string(), "QT_QPA_PLATFORM=xcb"};
    test::ChildProcess first(argv, environment, errors.string());
    ASSERT_TRUE(test::waitUntil([&] { return readFile(errors).find("monitors start") != std::string::npos; }, 20s))
        << readFile(errors);
    ASSERT_TRUE(clientsNamed(*raw, "Quorbelle Settings").empty());

    auto secondErrors = home / "second-stderr.txt";
    test::ChildProcess second(argv, environment, secondErrors.string());
    auto status = second.wait(20s);
    ASSERT_TRUE(status) << "the second copy keeps running";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
    EXPECT_EQ(second.readLine(1s), "Quorbelle is already running: it opened its settings window");
    EXPECT_EQ(second.readLine(1s), std::nullopt) << "one line";
    EXPECT_EQ(readFile(secondErrors), "");
    EXPECT_TRUE(test::waitUntil([&] { return clientsNamed(*raw, "Quorbelle Settings").size() == 1; }, 10s))
        << readFile(errors);
    EXPECT_TRUE(first.running());
    first.stop();
}

// In this process, through the wiring the start command uses.
class X11WiringTests : public X11ProgramTests {
protected:
    void SetUp() override {
        X11ProgramTests::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        test::ensureQtApp();
        display = std::make_unique<ScopedEnv>("DISPLAY", session->display());
        data = std::make_unique<ScopedEnv>("XDG_DATA_HOME", (home / "data").string());
    }
    void TearDown() override {
        setKeyboardLayout(nullptr);
        model.reset();
        env.reset();
        data.reset();
        display.reset();
        X11ProgramTests::TearDown();
    }
    void start() {
        env = std::make_unique<AppEnvironment>(makeAppEnvironment({kX11Option}));
        ASSERT_FALSE(env->startError) << *env->startError;
        ASSERT_TRUE(env->x11);
        const AppServices& s = env->services;
        ASSERT_TRUE(s.runLoop && s.fileSystem && s.uuids && s.text && s.displays && s.workspace && s.accessibility &&
                    s.accessibilityObservers && s.windowServer && s.defaults && s.hotKeys && s.keyboardLayout &&
                    s.menuTracking && s.opener && s.pasteboard && s.alerts && s.uiPreferences && s.applications &&
                    s.inputEvents && s.panels && s.pointer);
        ASSERT_EQ(s.displays, env->x11->displays) << "the session's services, not the simulated ones";
        ASSERT_EQ(s.hotKeys, env->x11->hotKeys);
        // As the start command does: key names come from the session's keyboard.
        setKeyboardLayout(env->services.keyboardLayout);
        model = AppModel::make(env->services);
        model->start();
    }
    // What the editor in front gets, seen on a connection of its own: its keys, the focus a
    // grab takes from it and the focus the end of a grab gives back.
    struct EditorWatch {
        EditorWatch(const std::string& display, uint32_t window) : x(display) {
            uint32_t mask = XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_FOCUS_CHANGE;
            xcb_change_window_attributes(x.c(), window, XCB_CW_EVENT_MASK, &mask);
            x.sync();
        }
        void read() {
            while (auto* e = xcb_poll_for_event(x.c())) {
                const uint8_t type = e->response_type & 0x7f;
                if (type == XCB_KEY_PRESS) keys.push_back(reinterpret_cast<xcb_key_press_event_t*>(e)->detail);
                else if (type == XCB_FOCUS_OUT && reinterpret_cast<xcb_focus_out_event_t*>(e)->mode == XCB_NOTIFY_MODE_GRAB)
                    ++taken;
                else if (type == XCB_FOCUS_IN && reinterpret_cast<xcb_focus_in_event_t*>(e)->mode == XCB_NOTIFY_MODE_UNGRAB)
                    ++givenBack;
                std::free(e);
            }
        }
        test::RawX x;
        std::vector<xcb_keycode_t> keys;
        int taken = 0, givenBack = 0;
    };
    // The editor of another program in front, and then the program started behind it.
    ClientWindows startWithEditorInFront() {
        ClientWindows editor = session->openClient({"--class", "Alpha", "--title", "Editor", "--size", "500x400"});
        EXPECT_EQ(editor.windows.size(), 1u);
        if (editor.windows.size() == 1) {
            EXPECT_TRUE(test::waitUntil([&] { return raw->activeWindow() == editor.windows[0]; }, 5s));
        }
        start();
        return editor;
    }
    // Runs Qt's loop, which reads the X events, until the condition holds. The bound is for
    // a program slowed many times over (a sanitizer build on a busy machine): a wait ends as
    // soon as what it waits for holds.
    bool runUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 60s) {
        return test::waitUntil(
            [&] {
                QEventLoop loop;
                QTimer::singleShot(5, &loop, &QEventLoop::quit);
                loop.exec();
                return condition();
            },
            timeout);
    }

    // Runs the loop until the model's moves have ended (their read-backs run on its timer).
    bool movesEnded() { return runUntil([&] { return !model->isMoving(); }, 10s); }

    // Whether a hot key now would move a window of the application of that name.
    bool targetIs(const std::string& application) {
        auto target = model->focus().current();
        return target && target->app.localizedName == application;
    }

    std::unique_ptr<ScopedEnv> display, data;
    std::unique_ptr<AppEnvironment> env;
    std::shared_ptr<AppModel> model;
    test::LogCapture logs;
};

TEST_F(X11WiringTests, ACombinationAnotherClientHoldsIsReportedRefusedAndTheRestStillWork) {
    ClientWindows holder = session->openClient({"--grab", "ctrl+alt+2", "--title", "Holder", "--class", "Holder"});
    ASSERT_EQ(holder.lines.front(), "grabbed");
    ClientWindows editor = session->openClient({"--class", "Alpha", "--title", "Editor"});
    ASSERT_TRUE(test::waitUntil([&] { return raw->activeWindow() == editor.windows[0]; }, 5s));
    start();
    EXPECT_EQ(model->hotkeys().failed(), std::vector<ShortcutAction>{ShortcutAction::zone2});
    EXPECT_EQ(logs.errors(), std::vector<std::string>{"hotkey Ctrl+Alt+2 for zone2 refused (-9878)"});

    Rect zone1 = zoneTarget(1, *raw->outerRect(editor.windows[0]));
    raw->pressChord('1', {test::kControlL, test::kAltL});
    EXPECT_TRUE(runUntil([&] { return near(*raw->outerRect(editor.windows[0]), zone1, 2); }))
        << near(*raw->outerRect(editor.windows[0]), zone1, 2);
    ASSERT_TRUE(movesEnded());
    EXPECT_EQ(model->lastResult.get(), "Zone 1 → Alpha");
}

// The window manager holds a combination at start (standing in: a client's grab), the user is
// told, and once another window manager took over from it the combination is the program's.
TEST_F(X11WiringTests, AKeyRefusedAtStartIsTakenOnceAnotherWindowManagerTakesOver) {
    ClientWindows holder = session->openClient({"--grab", "ctrl+alt+2", "--title", "Holder", "--class", "Holder"});
    ASSERT_EQ(holder.lines.front(), "grabbed");
    const uint32_t holderWindow = holder.windows.at(0);
    ClientWindows editor = startWithEditorInFront();
    ASSERT_EQ(model->hotkeys().failed(), std::vector<ShortcutAction>{ShortcutAction::zone2});
    EXPECT_EQ(model->toasts().state().text(),
              "Keys taken by the window manager or another app: Ctrl+Alt+2. Pick others in Settings → Shortcuts.");
    EXPECT_TRUE(model->toasts().state().isNotice());

    // The old one ends, its grabs with it; a new one takes the window manager's selection.
    holder.process->stop();
    ASSERT_TRUE(test::waitUntil(
        [&] {
            const auto clients = raw->cardinals(raw->root(), "_NET_CLIENT_LIST");
            return std::find(clients.begin(), clients.end(), holderWindow) == clients.end();
        },
        5s));
    SelectionOwner windowManager(*raw, "WM_S0");
    EXPECT_TRUE(runUntil([&] { return model->hotkeys().failed().empty(); }, 10s));
    EXPECT_TRUE(logs.contains("hotkey Ctrl+Alt+2 for zone2 taken now")) << ::testing::PrintToString(logs.infos());
    // The press comes to the program (the window manager gone, no move is asked of it here).
    std::vector<ShortcutAction> pressed;
    model->hotkeys().onPress = [&pressed](ShortcutAction action) { pressed.push_back(action); };
    raw->pressChord('2', {test::kControlL, test::kAltL});
    EXPECT_TRUE(runUntil([&] { return !pressed.empty(); }, 10s));
    EXPECT_EQ(pressed, std::vector<ShortcutAction>{ShortcutAction::zone2});
}

// The session's openbox binds Super+F11 (to a move of the active window). While a recorder
// records, that press comes to the recorder rather than the window manager, and the window
// manager is named before the combination is kept; a free combination is kept at once.
TEST_F(X11WiringTests, ARecorderLearnsOfACombinationTheWindowManagerHoldsAndNamesItBeforeKeepingIt) {
    ClientWindows editor = startWithEditorInFront();
    const Rect before = *raw->outerRect(editor.windows.at(0));
    ShortcutRecorder zone1(ShortcutAction::zone1, *model);
    const auto shown = zone1.shown();
    zone1.core().start();
    raw->pressChord(0xffc8 /* F11 */, {test::kSuperL});
    ASSERT_TRUE(runUntil([&] { return !zone1.core().recording(); }, 10s)) << "the recorder never saw the key";
    ASSERT_TRUE(zone1.core().pending());
    EXPECT_EQ(zone1.core().pendingText(), "Used by the window manager or another app");
    EXPECT_EQ(zone1.core().takeOverText(), "Keep Anyway");
    EXPECT_EQ(zone1.labelText(), "Super+F11");
    EXPECT_EQ(zone1.shown(), shown);
    EXPECT_EQ(*raw->outerRect(editor.windows.at(0)), before) << "the window manager acted on the key";
    zone1.core().takeOver();
    EXPECT_EQ(zone1.shown(), (KeyCombo{103, kCmdKey}));
    EXPECT_EQ(model->hotkeys().failed(), std::vector<ShortcutAction>{ShortcutAction::zone1});

    zone1.core().start();
    raw->pressChord('j', {test::kControlL, test::kAltL});
    ASSERT_TRUE(runUntil([&] { return !zone1.core().recording(); }, 10s));
    EXPECT_FALSE(zone1.core().pending());
    EXPECT_EQ(zone1.shown(), (KeyCombo{38, kControlKey | kOptionKey}));
    EXPECT_TRUE(model->hotkeys().failed().empty());
}

TEST_F(X11WiringTests, AWindowWhoseMinimumIsLargerThanTheZoneEndsWhereTheMoverPutsItAndTheResultSaysSo) {
    ClientWindows big = session->openClient({"--class", "Alpha", "--title", "Big", "--min", "1500x1000"});
    uint32_t window = big.windows[0];
    ASSERT_TRUE(test::waitUntil([&] { return raw->activeWindow() == window; }, 5s));
    start();
    Rect zone1 = zoneTarget(1, *raw->outerRect(window));
    auto extents = raw->cardinals(window, "_NET_FRAME_EXTENTS");
    ASSERT_EQ(extents.size(), 4u);
    Size least{1500.0 + extents[0] + extents[1], 1000.0 + extents[2] + extents[3]};
    ASSERT_TRUE(zone1.width() < least.width || zone1.height() < least.height) << "the zone must be the smaller";

    model->perform(ShortcutAction::zone1, AppModel::Source::hotkey());
    ASSERT_TRUE(movesEnded());
    EXPECT_EQ(model->lastResult.get(), "Zone 1 → Alpha (app limited the size)");
    // Held at its minimum where the zone is smaller, it is not centred: it keeps the zone's
    // top-left corner.
    Rect actual = *raw->outerRect(window);
    EXPECT_EQ(actual.origin, zone1.origin);
    EXPECT_EQ(actual.size, (Size{std::max(least.width, zone1.width()), std::max(least.height, zone1.height())}));
}

// An application that grows its window a little after each move its minimum limited (as a
// toolkit laying out its header bar once more): the window manager keeps the window on its
// monitor, and Move Right still steps from the zone it was asked into.
TEST_F(X11WiringTests, AWindowItsAppGrowsAfterALimitedMoveStillStepsFromItsZone) {
    ClientWindows calc = session->openClient({"--class", "Calc", "--title", "Calc", "--size", "300x600", "--min", "300x600"});
    const uint32_t window = calc.windows[0];
    ASSERT_TRUE(test::waitUntil([&] { return raw->activeWindow() == window; }, 5s));
    start();
    model->animateMoves = false;
    GridSpec six;
    six.id = "custom-six";
    six.name = "Six";
    six.family = "Custom";
    six.columns = {1, 1, 1};
    six.rows = {1, 1};
    model->grids().saveCustom(six);
    for (const Display& d : model->displays.get()) model->grids().assign(six.id, d.monitorID);

    struct Step {
        ShortcutAction action;
        int zone;  // the bottom row's zones are 4 to 6
        std::string result;
    } steps[] = {
        {ShortcutAction::zone4, 4, "Zone 4 → Calc (app limited the size)"},
        {ShortcutAction::nextZone, 5, "Move Right → Calc (app limited the size)"},
        {ShortcutAction::nextZone, 6, "Move Right → Calc (app limited the size)"},
        {ShortcutAction::previousZone, 5, "Move Left → Calc (app limited the size)"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.result);
        const Rect before = *raw->outerRect(window);
        model->perform(step.action, AppModel::Source::hotkey());
        ASSERT_TRUE(movesEnded());
        EXPECT_EQ(model->lastResult.get(), step.result);
        const Rect zone = zoneTarget(step.zone, before);
        const Rect placed = *raw->outerRect(window);
        ASSERT_GT(placed.height(), zone.height()) << "the zone must be the smaller";
        EXPECT_EQ(placed.minX(), zone.minX());
        EXPECT_EQ(placed.maxY(), zone.maxY());  // a bottom zone: shifted up, on the monitor

        // The application grows its window by 12 pixels.
        const Rect client = *raw->clientRect(window);
        calc.process->writeLine("size 0 " + std::to_string(int(client.width())) + " " +
                                std::to_string(int(client.height()) + 12));
        ASSERT_EQ(calc.process->readLine(), "sized");
        ASSERT_TRUE(runUntil([&] { return raw->outerRect(window)->height() == placed.height() + 12; }));
    }
}

TEST_F(X11WiringTests, TheDisplaysAreResolvedSavedAndAScreenChangeSettlesOnce) {
    start();
    auto shown = model->displays.get();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].frame, Rect(0, 0, 1920, 1080));
    EXPECT_EQ(shown[1].frame, Rect(1920, 180, 1440, 900));
    auto saved = json::Json::parse(readFile(home / "data" / "Quorbelle" / "monitors.json"));
    ASSERT_EQ(saved.size(), 2u);
    std::vector<std::string> ids{saved[0]["id"].get<std::string>(), saved[1]["id"].get<std::string>()};
    std::sort(ids.begin(), ids.end());
    std::vector<std::string> expected{shown[0].monitorID, shown[1].monitorID};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ids, expected);

    int bursts = 0;
    std::vector<DisplayWatcher::Event> settled;
    auto previousBurst = model->watcher().onBurstStart;
    auto previousSettled = model->watcher().onSettled;
    model->watcher().onBurstStart = [&] {
        ++bursts;
        if (previousBurst) previousBurst();
    };
    model->watcher().onSettled = [&](const DisplayWatcher::Event& e) {
        settled.push_back(e);
        if (previousSettled) previousSettled(e);
    };
    ASSERT_EQ(session->run({"xrandr", "-s", "1600x1200"}), 0);
    ASSERT_TRUE(runUntil([&] { return !settled.empty(); }, 5s));
    // Nothing more after the settle: the burst of notifications was one change.
    runUntil([] { return false; }, 1200ms);
    EXPECT_EQ(bursts, 1);
    ASSERT_EQ(settled.size(), 1u);
    // The first monitor grew; the second, measured up from the first's bottom edge, moved.
    EXPECT_EQ(settled[0].change.reshaped, expected);
    EXPECT_TRUE(settled[0].change.added.empty());
    EXPECT_TRUE(settled[0].change.removed.empty());
    EXPECT_EQ(model->displays.get()[0].frame, Rect(0, 0, 1600, 1200));
}

} // namespace
} // namespace qb

namespace qb {
namespace {

// The session ends under the program: there is nothing left to manage, and it ends too.
TEST_F(X11WiringTests, LosingTheXServerEndsTheProgramWithAnError) {
    start();
    session->stopServer();
    // The application's own loop, as the program runs it: the program ends it with
    // QCoreApplication::exit, which leaves every later loop of a local kind returning at once
    // until the application's loop has run again (the tests after this one run their own).
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    guard.start(5000);
    EXPECT_EQ(QCoreApplication::exec(), 1);
    auto errors = logs.errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "x11: the connection to " + session->display() + " is lost");
}

} // namespace
} // namespace qb

namespace qb {
namespace {

TEST_F(X11WiringTests, FramesLandExactlyToThePixelOnBothMonitorsAtEveryEdge) {
    ClientWindows editor = session->openClient({"--class", "Alpha", "--title", "Editor", "--size", "500x400"});
    uint32_t window = editor.windows[0];
    ASSERT_TRUE(test::waitUntil([&] { return raw->activeWindow() == window; }, 5s));
    start();
    auto frame = [&] { return *raw->outerRect(window); };
    struct Step {
        const char* name;
        ShortcutAction action;
        std::function<Rect(const Rect&)> expected;  // from the frame before the step
    };
    const Rect left(0, 0, 1920, 1080), right(1920, 0, 1440, 900);  // root coordinates
    std::vector<Step> steps = {
        {"zone 1: the left monitor's left, top and bottom edges", ShortcutAction::zone1,
         [&](const Rect& f) { return zoneTarget(1, f); }},
        {"zone 2: up to the left monitor's right edge, not a pixel onto the right one", ShortcutAction::zone2,
         [&](const Rect& f) { return zoneTarget(2, f); }},
        {"the left monitor, all of it", ShortcutAction::maximize, [&](const Rect&) { return left; }},
        {"over to the right monitor", ShortcutAction::nextDisplay,
         [&](const Rect& f) { return actionTarget(WindowAction::nextDisplay, f); }},
        {"the right monitor, all of it, not a pixel past the screen", ShortcutAction::maximize,
         [&](const Rect&) { return right; }},
        {"zone 1 of the right monitor", ShortcutAction::zone1, [&](const Rect& f) { return zoneTarget(1, f); }},
        {"zone 2 of the right monitor", ShortcutAction::zone2, [&](const Rect& f) { return zoneTarget(2, f); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        Rect expected = step.expected(frame());
        model->perform(step.action, AppModel::Source::hotkey());
        ASSERT_TRUE(movesEnded());
        EXPECT_EQ(frame(), expected);
        EXPECT_EQ(model->lastResult.get(), shortcutaction::title(step.action) + " → Alpha");
    }
    EXPECT_EQ(frame().minX(), right.minX() + right.width() / 2);
    EXPECT_EQ(frame().maxX(), right.maxX());

    // Five trips between the monitors end where the first began: no error adds up.
    model->perform(ShortcutAction::center, AppModel::Source::hotkey());
    ASSERT_TRUE(movesEnded());
    const Rect centred = frame();
    for (int trip = 0; trip < 5; ++trip) {
        model->perform(ShortcutAction::previousDisplay, AppModel::Source::hotkey());
        ASSERT_TRUE(movesEnded());
        model->perform(ShortcutAction::nextDisplay, AppModel::Source::hotkey());
        ASSERT_TRUE(movesEnded());
    }
    EXPECT_EQ(frame(), centred);
}

TEST_F(X11WiringTests, AWindowThatNeverTakesTheKeyboardIsTheTargetOnceRaisedByAClickAndTheActiveOneOnceClickedAgain) {
    // The editor comes last and lies over a part of the clock.
    ClientWindows clock = session->openClient({"--class", "Clock", "--title", "Clock", "--size", "200x200",
                                               "--pos", "300,300", "--no-input"});
    ClientWindows editor = session->openClient({"--class", "Alpha", "--title", "Editor", "--size", "500x400",
                                                "--pos", "400,400"});
    uint32_t a = editor.windows[0], c = clock.windows[0];
    raw->activate(a);
    ASSERT_TRUE(test::waitUntil([&] { return raw->activeWindow() == a; }, 5s));
    start();
    // Near the top-left corner of the client area, which the other window leaves free.
    auto click = [&](uint32_t w) {
        Rect r = *raw->clientRect(w);
        xcb_test_fake_input(raw->c(), XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, raw->root(), int16_t(r.minX() + 20),
                            int16_t(r.minY() + 20), 0);
        xcb_test_fake_input(raw->c(), XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(raw->c(), XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        raw->sync();
    };
    auto topmost = [&] {
        auto stacking = raw->cardinals(raw->root(), "_NET_CLIENT_LIST_STACKING");
        return stacking.empty() ? 0u : stacking.back();
    };
    const Rect editorBefore = *raw->outerRect(a);
    ASSERT_TRUE(runUntil([&] { return topmost() == a; }));
    click(c);
    ASSERT_TRUE(runUntil([&] { return topmost() == c; })) << "the click raises the clock";
    ASSERT_TRUE(runUntil([&] { return targetIs("Clock"); })) << "the program saw the click";
    EXPECT_EQ(raw->activeWindow(), a) << "the clock never takes the keyboard";
    Rect zone2 = zoneTarget(2, *raw->outerRect(c));
    model->perform(ShortcutAction::zone2, AppModel::Source::hotkey());
    ASSERT_TRUE(movesEnded());
    EXPECT_EQ(model->lastResult.get(), "Zone 2 → Clock");
    EXPECT_EQ(*raw->outerRect(c), zone2);
    EXPECT_EQ(*raw->outerRect(a), editorBefore);

    // A click on the editor, which was active all along, makes it the target again.
    click(a);
    ASSERT_TRUE(runUntil([&] { return topmost() == a; }));
    Rect zone1 = zoneTarget(1, *raw->outerRect(a));
    model->perform(ShortcutAction::zone1, AppModel::Source::hotkey());
    ASSERT_TRUE(movesEnded());
    EXPECT_EQ(model->lastResult.get(), "Zone 1 → Alpha");
    EXPECT_EQ(*raw->outerRect(a), zone1);
}

// On top already when the program starts, a window that never takes the keyboard changes
// neither the focus nor the stacking when clicked: the click itself makes it the target.
TEST_F(X11WiringTests, AClickOnAWindowThatNeverTakesTheKeyboardAndLiesOnTopAlreadyMakesItTheTarget) {
    ClientWindows editor = session->openClient({"--class", "Alpha", "--title", "Editor", "--size", "500x400",
                                                "--pos", "400,400"});
    ClientWindows clock = session->openClient({"--class", "Clock", "--title", "Clock", "--size", "200x200",
                                               "--pos", "1200,300", "--no-input"});
    const uint32_t a = editor.windows[0], c = clock.windows[0];
    raw->activate(a);
    ASSERT_TRUE(test::waitUntil([&] { return raw->activeWindow() == a; }, 5s));
    raw->raise(c);
    ASSERT_TRUE(test::waitUntil([&] { return raw->topmost() == c; }, 5s));
    ASSERT_EQ(raw->activeWindow(), a);
    start();
    const Rect editorBefore = *raw->outerRect(a);
    const Rect r = *raw->clientRect(c);
    xcb_test_fake_input(raw->c(), XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, raw->root(), int16_t(r.minX() + 20),
                        int16_t(r.minY() + 20), 0);
    xcb_test_fake_input(raw->c(), XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(raw->c(), XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    raw->sync();
    ASSERT_TRUE(runUntil([&] { return targetIs("Clock"); })) << "the program saw the click";
    ASSERT_EQ(raw->topmost(), c);
    ASSERT_EQ(raw->activeWindow(), a) << "the clock never takes the keyboard";
    const Rect zone2 = zoneTarget(2, *raw->outerRect(c));
    model->perform(ShortcutAction::zone2, AppModel::Source::hotkey());
    ASSERT_TRUE(movesEnded());
    EXPECT_EQ(model->lastResult.get(), "Zone 2 → Clock");
    EXPECT_EQ(*raw->outerRect(c), zone2);
    EXPECT_EQ(*raw->outerRect(a), editorBefore);
}

TEST_F(X11WiringTests, AMoveThatCannotBeReadBackOrThatTheClientUndoesReportsAFailure) {
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::function<void(ClientWindows&)> during;  // run while the move animates
        std::string result;
    };
    std::vector<Case> cases = {
        // Through the server, so the window is gone at once, however slow the client is to quit.
        {"closed during the move", {},
         [this](ClientWindows& w) {
             xcb_kill_client(raw->c(), w.windows[0]);
             raw->sync();
         },
         "Alpha has no window to move"},
        {"puts itself back", {"--undo"}, nullptr, "Couldn’t move Alpha"},
    };
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> arguments{"--class", "Alpha", "--title", "Editor", "--size", "500x400"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        ClientWindows client = session->openClient(arguments);
        raw->activate(client.windows[0]);
        ASSERT_TRUE(runUntil([&] { return raw->activeWindow() == client.windows[0]; }));
        if (!c.during) {
            client.process->writeLine("pin");
            ASSERT_EQ(client.process->readLine(), "pinned");
        }
        model->animateMoves = true;
        // What happens during the move happens at the loop's first turn in it, while the
        // window manager holds the move back.
        std::optional<test::StoppedWindowManager> held;
        if (c.during) {
            held.emplace(*session);
            ASSERT_TRUE(held->stopped());
            QTimer::singleShot(0, [&] {
                c.during(client);
                held->resume();
            });
        }
        model->perform(ShortcutAction::zone2, AppModel::Source::hotkey());
        ASSERT_TRUE(movesEnded());
        EXPECT_EQ(model->lastResult.get(), c.result);
        client.process->stop();
        runUntil([] { return false; }, 200ms);
    }
}

TEST_F(X11WiringTests, AKeyPressedWhileAMoveIsReadBackIsServedAndFollowsIt) {
    ClientWindows editor = session->openClient({"--class", "Alpha", "--title", "Editor", "--size", "500x400"});
    uint32_t window = editor.windows[0];
    ASSERT_TRUE(test::waitUntil([&] { return raw->activeWindow() == window; }, 5s));
    start();
    // Unanimated: only the read-back of the move can let the loop serve the key.
    model->animateMoves = false;
    Rect zone2 = zoneTarget(2, *raw->outerRect(window));
    std::vector<std::string> results;
    auto token = model->lastResult.subscribe([&](const std::optional<std::string>& r) {
        if (r) results.push_back(*r);
    });
    bool served = false;
    // Due at once: it runs as soon as the loop gets a turn, the key then reaches the program.
    // The window manager holds the move back until then, however quick it is next to the
    // program, so the move is still being read back when the loop turns.
    test::StoppedWindowManager held(*session);
    ASSERT_TRUE(held.stopped());
    QTimer::singleShot(0, [&] {
        served = true;
        raw->pressChord('2', {test::kControlL, test::kAltL});
        held.resume();
    });
    model->perform(ShortcutAction::zone1, AppModel::Source::hotkey());
    // The move is read back on the loop's timer: the key is served meanwhile.
    EXPECT_TRUE(model->isMoving());
    EXPECT_TRUE(runUntil([&] { return served; })) << "the loop had no turn while the move was read back";
    // A key for the window being moved ends that move where it is and moves on from there,
    // so only the newer move is reported; on a loaded machine the key may come after the
    // read-back ended, and both moves are then reported in order. Either way the window ends
    // where the newer one puts it, and an earlier place is never asked for again after it.
    EXPECT_TRUE(runUntil([&] { return !results.empty() && results.back() == "Zone 2 → Alpha"; }))
        << ::testing::PrintToString(results);
    EXPECT_TRUE(results == std::vector<std::string>{"Zone 2 → Alpha"} ||
                results == (std::vector<std::string>{"Zone 1 → Alpha", "Zone 2 → Alpha"}))
        << ::testing::PrintToString(results);
    EXPECT_TRUE(movesEnded());
    std::this_thread::sleep_for(300ms);
    QCoreApplication::processEvents();
    EXPECT_EQ(*raw->outerRect(window), zone2);
}

TEST_F(X11WiringTests, AHotKeysMoveReachesTheWindowManagerBeforeTheFocusComesBackFromTheKeysGrab) {
    // The window manager handles its events in order: focus coming back from the key's grab
    // ahead of the move would have it redraw frames first, and the window move later.
    ClientWindows editor = startWithEditorInFront();
    ASSERT_FALSE(HasFailure());
    const uint32_t window = editor.windows[0];
    model->animateMoves = false;
    // A connection of its own sees what is sent to the window manager and the window's focus.
    test::RawX watcher(session->display());
    uint32_t rootMask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY, windowMask = XCB_EVENT_MASK_FOCUS_CHANGE;
    xcb_change_window_attributes(watcher.c(), watcher.root(), XCB_CW_EVENT_MASK, &rootMask);
    xcb_change_window_attributes(watcher.c(), window, XCB_CW_EVENT_MASK, &windowMask);
    watcher.sync();
    const xcb_atom_t moveResize = watcher.atom("_NET_MOVERESIZE_WINDOW");
    // Held as a hand holds it: the grab ends when the key comes up, unless the program lets go.
    const std::vector<uint32_t> chord{test::kControlL, test::kAltL, '1'};
    raw->holdKeys(chord);
    std::vector<std::string> seen;
    auto read = [&] {
        while (auto* e = xcb_poll_for_event(watcher.c())) {
            const uint8_t type = e->response_type & 0x7f;
            if (type == XCB_CLIENT_MESSAGE && reinterpret_cast<xcb_client_message_event_t*>(e)->type == moveResize)
                seen.push_back("move");
            else if (type == XCB_FOCUS_IN && reinterpret_cast<xcb_focus_in_event_t*>(e)->mode == XCB_NOTIFY_MODE_UNGRAB)
                seen.push_back("focus back");
            std::free(e);
        }
        return std::count(seen.begin(), seen.end(), "move") && std::count(seen.begin(), seen.end(), "focus back");
    };
    const bool both = runUntil(read);
    raw->releaseKeys(chord);
    ASSERT_TRUE(both) << ::testing::PrintToString(seen);
    EXPECT_EQ(seen.front(), "move") << ::testing::PrintToString(seen);
    EXPECT_TRUE(runUntil([&] { return model->lastResult.get() == std::optional<std::string>("Zone 1 → Alpha"); }));
}

TEST_F(X11WiringTests, AWindowWithResizeStepsGetsTheSizeItAcceptsAtOnce) {
    // As a terminal: steps of 7 × 13 from a base of 4 × 4.
    ClientWindows term = session->openClient({"--class", "Term", "--title", "Term", "--size", "508x368", "--inc",
                                              "7x13", "--base", "4x4"});
    uint32_t window = term.windows[0];
    ASSERT_TRUE(test::waitUntil([&] { return raw->activeWindow() == window; }, 5s));
    start();
    auto extents = raw->cardinals(window, "_NET_FRAME_EXTENTS");
    ASSERT_EQ(extents.size(), 4u);
    Rect zone1 = zoneTarget(1, *raw->outerRect(window));
    double wantW = zone1.width() - extents[0] - extents[1], wantH = zone1.height() - extents[2] - extents[3];
    Size client{4 + std::floor((wantW - 4) / 7) * 7, 4 + std::floor((wantH - 4) / 13) * 13};
    model->perform(ShortcutAction::zone1, AppModel::Source::hotkey());
    ASSERT_TRUE(movesEnded());
    EXPECT_EQ(raw->clientRect(window)->size, client);
    // Held smaller than the zone: in its middle, to the pixel, when more than 2 pixels smaller.
    Rect outer = *raw->outerRect(window);
    bool centred = zone1.width() - outer.width() > 2 || zone1.height() - outer.height() > 2;
    EXPECT_EQ(outer.minX(), zone1.minX() + (centred ? std::round((zone1.width() - outer.width()) / 2) : 0));
    EXPECT_EQ(outer.minY(), zone1.minY() + (centred ? std::round((zone1.height() - outer.height()) / 2) : 0));
    EXPECT_EQ(model->lastResult.get(), "Zone 1 → Term (app limited the size)");
}

} // namespace
} // namespace qb

namespace qb {
namespace {

// A busy stretch of the main loop is told at debug level only: in normal use an overlay
// repainting during a drag runs that long again and again. --verbose shows it.
TEST_F(X11WiringTests, ALongStretchOfTheMainLoopIsLoggedAtDebugLevelOnly) {
    EXPECT_EQ(logLevel({kX11Option}), LogLevel::info);
    EXPECT_EQ(logLevel({kX11Option, kVerboseOption}), LogLevel::debug);
    start();
    auto told = [&](const std::vector<std::string>& lines) {
        return std::any_of(lines.begin(), lines.end(),
                           [](const std::string& l) { return l.find("the main loop ran ") != std::string::npos; });
    };
    // The stall itself is what is measured: the loop must really be held up.
    QTimer::singleShot(0, [] { std::this_thread::sleep_for(30ms); });
    EXPECT_TRUE(runUntil([&] { return told(logs.debugs()); }));
    EXPECT_FALSE(told(logs.infos())) << ::testing::PrintToString(logs.infos());
}

// A terminal's size steps keep it a little smaller than its zone: a ring released over that
// zone again, or its hot key pressed again, finds it already in place.
TEST_F(X11WiringTests, AMoveToTheZoneAWindowWithSizeStepsAlreadyFillsHasNothingToDo) {
    ClientWindows term = session->openClient({"--class", "Term", "--title", "Term", "--size", "508x368", "--inc",
                                              "7x13", "--base", "4x4"});
    const uint32_t window = term.windows[0];
    ASSERT_TRUE(test::waitUntil([&] { return raw->activeWindow() == window; }, 5s));
    start();
    model->animateMoves = false;
    const Rect zone1 = zoneTarget(1, *raw->outerRect(window));
    model->perform(ShortcutAction::zone1, AppModel::Source::hotkey());
    ASSERT_TRUE(movesEnded());
    ASSERT_EQ(model->lastResult.get(), "Zone 1 → Term (app limited the size)");
    const Rect placed = *raw->outerRect(window);
    ASSERT_NE(placed, zone1);

    auto target = model->focus().current();
    ASSERT_TRUE(target && target->window);
    model->snap(target->window, Geometry::flipped(zone1, Geometry::primaryHeight(displays())));
    ASSERT_TRUE(movesEnded());
    EXPECT_EQ(model->lastResult.get(), "Nothing to do for Snap");
    model->perform(ShortcutAction::zone1, AppModel::Source::hotkey());
    ASSERT_TRUE(movesEnded());
    EXPECT_EQ(model->lastResult.get(), "Nothing to do for Zone 1");
    EXPECT_EQ(*raw->outerRect(window), placed);
}

} // namespace
} // namespace qb

namespace qb {
namespace {

// Sleep and wake as systemd-logind announces them on the system bus (here a bus of the
// test's own): the snapshot before sleep is on file before the machine sleeps, and once it
// woke the windows go back where it showed them.
TEST_F(X11WiringTests, SleepAndWakeFromTheSystemBusSnapshotTheWindowsAndPutThemBack) {
    test::PrivateBus bus;
    ASSERT_TRUE(bus.ok()) << "no dbus-daemon (scripts/deps.sh installs it)";
    ScopedEnv system("DBUS_SYSTEM_BUS_ADDRESS", bus.address());
    ClientWindows editor = startWithEditorInFront();
    ASSERT_FALSE(HasFailure());
    const uint32_t window = editor.windows[0];
    ASSERT_TRUE(env->sleep);
    // Frozen while the displays settle after the start, the restorer takes no snapshot: the
    // machine sleeps once they have.
    ASSERT_TRUE(runUntil([&] { return !model->restorer().isFrozen(); }));
    // Where the user put it last, after the snapshot of the start: only the snapshot before
    // sleep knows this place.
    const Rect atStart = *raw->outerRect(window);
    editor.process->writeLine("move 0 300 250");
    ASSERT_EQ(editor.process->readLine(), "moved");
    ASSERT_TRUE(runUntil([&] { return *raw->outerRect(window) != atStart; }));
    const Rect beforeSleep = *raw->outerRect(window);

    bus.prepareForSleep(true);
    ASSERT_TRUE(runUntil([&] { return model->restorer().isAsleep(); }));

    // Something moves the window while the machine sleeps.
    editor.process->writeLine("move 0 40 30");
    ASSERT_EQ(editor.process->readLine(), "moved");
    ASSERT_TRUE(runUntil([&] { return *raw->outerRect(window) != beforeSleep; }));

    bus.prepareForSleep(false);
    EXPECT_TRUE(runUntil([&] { return !model->restorer().isAsleep(); }));
    EXPECT_TRUE(runUntil([&] { return *raw->outerRect(window) == beforeSleep; }, 15s))
        << ::testing::PrintToString(*raw->outerRect(window)) << " not back at "
        << ::testing::PrintToString(beforeSleep);
}

TEST_F(X11WiringTests, WithoutASystemBusTheLogSaysOnceThatNothingTellsOfSleep) {
    ScopedEnv system("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/qb-no-system-bus");
    start();
    EXPECT_FALSE(env->sleep);
    std::vector<std::string> told;
    for (const auto& line : logs.infos())
        if (line.rfind("x11: no system bus (", 0) == 0) told.push_back(line);
    ASSERT_EQ(told.size(), 1u) << ::testing::PrintToString(logs.infos());
    EXPECT_NE(told[0].find("windows are not put back after sleep"), std::string::npos) << told[0];
}

} // namespace
} // namespace qb

namespace qb {
namespace {

// The keyboard grab a hot key's press makes active is let go of once its action is done,
// whatever the action came to (a move, a failure, nothing to do), while the key is still
// down: the window in front has the keyboard back, and the keys typed next reach it.
TEST_F(X11WiringTests, AHotKeysGrabIsLetGoOfAfterItsActionWhateverItCameToAndNoKeyIsLostToTheWindowInFront) {
    ClientWindows editor = startWithEditorInFront();
    ASSERT_FALSE(HasFailure());
    const uint32_t window = editor.windows[0];
    model->animateMoves = false;
    EditorWatch watch(session->display(), window);
    auto& keys = watch.keys;
    int& focusBack = watch.givenBack;
    auto read = [&] { watch.read(); };
    struct Case {
        const char* name;
        uint32_t key;
        std::string result;
    } cases[] = {
        {"a move", '1', "Zone 1 → Alpha"},
        {"a failure", 'f', "Alpha has no shape yet — pick one under Shape in the menu"},
        {"nothing to do", 'a', "No app rules to apply right now"},
    };
    const xcb_keycode_t x = raw->keycode('x');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model->lastResult = std::string();
        read();
        keys.clear();
        focusBack = 0;
        const std::vector<uint32_t> chord{test::kControlL, test::kAltL, c.key};
        raw->holdKeys(chord);
        EXPECT_TRUE(runUntil([&] { return model->lastResult.get() == std::optional<std::string>(c.result); }))
            << model->lastResult.get().value_or("(none)");
        // The hot key is still down, the modifiers come up, and the user types on.
        EXPECT_TRUE(runUntil([&] {
            read();
            return focusBack > 0;
        })) << "the grab is held until the key comes up";
        raw->releaseKeys({test::kControlL, test::kAltL});
        raw->pressChord('x', {});
        EXPECT_TRUE(runUntil([&] {
            read();
            return std::count(keys.begin(), keys.end(), x) == 1;
        })) << "the key went to the grab";
        raw->releaseKeys({c.key});
        EXPECT_TRUE(std::find(keys.begin(), keys.end(), raw->keycode(c.key)) == keys.end()) << "the hot key is the program's";
    }
}

// A held hot key repeats, and each repeat takes the keyboard again until the program sees it
// and lets go: here the program's loop stands still meanwhile, as on a busy machine. A key
// typed under that grab waits for it and then reaches the window in front.
TEST_F(X11WiringTests, AKeyTypedWhileAHeldHotKeysRepeatHoldsTheKeyboardReachesTheWindowInFront) {
    ClientWindows editor = startWithEditorInFront();
    ASSERT_FALSE(HasFailure());
    const uint32_t window = editor.windows[0];
    model->animateMoves = false;
    EditorWatch watch(session->display(), window);
    auto& keys = watch.keys;
    int &taken = watch.taken, &givenBack = watch.givenBack;
    auto read = [&] { watch.read(); };
    model->lastResult = std::string();
    raw->holdKeys({test::kControlL, test::kAltL, 'a'});
    ASSERT_TRUE(runUntil([&] {
        read();
        return model->lastResult.get() == std::optional<std::string>("No app rules to apply right now") && givenBack > 0;
    }));
    // From here the program's loop does not run: the key's repeat takes the keyboard and keeps it.
    const int takenBefore = taken;
    ASSERT_TRUE(test::waitUntil([&] {
        read();
        return taken > takenBefore;
    }, 20s)) << "the held key repeats";
    // The modifiers come up and the user types on, the hot key still down: its release would
    // end the grab by itself.
    raw->releaseKeys({test::kControlL, test::kAltL});
    raw->pressChord('x', {});
    raw->releaseKeys({'a'});
    raw->sync();
    const xcb_keycode_t x = raw->keycode('x');
    EXPECT_TRUE(runUntil([&] {
        read();
        return std::count(keys.begin(), keys.end(), x) == 1;
    }, 20s)) << "the key went to the repeat's grab";
    EXPECT_TRUE(std::find(keys.begin(), keys.end(), raw->keycode('a')) == keys.end()) << "the hot key is the program's";
}

} // namespace
} // namespace qb

namespace qb {
namespace {

// A client whose class is markup: the menu names its window's application as written, in the
// line's tooltip too, and so does the result of a move, where Qt would guess rich text.
TEST_F(X11WiringTests, AWindowClassThatIsMarkupShowsAsWrittenInTheMenuAndItsTooltips) {
    const std::string markup = "<h1 style=\"color:red\">Loud</h1><a href=\"https://example.com\">Link</a>"
                               "<img src=\"/usr/share/pixmaps/x.png\">";
    ClientWindows client = session->openClient({"--class", markup, "--title", "Page", "--size", "500x400"});
    ASSERT_EQ(client.windows.size(), 1u);
    ASSERT_TRUE(test::waitUntil([&] { return raw->activeWindow() == client.windows[0]; }, 5s));
    start();
    ASSERT_TRUE(runUntil([&] { return targetIs(markup); })) << "the window in front is the client's";
    raw->pressChord('1', {test::kControlL, test::kAltL});
    ASSERT_TRUE(runUntil([&] { return model->lastResult.get() == std::optional<std::string>("Zone 1 → " + markup); }))
        << model->lastResult.get().value_or("(none)");
    // Past the age at which the menu takes the window in front as its target.
    ASSERT_TRUE(runUntil([&] {
        auto entry = model->menuTargetEntry();
        return entry && entry->app.localizedName == markup;
    }));

    MenuContent content(*model);
    QMenu menu;
    fillQMenu(&menu, content.body());
    int whole = 0;
    for (const auto& shown : test::shownTexts({&menu})) {
        for (size_t at = shown.text.find("Loud"); at != std::string::npos; at = shown.text.find("Loud", at + 1))
            EXPECT_TRUE(at >= 2 && shown.text.compare(at - 2, 2, "\">") == 0)
                << shown.where << " shows markup as rich text: " << shown.text;
        if (shown.where.find("tooltip") != std::string::npos && shown.text.find(markup) != std::string::npos) ++whole;
    }
    EXPECT_EQ(whole, 3) << "the line naming the window's application, App Rules' \"Always Open … Here\" and the "
                           "last result";
}

} // namespace
} // namespace qb
