// The tools that follow the pointer and the keys, on a real X session: focus mode's dim with
// and without a compositing manager, the radial ring, and drag to snap with the window
// manager's own title-bar move. The program runs as a user starts it (--x11, Qt on the X
// server), driven through XTest; what it does is read back from the server.
#include "Platform/Linux/LinuxFileSystem.h"
#include "Platform/X11/RawX.h"
#include "Platform/X11/X11Desktop.h"
#include "Platform/X11/XSession.h"
#include "Support/GeometryPrinters.h"
#include "Support/ScopedEnv.h"
#include "WindowCore/Display.h"
#include "WindowCore/Geometry.h"
#include "WindowCore/GridSpec.h"
#include "WindowCore/GridStore.h"

#include <xcb/composite.h>
#include <xcb/shape.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace qb {
namespace {

using namespace std::chrono_literals;
using test::ClientWindows;
using test::RawX;
using test::XSession;
using test::near;
using test::readFile;

constexpr uint32_t kAltR = 0xffea, kShiftL = 0xffe1, kSuperL = 0xffeb;
// How long a gesture's outcome may take to show before it counts as lost: long enough for
// a program slowed many times over (a sanitizer build on a busy machine). A wait ends as
// soon as what it waits for shows.
constexpr auto kPatience = 60s;
// How long the program may take to hear of a change of the compositor and answer it, the time
// a panel of its own shows as the server draws it meanwhile: twice the longest seen with every
// test running at once on a loaded machine (62 ms), still short of the black that lasted
// 0.2 s and longer; ten times that for a program built with a sanitizer.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr auto kReaction = 1200ms;
#else
constexpr auto kReaction = 120ms;
#endif

// The user's hands: keys, the pointer and its left button, through XTest.
class Hands {
public:
    explicit Hands(RawX& raw) : raw_(raw), symbols_(xcb_key_symbols_alloc(raw.c())) {}
    ~Hands() { xcb_key_symbols_free(symbols_); }
    void key(uint32_t keysym, bool down) {
        xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols_, keysym);
        const xcb_keycode_t code = codes ? codes[0] : 0;
        std::free(codes);
        xcb_test_fake_input(raw_.c(), down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        raw_.sync();
    }
    void pointTo(double x, double y) {
        xcb_test_fake_input(raw_.c(), XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, raw_.root(), int16_t(std::lround(x)),
                            int16_t(std::lround(y)), 0);
        raw_.sync();
    }
    void button(bool down) {
        xcb_test_fake_input(raw_.c(), down ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        raw_.sync();
    }
    // Moves in steps of about 12 points, a hand's pace apart.
    void glideTo(Point from, Point to) {
        const int steps = std::max(1, int(std::hypot(to.x - from.x, to.y - from.y) / 12));
        for (int i = 1; i <= steps; ++i) {
            pointTo(from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps);
            std::this_thread::sleep_for(8ms);
        }
    }

private:
    RawX& raw_;
    xcb_key_symbols_t* symbols_;
};

// The screen as the server shows it, one pixel (0xRRGGBB) at a time.
class Screen {
public:
    Screen(RawX& raw, const Rect& area) : origin_(area.origin), width_(int(area.width())) {
        auto* image = xcb_get_image_reply(raw.c(),
                                          xcb_get_image(raw.c(), XCB_IMAGE_FORMAT_Z_PIXMAP, raw.root(), int16_t(area.x()),
                                                        int16_t(area.y()), uint16_t(area.width()), uint16_t(area.height()), ~0u),
                                          nullptr);
        if (image && image->depth == 24) {
            auto* data = reinterpret_cast<const uint32_t*>(xcb_get_image_data(image));
            pixels_.assign(data, data + xcb_get_image_data_length(image) / 4);
        }
        std::free(image);
    }
    bool ok() const { return !pixels_.empty(); }
    uint32_t at(double x, double y) const {
        return pixels_[size_t(int(y - origin_.y) * width_ + int(x - origin_.x))] & 0xffffff;
    }

private:
    Point origin_;
    int width_;
    std::vector<uint32_t> pixels_;
};

class X11PointerToolsTests : public ::testing::Test {
protected:
    // The session's window manager.
    virtual XSession::WindowManager windowManager() const { return XSession::WindowManager::openbox; }
    void SetUp() override {
        ASSERT_TRUE(XSession::available(windowManager()))
            << "no X server programs or window manager on this machine (scripts/deps.sh installs them)";
        session = std::make_unique<XSession>(windowManager());
        ASSERT_TRUE(session->ok()) << session->failure();
        raw = std::make_unique<RawX>(session->display());
        hands = std::make_unique<Hands>(*raw);
        home = std::filesystem::temp_directory_path() /
               ("qb-x11-pointer-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(home);
        std::filesystem::create_directories(home / "data");
        errors = home / "stderr.txt";
    }
    void TearDown() override {
        program.reset();
        compositor.reset();
        hands.reset();
        raw.reset();
        session.reset();
        std::error_code error;
        std::filesystem::remove_all(home, error);
    }

    // The program on the session's X server, as a user starts it after the set-up.
    void startProgram() {
        program = std::make_unique<test::ChildProcess>(
            std::vector<std::string>{QB_APP_BINARY, "--x11", "-didOnboardUseCase", "<true/>"},
            std::vector<std::string>{"DISPLAY=" + session->display(), "HOME=" + home.string(),
                                     "XDG_DATA_HOME=" + (home / "data").string(), "QT_QPA_PLATFORM=xcb"},
            errors.string());
        ASSERT_TRUE(test::waitUntil([&] { return log().find("monitors start") != std::string::npos; }, 20s)) << log();
    }
    // The same, once the program works with the strip its grid button reserves at the top of
    // the first monitor. The window manager, stopped meanwhile, takes the strip in only after
    // the program has read the displays: the program then sees it change, and says so.
    void startProgramWithItsStrip() {
        {
            test::StoppedWindowManager busy(*session);
            ASSERT_TRUE(busy.stopped());
            startProgram();
        }
        ASSERT_TRUE(test::waitUntil([&] { return logged("monitors change"); }, 10s)) << log();
    }
    std::string log() { return readFile(errors); }
    bool logged(const std::string& line) { return log().find(line) != std::string::npos; }

    // Where zone n (1-based) of the display's grid lies, in root coordinates.
    Rect zoneOnDisplay(int zone, int display) {
        ScopedEnv data("XDG_DATA_HOME", (home / "data").string());
        GridStore grids(std::make_shared<LinuxFileSystem>());
        auto desktop = X11Desktop::open(session->display());
        auto list = DisplayProvider::displays(*(*desktop)->displays);
        const Display& d = list.at(size_t(display));
        const GridSpec grid = grids.grid(d);
        return Geometry::flipped(GridLayout::frame(grid.zones().at(size_t(zone - 1)).cells, grid, d.visibleFrame),
                                 Geometry::primaryHeight(list));
    }
    // The middle of a window's title bar, in root coordinates.
    Point titleBarOf(uint32_t window) {
        const Rect outer = *raw->outerRect(window), client = *raw->clientRect(window);
        return {outer.midX(), (outer.minY() + client.minY()) / 2};
    }

    std::unique_ptr<XSession> session;
    std::unique_ptr<RawX> raw;
    std::unique_ptr<Hands> hands;
    std::unique_ptr<test::ChildProcess> program, compositor;
    std::filesystem::path home, errors;
};

// ---- Focus mode ----------------------------------------------------------------------------

struct DimCase {
    const char* name;
    std::vector<std::string> compositor;  // the compositing manager's command line; none: no compositor
    // The compositor redirects the windows well before its first frame, and what is mapped
    // meanwhile shows as it is drawn (picom 9: up to a second here).
    bool firstFrameLate = false;
};

void PrintTo(const DimCase& c, std::ostream* os) { *os << c.name; }

class X11FocusDimTests : public X11PointerToolsTests, public ::testing::WithParamInterface<DimCase> {};

TEST_P(X11FocusDimTests, TheFocusedWindowStaysClearAndTheRestIsDimmedAtTheLevel) {
    const DimCase& c = GetParam();
    const bool composited = !c.compositor.empty();
    if (composited) {
        ASSERT_TRUE(XSession::installed(c.compositor[0])) << c.compositor[0] << " is not installed (scripts/deps.sh installs it)";
        compositor = std::make_unique<test::ChildProcess>(c.compositor, session->environment());
        // Up once the server names a compositing manager.
        ASSERT_TRUE(test::waitUntil(
            [&] {
                auto* r = xcb_get_selection_owner_reply(raw->c(), xcb_get_selection_owner(raw->c(), raw->atom("_NET_WM_CM_S0")),
                                                        nullptr);
                const bool owned = r && r->owner != XCB_NONE;
                std::free(r);
                return owned;
            },
            10s))
            << c.compositor[0] << " did not start";
    }
    // A white sheet over most of the first monitor and one on the second, the editor in front.
    ClientWindows sheet = session->openClient({"--class", "Sheet", "--title", "Sheet", "--size", "1600x900", "--pos", "100,80"});
    ClientWindows right = session->openClient({"--class", "Right", "--title", "Right", "--size", "1200x700", "--pos", "2040,300"});
    ClientWindows editor = session->openClient({"--class", "Editor", "--title", "Editor", "--size", "500x300", "--pos", "600,400"});
    ASSERT_TRUE(test::waitUntil([&] { return raw->activeWindow() == editor.windows[0]; }, 5s));
    startProgram();

    raw->pressChord('z', {test::kControlL, test::kAltL});
    const Rect hole = *raw->clientRect(editor.windows[0]);
    const Rect sheetArea = *raw->clientRect(sheet.windows[0]), rightArea = *raw->clientRect(right.windows[0]);
    // A column of the sheet left of the editor, one of the right monitor's window, and the
    // middle of the editor, read once the fade is over.
    auto dimmed = [&](const Rect& area) {
        Screen screen(*raw, Rect(area.minX() + 20, area.minY() + 40, 1, 64));
        std::vector<uint32_t> column;
        for (int y = 0; y < 64; ++y) column.push_back(screen.ok() ? screen.at(area.minX() + 20, area.minY() + 40 + y) : 0xdeadbe);
        return column;
    };
    std::vector<uint32_t> sheetColumn, rightColumn;
    auto settled = [&] {
        sheetColumn = dimmed(sheetArea);
        rightColumn = dimmed(rightArea);
        Screen middle(*raw, Rect(hole.midX(), hole.midY(), 1, 1));
        if (!middle.ok() || middle.at(hole.midX(), hole.midY()) != 0xffffff) return false;
        if (composited) {
            // Black at 55 % over white: 45 % of white in each channel, the same on every row.
            for (const auto* column : {&sheetColumn, &rightColumn})
                for (uint32_t p : *column)
                    if (std::abs(int(p & 0xff) - 115) > 3 || (p & 0xff) != ((p >> 8) & 0xff)) return false;
            return true;
        }
        // A line screen: whole rows black or untouched white, 4 of every 8 black at 55 %.
        for (const auto* column : {&sheetColumn, &rightColumn}) {
            int black = 0;
            for (uint32_t p : *column) {
                if (p != 0 && p != 0xffffff) return false;
                black += p == 0 ? 1 : 0;
            }
            if (black != 32) return false;
        }
        return true;
    };
    EXPECT_TRUE(test::waitUntil(settled, 5s)) << std::hex << "editor middle, sheet column " << sheetColumn[0] << " "
                                               << sheetColumn[1] << ", right column " << rightColumn[0] << " "
                                               << rightColumn[1] << "\n"
                                               << log();

    // The hole follows the focused window; ⌃⌥Z again takes the dim away.
    raw->activate(sheet.windows[0]);
    EXPECT_TRUE(test::waitUntil([&] {
        Screen s(*raw, Rect(sheetArea.minX() + 20, sheetArea.minY() + 40, 1, 8));
        for (int y = 0; y < 8; ++y)
            if (!s.ok() || s.at(sheetArea.minX() + 20, sheetArea.minY() + 40 + y) != 0xffffff) return false;
        return true;
    }, 5s)) << "the sheet, focused, is clear";
    raw->pressChord('z', {test::kControlL, test::kAltL});
    EXPECT_TRUE(test::waitUntil([&] {
        Screen s(*raw, Rect(rightArea.minX() + 20, rightArea.minY() + 40, 1, 8));
        for (int y = 0; y < 8; ++y)
            if (!s.ok() || s.at(rightArea.minX() + 20, rightArea.minY() + 40 + y) != 0xffffff) return false;
        return true;
    }, 5s)) << "off again";
}

INSTANTIATE_TEST_SUITE_P(Desktops, X11FocusDimTests,
                         ::testing::Values(DimCase{"WithoutCompositor", {}}, DimCase{"UnderXcompmgr", {"xcompmgr"}},
                                           // Its own defaults (no shadows, no fading), whatever the user set;
                                           // the nested server has no GL.
                                           DimCase{"UnderPicom", {"picom", "--config", "/dev/null", "--backend", "xrender"}}),
                         [](const ::testing::TestParamInfo<DimCase>& info) { return std::string(info.param.name); });

// ---- A compositing manager coming and going --------------------------------------------------

// A window of the program as the server has it: where it shows, its depth (32: one that
// needs a compositing manager, black where it is clear without one) and whether it is cut
// to a shape.
struct ProgramWindow {
    xcb_window_t window;
    Rect rect;
    int depth;
    bool shaped;
    int shapeRectangles = 0;  // of its cut, when shaped
};

void PrintTo(const ProgramWindow& w, std::ostream* os) {
    *os << std::hex << w.window << std::dec << " " << ::testing::PrintToString(w.rect) << " depth " << w.depth
        << (w.shaped ? " shaped" : "");
}

// The program's mapped windows wider than given (by default the dims, the toast, the ring,
// and not its tray stand-in), found by their class under the root and the window manager's
// frames.
std::vector<ProgramWindow> programWindows(RawX& raw, int widerThan = 40) {
    std::vector<ProgramWindow> found;
    std::vector<xcb_window_t> todo{raw.root()};
    xcb_connection_t* c = raw.c();
    while (!todo.empty()) {
        const xcb_window_t parent = todo.back();
        todo.pop_back();
        auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, parent), nullptr);
        if (!tree) continue;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
            const xcb_window_t w = children[i];
            todo.push_back(w);
            auto* attributes = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
            const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
            std::free(attributes);
            if (!viewable) continue;
            auto* klass = xcb_get_property_reply(c, xcb_get_property(c, 0, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 64), nullptr);
            const std::string name = klass ? std::string(static_cast<const char*>(xcb_get_property_value(klass)),
                                                         size_t(xcb_get_property_value_length(klass)))
                                           : std::string();
            std::free(klass);
            if (name.find("quorbelle") == std::string::npos) continue;
            auto* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr);
            auto* shape = xcb_shape_query_extents_reply(c, xcb_shape_query_extents(c, w), nullptr);
            auto rect = raw.clientRect(w);
            if (geometry && rect && geometry->width > widerThan) {
                found.push_back({w, *rect, geometry->depth, shape && shape->bounding_shaped});
                if (found.back().shaped) {
                    auto* cut = xcb_shape_get_rectangles_reply(c, xcb_shape_get_rectangles(c, w, XCB_SHAPE_SK_BOUNDING), nullptr);
                    found.back().shapeRectangles = cut ? xcb_shape_get_rectangles_rectangles_length(cut) : 0;
                    std::free(cut);
                }
            }
            std::free(geometry);
            std::free(shape);
        }
        std::free(tree);
    }
    return found;
}

// Whether a compositing manager runs on the screen.
bool compositorOwns(RawX& raw) {
    auto* r = xcb_get_selection_owner_reply(raw.c(), xcb_get_selection_owner(raw.c(), raw.atom("_NET_WM_CM_S0")), nullptr);
    const bool owned = r && r->owner != XCB_NONE;
    std::free(r);
    return owned;
}

// Whether the compositing manager has redirected the windows yet, asked as the program asks:
// a pixel window of our own, mapped off the screen, has a pixmap to name only once it has.
// Owning the selection comes first; until this, a program starting counts no compositor.
bool compositorRedirects(RawX& raw) {
    xcb_connection_t* c = raw.c();
    std::free(xcb_composite_query_version_reply(c, xcb_composite_query_version(c, 0, 4), nullptr));
    const xcb_window_t probe = xcb_generate_id(c);
    const uint32_t values[] = {1};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, probe, raw.root(), -100, -100, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(c, probe);
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    xcb_generic_error_t* error = xcb_request_check(c, xcb_composite_name_window_pixmap_checked(c, probe, pixmap));
    if (!error) xcb_free_pixmap(c, pixmap);
    std::free(error);
    xcb_destroy_window(c, probe);
    raw.sync();
    return !error;
}

// Without a compositing manager each panel is cut to its opaque parts, and the X server pays
// for every rectangle of a cut each time it changes or its window maps or goes (a nested
// server copies each to its host with a round trip): the ring's bubbles and the overlay's
// rounded outlines take a few dozen, not one a row of every curve (170 and up to 380 before).
TEST_F(X11PointerToolsTests, WithoutACompositorTheRingAndTheOverlayAreCutInFewRectangles) {
    ClientWindows editor = session->openClient({"--class", "Editor", "--title", "Editor", "--size", "500x300", "--pos", "600,400"});
    raw->activate(editor.windows[0]);
    ASSERT_TRUE(session->settleWindowManager());
    ASSERT_FALSE(compositorOwns(*raw));
    startProgram();
    hands->pointTo(900, 500);
    hands->key(kAltR, true);
    // The ring and the overlay lighting the zone under the pointer, each cut to a shape.
    auto cut = [&] {
        std::vector<ProgramWindow> shaped;
        for (const ProgramWindow& w : programWindows(*raw, 200))
            if (w.shaped) shaped.push_back(w);
        return shaped;
    };
    std::vector<ProgramWindow> shown;
    ASSERT_TRUE(test::waitUntil([&] { return (shown = cut()).size() >= 2; }, kPatience))
        << ::testing::PrintToString(programWindows(*raw, 200)) << log();
    // Read again while the ring settles and the zone lights: every cut it has on the way.
    int most = 0;
    for (int i = 0; i < 10; ++i) {
        for (const ProgramWindow& w : cut()) {
            EXPECT_GT(w.shapeRectangles, 0) << ::testing::PrintToString(w);
            EXPECT_LE(w.shapeRectangles, 100) << ::testing::PrintToString(w);
            most = std::max(most, w.shapeRectangles);
        }
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_GE(most, 4) << "an outline at least";
    hands->key(0xff1b, true);  // Escape
    hands->key(0xff1b, false);
    hands->key(kAltR, false);
}

// A compositing manager of its own ("xcompmgr", "picom"), killed and started again; or xfwm4's
// own (the case's command "xfwm4"), on a session of xfwm4 that is replaced by a copy with it
// off or on, as its user switches it.
class X11CompositorChangeTests : public X11PointerToolsTests, public ::testing::WithParamInterface<DimCase> {
protected:
    bool ownCompositor() const { return GetParam().compositor[0] == "xfwm4"; }
    XSession::WindowManager windowManager() const override {
        return ownCompositor() ? XSession::WindowManager::xfwm4 : XSession::WindowManager::openbox;
    }
    bool compositorOwns() { return qb::compositorOwns(*raw); }
    // The bodies of the tests below, for every sort of compositing manager.
    void noPanelEverShowsBlack();
    void toastFadesInFrameByFrame();
    // Started; and, unless told otherwise, redirecting the windows: a program started after
    // that blends from its start. (A test timing the program's reaction to the start counts
    // from the owner's change.)
    void startCompositor(bool untilRedirecting = true) {
        if (ownCompositor()) {
            ASSERT_TRUE(compositorOwns() || session->setCompositing(true)) << "xfwm4's compositor did not start";
        } else {
            compositor = std::make_unique<test::ChildProcess>(GetParam().compositor, session->environment());
            ASSERT_TRUE(test::waitUntil([&] { return compositorOwns(); }, 10s)) << GetParam().compositor[0] << " did not start";
        }
        if (!untilRedirecting) return;
        ASSERT_TRUE(test::waitUntil([&] { return compositorRedirects(*raw); }, 10s))
            << GetParam().compositor[0] << " owns the selection but redirects no window";
    }
    void killCompositor() {
        if (ownCompositor()) {
            ASSERT_TRUE(session->setCompositing(false)) << "xfwm4's compositor did not stop";
            return;
        }
        ::kill(compositor->pid(), SIGKILL);
        compositor->wait(5s);
        compositor.reset();
        ASSERT_TRUE(test::waitUntil([&] { return !compositorOwns(); }, 10s));
    }
};

// Focus mode, a toast and the ring shown under a compositor that is then killed: the dim
// becomes the line screen and the other panels windows without an alpha channel cut to
// their opaque parts, never a black screen; a compositor started again is used at once.
TEST_P(X11CompositorChangeTests, ThePanelsFollowACompositorKilledAndStartedAgain) {
    const DimCase& c = GetParam();
    ASSERT_TRUE(XSession::installed(c.compositor[0])) << c.compositor[0] << " is not installed (scripts/deps.sh installs it)";
    startCompositor();
    // A grey desktop: a black one would hide a black box.
    raw->greyDesktop();
    ClientWindows sheet = session->openClient({"--class", "Sheet", "--title", "Sheet", "--size", "1600x900", "--pos", "100,80"});
    ClientWindows editor = session->openClient({"--class", "Editor", "--title", "Editor", "--size", "500x300", "--pos", "600,400"});
    ASSERT_TRUE(test::waitUntil([&] { return raw->activeWindow() == editor.windows[0]; }, 5s));
    startProgram();
    const Rect hole = *raw->clientRect(editor.windows[0]);
    // A column of the grey desktop on the second monitor: 0 translucent (45 % of the grey in
    // every row), 1 a line screen (whole rows black or grey, 4 of every 8 black), -1 anything
    // else (no dim at all among others).
    const Rect column(2500, 100, 1, 64);
    auto dimLook = [&] {
        Screen screen(*raw, column);
        if (!screen.ok()) return -1;
        int translucent = 0, black = 0, grey = 0;
        for (int y = 0; y < 64; ++y) {
            const uint32_t p = screen.at(column.minX(), column.minY() + y);
            translucent += std::abs(int(p & 0xff) - 0x80 * 45 / 100) <= 3 && (p & 0xff) == ((p >> 8) & 0xff);
            black += p == 0;
            grey += p == 0x808080;
        }
        if (translucent == 64) return 0;
        if (black == 32 && grey == 32) return 1;
        return -1;
    };
    auto editorClear = [&] {
        Screen middle(*raw, Rect(hole.midX(), hole.midY(), 1, 1));
        return middle.ok() && middle.at(hole.midX(), hole.midY()) == 0xffffff;
    };

    // On under the compositor, with its toast, and the ring held open over it all.
    hands->pointTo(900, 300);
    raw->pressChord('z', {test::kControlL, test::kAltL});
    ASSERT_TRUE(test::waitUntil([&] { return dimLook() == 0 && editorClear(); }, 5s)) << log();
    hands->key(kAltR, true);
    ASSERT_TRUE(test::waitUntil([&] { return raw->activeWindow() != editor.windows[0]; }, 3s)) << "the ring opened";
    // Toast and ring: windows with an alpha channel, not cut; the dims: plain windows made
    // translucent whole, cut round their hole. The zone overlay behind the ring, the size of a
    // monitor, has an alpha channel and leaves out only what the ring shows.
    auto windows = programWindows(*raw);
    EXPECT_GE(windows.size(), 4u);
    for (const auto& w : windows)
        if (!(w.depth == 32 && w.shaped && w.rect.width() >= 1000))
            EXPECT_EQ(w.depth == 32, !w.shaped) << ::testing::PrintToString(w.rect);

    killCompositor();
    EXPECT_TRUE(test::waitUntil([&] { return dimLook() == 1 && editorClear(); }, 5s))
        << "a line screen, the focused window clear\n" << log();
    EXPECT_TRUE(test::waitUntil([&] {
        windows = programWindows(*raw);
        if (windows.size() < 3) return false;
        for (const auto& w : windows)
            if (w.depth == 32 || !w.shaped) return false;
        return true;
    }, 5s)) << "every panel cut to its opaque parts, none with an alpha channel the server would show black";
    // Nowhere a black screen: down the middle of each of the program's windows (the dims, the
    // ring, the toast) most of the grey desktop and the windows beneath still show.
    for (const auto& w : windows) {
        Screen screen(*raw, Rect(w.rect.midX(), w.rect.minY(), 1, w.rect.height()));
        ASSERT_TRUE(screen.ok());
        int black = 0;
        for (int y = 0; y < int(w.rect.height()); ++y) black += screen.at(w.rect.midX(), w.rect.minY() + y) == 0;
        EXPECT_LT(black, int(w.rect.height() * 0.6)) << ::testing::PrintToString(w.rect);
    }
    // Escape closes the ring without a move, once its window (made anew) has the keys.
    EXPECT_TRUE(test::waitUntil([&] {
        auto active = raw->activeWindow();
        for (const auto& w : programWindows(*raw))
            if (active && w.window == *active) return true;
        return false;
    }, 5s)) << "the ring's new window takes the keys";
    raw->pressChord(0xff1b, {});
    hands->key(kAltR, false);

    // A compositor started again is used: the dim is translucent again.
    startCompositor();
    EXPECT_TRUE(test::waitUntil([&] { return dimLook() == 0 && editorClear(); }, 5s))
        << "dim " << dimLook() << ", editor clear " << editorClear() << ", column " << std::hex
        << Screen(*raw, column).at(column.minX(), column.minY()) << " "
        << Screen(*raw, column).at(column.minX(), column.minY() + 1) << std::dec << "\n" << [&] {
               std::ostringstream out;
               for (const auto& w : programWindows(*raw))
                   out << std::hex << w.window << std::dec << " " << ::testing::PrintToString(w.rect) << " depth "
                       << w.depth << " shaped " << w.shaped << " opacity "
                       << (raw->cardinals(w.window, "_NET_WM_WINDOW_OPACITY").empty()
                               ? -1.0
                               : raw->cardinals(w.window, "_NET_WM_WINDOW_OPACITY")[0] / 4294967295.0)
                       << "\n";
               return out.str();
           }() << log();
    raw->pressChord('z', {test::kControlL, test::kAltL});
    EXPECT_TRUE(test::waitUntil([&] {
        Screen s(*raw, column);
        for (int y = 0; y < 64; ++y)
            if (!s.ok() || s.at(column.minX(), column.minY() + y) != 0x808080) return false;
        return true;
    }, 5s)) << "off again";
}

// The longest run of pure black pixels down an area, in three columns, as a share of its
// height: a line screen's runs are a few rows, a window the server shows black where it relied
// on a compositor for its translucency is black all the way down.
double blackShare(RawX& raw, const Rect& a) {
    double most = 0;
    for (const double x : {a.minX() + a.width() / 4, a.midX(), a.minX() + a.width() * 3 / 4}) {
        Screen screen(raw, Rect(std::floor(x), a.minY(), 1, a.height()));
        if (!screen.ok()) continue;
        int run = 0, longest = 0;
        for (int y = 0; y < int(a.height()); ++y) {
            run = screen.at(std::floor(x), a.minY() + y) == 0 ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        most = std::max(most, double(longest) / a.height());
    }
    return most;
}

// The whole root as a PPM picture, to look at what a failure showed.
void saveScreen(RawX& raw, const std::filesystem::path& path) {
    auto* geometry = xcb_get_geometry_reply(raw.c(), xcb_get_geometry(raw.c(), raw.root()), nullptr);
    if (!geometry) return;
    const int width = geometry->width, height = geometry->height;
    std::free(geometry);
    auto* image = xcb_get_image_reply(raw.c(), xcb_get_image(raw.c(), XCB_IMAGE_FORMAT_Z_PIXMAP, raw.root(), 0, 0,
                                                             uint16_t(width), uint16_t(height), ~0u),
                                      nullptr);
    if (!image) return;
    if (image->depth == 24 && xcb_get_image_data_length(image) >= width * height * 4) {
        std::ofstream out(path, std::ios::binary);
        out << "P6\n" << width << " " << height << "\n255\n";
        const auto* data = reinterpret_cast<const uint32_t*>(xcb_get_image_data(image));
        for (int i = 0; i < width * height; ++i) {
            const char rgb[3] = {char(data[i] >> 16), char(data[i] >> 8), char(data[i])};
            out.write(rgb, 3);
        }
    }
    std::free(image);
}

// Focus mode, a toast and the ring shown while a compositor ends and starts over and over:
// screenshots over the second after each change show none of them as a black area beyond the
// moment the program takes to hear of it, neither while the compositor goes (a translucent
// window the server would show black is gone or cut before the program draws anything) nor
// while it comes (nothing relies on it before it redirects the windows).
// QB_COMPOSITOR_SWITCHES sets how many ends and starts (scripts/compositor-switches.sh runs
// the full 20 of each); QB_COMPOSITOR_SNAPSHOTS names a folder for the first black screenshot
// of each failing switch.
void X11CompositorChangeTests::noPanelEverShowsBlack() {
    const DimCase& c = GetParam();
    ASSERT_TRUE(XSession::installed(c.compositor[0])) << c.compositor[0] << " is not installed (scripts/deps.sh installs it)";
    int switches = 2;
    if (const char* n = std::getenv("QB_COMPOSITOR_SWITCHES")) switches = std::max(1, std::atoi(n));
    const char* snapshots = std::getenv("QB_COMPOSITOR_SNAPSHOTS");
    // A grey desktop: a black one would hide a black box.
    raw->greyDesktop();
    ClientWindows sheet = session->openClient({"--class", "Sheet", "--title", "Sheet", "--size", "1600x900", "--pos", "100,80"});
    ClientWindows editor = session->openClient({"--class", "Editor", "--title", "Editor", "--size", "500x300", "--pos", "600,400"});
    ASSERT_TRUE(test::waitUntil([&] { return raw->activeWindow() == editor.windows[0]; }, 5s));
    startCompositor();
    startProgram();
    hands->pointTo(900, 300);
    for (int i = 0; i < 2 * switches; ++i) {
        const bool starting = i % 2 == 1;
        SCOPED_TRACE(::testing::Message() << (starting ? "start " : "end ") << i / 2 + 1);
        raw->activate(editor.windows[0]);
        ASSERT_TRUE(test::waitUntil([&] { return raw->activeWindow() == editor.windows[0]; }, 5s));
        // Focus mode on, with its toast, and the ring held open over it all.
        raw->pressChord('z', {test::kControlL, test::kAltL});
        hands->key(kAltR, true);
        std::vector<ProgramWindow> shown;
        ASSERT_TRUE(test::waitUntil([&] { return (shown = programWindows(*raw)).size() >= 4; }, kPatience)) << log();
        std::vector<Rect> areas;
        for (const auto& w : shown) areas.push_back(w.rect);
        if (starting) startCompositor(false);
        else killCompositor();
        // From the moment the server names the change, as the program hears of it too.
        auto from = std::chrono::steady_clock::now();
        if (starting && c.firstFrameLate) {
            // Judged from the compositor's first frame: the desktop beside the dim, on the second
            // monitor, dimmed at the dim's level (45 % of the grey).
            ASSERT_TRUE(test::waitUntil([&] {
                Screen s(*raw, Rect(2500, 100, 1, 1));
                return s.ok() && std::abs(int(s.at(2500, 100) & 0xff) - 0x80 * 45 / 100) <= 3;
            }, kPatience));
        }
        // Screenshots over the next second: the dims, the toast and the ring as they show.
        if (starting && c.firstFrameLate) from = std::chrono::steady_clock::now();
        // Per area, the first and last screenshot that showed it black (ms after the change).
        std::map<size_t, std::pair<long, long>> black;
        for (auto since = 0ms; since < 1s;
             since = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - from)) {
            for (size_t k = 0; k < areas.size(); ++k) {
                if (blackShare(*raw, areas[k]) < 0.5) continue;
                if (black.empty() && snapshots)
                    saveScreen(*raw, std::filesystem::path(snapshots) / ("switch-" + std::to_string(i) + ".ppm"));
                auto [it, first] = black.try_emplace(k, since.count(), since.count());
                it->second.second = since.count();
            }
        }
        // The program acts on the change as it hears of it: what it shows black, before it
        // has, is the server's doing and lasts no longer than it takes to hear and answer.
        for (const auto& [k, when] : black)
            EXPECT_LE(when.second, kReaction.count())
                << ::testing::PrintToString(areas[k]) << " black from " << when.first << " to " << when.second
                << " ms after " << (starting && c.firstFrameLate ? "the compositor's first frame" : "the owner changed");
        raw->pressChord(0xff1b, {});
        hands->key(kAltR, false);
        raw->pressChord('z', {test::kControlL, test::kAltL});
        ASSERT_TRUE(test::waitUntil([&] { return programWindows(*raw).empty(); }, kPatience)) << log();
    }
}

// A toast fading in under a compositor: each frame's opacity reaches the server as the frame is
// drawn, not all of them when the program next hears from the server (the whole fade at its
// end, a toast seen a fade's length late). Told by the server's own times of the changes of
// the toast window's opacity: spread over the fade in frames, not one burst after its start.
void X11CompositorChangeTests::toastFadesInFrameByFrame() {
    const DimCase& c = GetParam();
    ASSERT_TRUE(XSession::installed(c.compositor[0])) << c.compositor[0] << " is not installed (scripts/deps.sh installs it)";
    startCompositor();
    ClientWindows editor = session->openClient({"--class", "Editor", "--title", "Editor", "--size", "500x300", "--pos", "600,400"});
    ASSERT_TRUE(test::waitUntil([&] { return raw->activeWindow() == editor.windows[0]; }, 5s));
    startProgram();
    // The program's windows as they are made, followed for their opacity.
    xcb_connection_t* watch = xcb_connect(session->display().c_str(), nullptr);
    ASSERT_FALSE(xcb_connection_has_error(watch));
    const uint32_t rootMask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(watch, raw->root(), XCB_CW_EVENT_MASK, &rootMask);
    std::free(xcb_get_input_focus_reply(watch, xcb_get_input_focus(watch), nullptr));
    const xcb_atom_t opacity = raw->atom("_NET_WM_WINDOW_OPACITY");
    // Nothing to move: the toast alone.
    raw->pressChord('9', {test::kControlL, test::kAltL});
    xcb_window_t toast = XCB_NONE;
    std::vector<xcb_timestamp_t> changes;
    bool opaque = false;
    const auto until = std::chrono::steady_clock::now() + kPatience;
    while (!opaque && std::chrono::steady_clock::now() < until) {
        xcb_generic_event_t* e = xcb_poll_for_event(watch);
        if (!e) {
            std::this_thread::sleep_for(1ms);
            continue;
        }
        const uint8_t type = e->response_type & 0x7f;
        if (type == XCB_CREATE_NOTIFY) {
            const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
            xcb_change_window_attributes(watch, reinterpret_cast<xcb_create_notify_event_t*>(e)->window, XCB_CW_EVENT_MASK,
                                         &mask);
            xcb_flush(watch);
        } else if (type == XCB_MAP_NOTIFY && toast == XCB_NONE) {
            auto* m = reinterpret_cast<xcb_map_notify_event_t*>(e);
            auto* g = xcb_get_geometry_reply(watch, xcb_get_geometry(watch, m->window), nullptr);
            if (m->override_redirect && g && g->width == 640) toast = m->window;
            std::free(g);
        } else if (type == XCB_PROPERTY_NOTIFY) {
            auto* p = reinterpret_cast<xcb_property_notify_event_t*>(e);
            if (p->window == toast && p->atom == opacity) {
                changes.push_back(p->time);
                auto* r = xcb_get_property_reply(watch, xcb_get_property(watch, 0, toast, opacity, XCB_ATOM_CARDINAL, 0, 1),
                                                 nullptr);
                // Whole once the property says so, or is gone (no property: opaque).
                opaque = !r || xcb_get_property_value_length(r) != 4 ||
                         *static_cast<const uint32_t*>(xcb_get_property_value(r)) == 0xffffffffu;
                std::free(r);
            }
        }
        std::free(e);
    }
    xcb_disconnect(watch);
    ASSERT_NE(toast, XCB_NONE) << "no toast showed\n" << log();
    ASSERT_TRUE(opaque) << "the toast never became opaque\n" << log();
    // Bursts: changes less than 8 ms apart. A 0.14 s fade at 60 frames a second takes eight.
    int bursts = changes.empty() ? 0 : 1;
    for (size_t i = 1; i < changes.size(); ++i) bursts += changes[i] - changes[i - 1] >= 8;
    std::ostringstream times;
    for (auto t : changes) times << t - changes.front() << " ";
    EXPECT_GE(bursts, 4) << "the opacity's changes reached the server at (ms after the first): " << times.str();
}

// Focus mode turned on again after the focused window moved while it was off: the dim is cut
// round the window where it is now, and where it was is dimmed like the rest.
TEST_P(X11CompositorChangeTests, FocusModeOnAgainAfterTheWindowMovedLeavesOnlyItsNewPlaceClear) {
    const DimCase& c = GetParam();
    ASSERT_TRUE(XSession::installed(c.compositor[0])) << c.compositor[0] << " is not installed (scripts/deps.sh installs it)";
    startCompositor();
    raw->greyDesktop();
    ClientWindows editor = session->openClient({"--class", "Editor", "--title", "Editor", "--size", "500x300", "--pos", "600,400"});
    ASSERT_TRUE(test::waitUntil([&] { return raw->activeWindow() == editor.windows[0]; }, 5s));
    startProgram();
    auto pixel = [&](double x, double y) -> std::optional<uint32_t> {
        Screen screen(*raw, Rect(std::floor(x), std::floor(y), 1, 1));
        if (!screen.ok()) return std::nullopt;
        return screen.at(std::floor(x), std::floor(y));
    };
    // The grey desktop at the dim's level (45 %); the editor's white untouched.
    auto dimmed = [&](double x, double y) {
        auto p = pixel(x, y);
        return p && std::abs(int(*p & 0xff) - 0x80 * 45 / 100) <= 3 && (*p & 0xff) == ((*p >> 8) & 0xff);
    };
    auto clear = [&](double x, double y) { return pixel(x, y) == 0xffffffu; };
    const Rect before = *raw->clientRect(editor.windows[0]);
    raw->pressChord('z', {test::kControlL, test::kAltL});
    ASSERT_TRUE(test::waitUntil([&] { return clear(before.midX(), before.midY()) && dimmed(2500, 100); }, 5s)) << log();
    raw->pressChord('z', {test::kControlL, test::kAltL});
    ASSERT_TRUE(test::waitUntil([&] { return pixel(2500, 100) == 0x808080u; }, 5s)) << "focus mode off\n" << log();
    editor.process->writeLine("move 0 40 60");
    ASSERT_TRUE(test::waitUntil([&] {
        auto now = raw->clientRect(editor.windows[0]);
        return now && now->maxX() < before.minX();
    }, 5s));
    const Rect after = *raw->clientRect(editor.windows[0]);
    raw->pressChord('z', {test::kControlL, test::kAltL});
    EXPECT_TRUE(test::waitUntil([&] { return clear(after.midX(), after.midY()) && dimmed(before.midX(), before.midY()); }, 5s))
        << "the editor's new place clear, its old one dimmed\n" << log();
    // Dimmed whole: the desktop beside both places too, at the dim's level.
    EXPECT_TRUE(dimmed(2500, 100) && dimmed(1500, 900));
}

TEST_P(X11CompositorChangeTests, NoPanelEverShowsBlackWhileACompositorEndsAndStarts) { noPanelEverShowsBlack(); }
TEST_P(X11CompositorChangeTests, AToastsFadeInReachesTheServerFrameByFrame) { toastFadesInFrameByFrame(); }

// The same under a window manager whose own compositing manager is switched off and on.
class X11OwnCompositorTests : public X11CompositorChangeTests {};

TEST_P(X11OwnCompositorTests, NoPanelEverShowsBlackWhileItsCompositorIsSwitchedOffAndOn) { noPanelEverShowsBlack(); }
TEST_P(X11OwnCompositorTests, AToastsFadeInReachesTheServerFrameByFrame) { toastFadesInFrameByFrame(); }

INSTANTIATE_TEST_SUITE_P(WindowManagers, X11OwnCompositorTests,
                         // Its first frame after it starts is drawn over a black screen.
                         ::testing::Values(DimCase{"Xfwm4", {"xfwm4"}, true}),
                         [](const ::testing::TestParamInfo<DimCase>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Compositors, X11CompositorChangeTests,
                         ::testing::Values(DimCase{"Xcompmgr", {"xcompmgr"}},
                                           DimCase{"Picom", {"picom", "--config", "/dev/null", "--backend", "xrender"}, true}),
                         [](const ::testing::TestParamInfo<DimCase>& info) { return std::string(info.param.name); });

// ---- Panels that take the keys while the window manager is busy ----------------------------

// The arrange panel opened by its hot key while the window manager has not yet mapped its
// window, let alone focused it: the digit typed to choose is the panel's, never the editor's.
TEST_F(X11PointerToolsTests, TheDigitTypedIntoTheArrangePanelIsItsOwnBeforeTheWindowManagerFocusesIt) {
    ClientWindows editor = session->openClient({"--class", "Editor", "--title", "Editor", "--size", "500x300", "--pos", "600,400"});
    ASSERT_TRUE(test::waitUntil([&] { return raw->activeWindow() == editor.windows[0]; }, 5s));
    // Busy from before the program starts, when nothing else asks anything of it.
    test::StoppedWindowManager busy(*session);
    ASSERT_TRUE(busy.stopped());
    startProgram();
    test::GrabWatch watch(session->display(), editor.windows[0]);
    raw->pressChord('g', {test::kControlL, test::kAltL});
    // The hot key's grab ended with its key; the panel, once shown, holds the keyboard.
    ASSERT_TRUE(test::waitUntil([&] { return logged("arrange: ") && watch.taken() > watch.givenBack(); }, 5s))
        << "the panel does not hold the keyboard: taken " << watch.taken() << ", given back " << watch.givenBack() << "\n"
        << log();
    raw->pressChord('1', {});
    busy.resume();
    EXPECT_TRUE(test::waitUntil([&] { return logged("Arrange on Editor"); }, 5s)) << "the panel took the digit\n" << log();
    EXPECT_EQ(watch.presses(raw->keycode('1')), 0) << "the digit reached the editor";
}

// The ring held open while the compositor goes is made anew, as a window the window manager
// (stopped) has not mapped: it has the keys all the same, and Escape closes it without a move.
TEST_F(X11PointerToolsTests, TheRingMadeAnewWhileHeldTakesEscapeBeforeTheWindowManagerFocusesIt) {
    ASSERT_TRUE(XSession::installed("xcompmgr")) << "xcompmgr is not installed (scripts/deps.sh installs it)";
    compositor = std::make_unique<test::ChildProcess>(std::vector<std::string>{"xcompmgr"}, session->environment());
    ASSERT_TRUE(test::waitUntil([&] { return compositorOwns(*raw); }, 10s)) << "xcompmgr did not start";
    ClientWindows editor = session->openClient({"--class", "Editor", "--title", "Editor", "--size", "500x300", "--pos", "600,400"});
    const uint32_t window = editor.windows[0];
    ASSERT_TRUE(test::waitUntil([&] { return raw->activeWindow() == window; }, 5s));
    startProgram();
    test::GrabWatch watch(session->display(), window);
    hands->pointTo(900, 500);
    hands->key(kAltR, true);
    ASSERT_TRUE(test::waitUntil([&] { return raw->activeWindow() && *raw->activeWindow() != window; }, 3s))
        << "the ring opened\n" << log();
    const xcb_window_t ring = *raw->activeWindow();

    test::StoppedWindowManager busy(*session);
    ASSERT_TRUE(busy.stopped());
    ::kill(compositor->pid(), SIGKILL);
    compositor->wait(5s);
    compositor.reset();
    ASSERT_TRUE(test::waitUntil([&] { return !compositorOwns(*raw); }, 10s));
    // The ring's window with an alpha channel is gone: a new one waits for the window manager.
    ASSERT_TRUE(test::waitUntil([&] {
        auto* a = xcb_get_window_attributes_reply(raw->c(), xcb_get_window_attributes(raw->c(), ring), nullptr);
        std::free(a);
        return a == nullptr;
    }, 5s)) << log();
    // The focus falls back to the window in front, where a window manager leaves it.
    xcb_set_input_focus(raw->c(), XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
    raw->sync();
    hands->key(0xff1b, true);  // Escape
    hands->key(0xff1b, false);
    hands->key(kAltR, false);
    // Where the keys went is settled: the window manager may go on (what the program asks of
    // it meanwhile waits for it).
    busy.resume();
    // A tap of the key after: once it is told, so is whatever the release before did.
    hands->key(kAltR, true);
    hands->key(kAltR, false);
    auto count = [&](const std::string& line) {
        const std::string text = log();
        size_t n = 0;
        for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
        return n;
    };
    ASSERT_TRUE(test::waitUntil([&] { return count("radial: right Alt down") == 2 && count("radial: right Alt up") >= 1; }, 5s))
        << log();
    // Closed by Escape, the ring was no longer open when its key came up.
    EXPECT_EQ(count("radial: right Alt up (open=1"), 0u) << log();
    EXPECT_EQ(watch.presses(raw->keycode(0xff1b)), 0) << "Escape reached the editor";
}

// ---- The grid button where there is no tray ------------------------------------------------

// The button stands at the top right of the first monitor, where a window's close button
// would lie: it reserves its strip, so a maximised window and the zones start below it.
TEST_F(X11PointerToolsTests, TheGridButtonReservesItsStripSoWindowsAndZonesKeepOutOfIt) {
    ClientWindows editor = session->openClient({"--class", "Editor", "--title", "Editor", "--size", "500x300", "--pos", "600,400"});
    startProgram();
    std::optional<Rect> button;
    ASSERT_TRUE(test::waitUntil([&] {
        for (const auto& w : programWindows(*raw, 20))
            if (w.rect.width() == 28 && w.rect.height() == 28) button = w.rect;
        return button.has_value();
    }, 5s)) << log();
    EXPECT_NEAR(button->maxX(), 1920 - 4, 1);
    // The window manager heeds the strip: its work area starts below the button.
    EXPECT_TRUE(test::waitUntil([&] {
        auto area = raw->cardinals(raw->root(), "_NET_WORKAREA");
        return area.size() >= 4 && area[1] >= button->maxY();
    }, 5s)) << "the work area does not keep out of the button";
    // Maximised, the window's frame (its close button) stays clear of it.
    xcb_client_message_event_t m{};
    m.response_type = XCB_CLIENT_MESSAGE;
    m.format = 32;
    m.window = editor.windows[0];
    m.type = raw->atom("_NET_WM_STATE");
    m.data.data32[0] = 1;
    m.data.data32[1] = raw->atom("_NET_WM_STATE_MAXIMIZED_VERT");
    m.data.data32[2] = raw->atom("_NET_WM_STATE_MAXIMIZED_HORZ");
    xcb_send_event(raw->c(), 0, raw->root(), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&m));
    raw->sync();
    EXPECT_TRUE(test::waitUntil([&] {
        auto outer = raw->outerRect(editor.windows[0]);
        return outer && outer->width() > 1800 && outer->minY() >= button->maxY();
    }, 5s)) << ::testing::PrintToString(*raw->outerRect(editor.windows[0]));
    // And so do the zones: the first monitor's top zone starts below it.
    EXPECT_GE(zoneOnDisplay(1, 0).minY(), button->maxY());
}

// ---- The menu at the pointer ---------------------------------------------------------------

// Opened by its hot key while the keys are still down, the menu takes the keyboard and is
// drawn (the key's action returns at once, so nothing holds the main loop from painting it):
// Escape closes it. (The hot key's own grab, held until the key comes up, would refuse the
// menu's.)
TEST_F(X11PointerToolsTests, TheMenuAtThePointerOpenedByItsHotKeyIsDrawnAndClosesOnEscape) {
    ClientWindows editor = session->openClient({"--class", "Editor", "--title", "Editor", "--size", "500x300", "--pos", "600,400"});
    ASSERT_TRUE(test::waitUntil([&] { return raw->activeWindow() == editor.windows[0]; }, 5s));
    startProgram();
    Rect menu;
    auto shown = [&] {
        // The menu is a window of its own over everything, not managed by the window manager.
        size_t n = 0;
        auto* tree = xcb_query_tree_reply(raw->c(), xcb_query_tree(raw->c(), raw->root()), nullptr);
        if (!tree) return n;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
            auto* a = xcb_get_window_attributes_reply(raw->c(), xcb_get_window_attributes(raw->c(), children[i]), nullptr);
            auto* g = xcb_get_geometry_reply(raw->c(), xcb_get_geometry(raw->c(), children[i]), nullptr);
            if (a && g && a->override_redirect && a->map_state == XCB_MAP_STATE_VIEWABLE && g->width > 100) {
                ++n;
                menu = Rect(g->x, g->y, g->width, g->height);
            }
            std::free(a);
            std::free(g);
        }
        std::free(tree);
        return n;
    };
    const size_t before = shown();
    test::GrabWatch grabs(session->display(), editor.windows[0]);
    hands->pointTo(900, 500);
    hands->key(test::kControlL, true);
    hands->key(test::kAltL, true);
    hands->key(' ', true);
    ASSERT_TRUE(test::waitUntil([&] { return shown() > before; }, 5s)) << "no menu opened\n" << log();
    // Drawn: not the black of a window nothing has painted yet.
    auto blackShare = [&] {
        Screen screen(*raw, menu);
        if (!screen.ok()) return 1.0;
        int black = 0, all = 0;
        for (double y = menu.minY() + 1; y < menu.maxY() - 1; y += 4)
            for (double x = menu.minX() + 1; x < menu.maxX() - 1; x += 4, ++all)
                if (screen.at(x, y) == 0) ++black;
        return all ? double(black) / all : 1.0;
    };
    EXPECT_TRUE(test::waitUntil([&] { return blackShare() < 0.5; }, 5s))
        << "the menu stays unpainted: " << blackShare() * 100 << " % black\n" << log();
    // Mapped is not yet listening: the menu has the keys once the hot key's grab is given
    // back and the menu's own has taken the keyboard.
    ASSERT_TRUE(test::waitUntil([&] { return grabs.givenBack() >= 1 && grabs.taken() > grabs.givenBack(); }, 5s))
        << "the menu did not take the keyboard: taken " << grabs.taken() << ", given back " << grabs.givenBack();
    hands->key(' ', false);
    hands->key(test::kAltL, false);
    hands->key(test::kControlL, false);
    hands->key(0xff1b, true);  // Escape
    hands->key(0xff1b, false);
    EXPECT_TRUE(test::waitUntil([&] { return shown() == before; }, 5s)) << "the menu stays open";
}

// ---- The radial ring -----------------------------------------------------------------------

// The ring's first opening loads the fonts and may keep the loop from ticking while the
// pointer moves: the release still applies the zone the pointer points at. The focus comes
// back to the very window the ring moved, though another window of its program now lies above.
TEST_F(X11PointerToolsTests, TheRingAppliesOnReleaseWhileItsPanelIsActiveAndHandsTheFocusBack) {
    ClientWindows editor = session->openClient(
        {"--class", "Editor", "--title", "Editor", "--title", "Palette", "--size", "500x300", "--pos", "600,400"});
    const uint32_t window = editor.windows[0], palette = editor.windows[1];
    // The window manager focuses each new window as it comes: the editor was active once
    // already, and the palette's turn may come after. Read once all of that is over.
    raw->activate(window);
    ASSERT_TRUE(session->settleWindowManager());
    ASSERT_EQ(raw->activeWindow(), window);
    // The palette raised over the editor without the focus, as a pager raises a window.
    raw->raise(palette);
    ASSERT_TRUE(session->settleWindowManager());
    ASSERT_EQ(raw->topmost(), palette);
    ASSERT_EQ(raw->activeWindow(), window);
    startProgram();

    // Twice: the second gesture works as the first.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const Point centre{900, 500};
        hands->pointTo(centre.x, centre.y);
        hands->key(kAltR, true);
        ASSERT_TRUE(test::waitUntil([&] { return raw->activeWindow() != window; }, kPatience)) << "the ring's panel took the keys";
        // Right: zone of the first monitor whose direction is 0° on the default grid's ring.
        // The key comes up as soon as the pointer is there, whether or not the ring has
        // followed it yet.
        const Point to = round == 0 ? Point{centre.x + 120, centre.y} : Point{centre.x - 120, centre.y};
        hands->glideTo(centre, to);
        hands->key(kAltR, false);
        const std::string up = "radial: right Alt up (open=1, spoiled=0)";
        ASSERT_TRUE(test::waitUntil([&] {
            const std::string text = log();
            size_t n = 0;
            for (size_t at = text.find(up); at != std::string::npos; at = text.find(up, at + 1)) ++n;
            return n == size_t(round + 1);
        }, kPatience)) << log();
        EXPECT_TRUE(test::waitUntil([&] { return raw->activeWindow() == window; }, kPatience)) << "the focus comes back";
        // Each gesture moved the window: first into the right half, then out of it again.
        EXPECT_TRUE(test::waitUntil([&] { return round == 0 ? raw->outerRect(window)->minX() >= 950 : raw->outerRect(window)->minX() < 950; }, kPatience))
            << ::testing::PrintToString(*raw->outerRect(window)) << log();
    }
    const std::string text = log();
    EXPECT_EQ(text.find("spoiled=1"), std::string::npos) << text;
}

// ---- Drag to snap --------------------------------------------------------------------------

struct DragCase {
    const char* name;
    bool keyBeforePress;  // where the window manager still starts its move with the key held
    bool span;
    // A window that decorates itself, dragged by its own header bar: it asks the window
    // manager to move it, or moves itself.
    std::vector<std::string> decoration = {};
};

class X11DragSnapTests : public X11PointerToolsTests, public ::testing::WithParamInterface<DragCase> {};

TEST_P(X11DragSnapTests, ATitleBarDragWithTheKeyDropsTheWindowIntoTheLitZone) {
    const DragCase& c = GetParam();
    std::vector<std::string> arguments{"--class", "Editor", "--title", "Editor", "--size", "500x300", "--pos", "700,400"};
    arguments.insert(arguments.end(), c.decoration.begin(), c.decoration.end());
    ClientWindows editor = session->openClient(arguments);
    const uint32_t window = editor.windows[0];
    const bool own = !c.decoration.empty();
    // What the window shows: with its own decorations, the window less its shadows.
    auto shown = [&] {
        if (!own) return *raw->outerRect(window);
        const auto m = raw->cardinals(window, "_GTK_FRAME_EXTENTS");
        const Rect r = *raw->clientRect(window);
        return Rect(r.x() + m.at(0), r.y() + m.at(2), r.width() - m.at(0) - m.at(1), r.height() - m.at(2) - m.at(3));
    };
    ASSERT_TRUE(test::waitUntil([&] { return raw->activeWindow() == window; }, 5s));
    startProgramWithItsStrip();

    // Zones 1 and 2 of the first monitor lie side by side on the default grid.
    const Rect zone1 = zoneOnDisplay(1, 0), zone2 = zoneOnDisplay(2, 0);
    ASSERT_LT(zone1.maxX(), zone2.maxX());
    const Point grab = own ? Point{shown().midX(), shown().minY() + 15} : titleBarOf(window);
    hands->pointTo(grab.x, grab.y);
    if (c.keyBeforePress) hands->key(kShiftL, true);
    hands->button(true);
    const Point inZone2{zone2.midX(), zone2.midY()};
    hands->glideTo(grab, {grab.x + 60, grab.y + 40});
    ASSERT_TRUE(test::waitUntil([&] { return shown().minX() > 700 + 30; }, kPatience)) << "the window moves";
    if (!c.keyBeforePress) hands->key(kShiftL, true);
    hands->glideTo({grab.x + 60, grab.y + 40}, inZone2);
    // The zones show over the first monitor once the program has seen the window move with
    // the key held. It tells a move from the window's place at the press, read as it comes to
    // the press, and from drag events a few of them apart: one that comes late to them (a slow
    // build on a busy machine) may see the window at rest already. The hand goes on moving a
    // little to and fro in the zone until the program has seen it, as a hand never rests quite
    // still.
    // Where the program shows its zones: the bounds of its panel's shape over the first
    // monitor, in root coordinates; none while no zone is lit.
    auto litArea = [&]() -> std::optional<Rect> {
        for (const auto& w : programWindows(*raw)) {
            if (w.rect.width() < zone2.width() || !w.rect.contains(inZone2)) continue;
            auto* e = xcb_shape_query_extents_reply(raw->c(), xcb_shape_query_extents(raw->c(), w.window), nullptr);
            std::optional<Rect> area;
            if (e)
                area = Rect(w.rect.x() + e->bounding_shape_extents_x, w.rect.y() + e->bounding_shape_extents_y,
                            e->bounding_shape_extents_width, e->bounding_shape_extents_height);
            std::free(e);
            return area;
        }
        return std::nullopt;
    };
    // The zones fill the monitor's visible frame as the test reads it, below the strip the
    // program's own grid button reserves: zones drawn over the strip tell of a program that
    // has not yet taken the strip in (it waits for a change of the monitors to settle), and a
    // drop then would miss the zone as the test expects it.
    const double top = std::min(zone1.minY(), zone2.minY()), bottom = std::max(zone1.maxY(), zone2.maxY());
    auto litInPlace = [&] {
        auto area = litArea();
        return area && area->minY() == top && area->maxY() == bottom;
    };
    int nudges = 0;
    ASSERT_TRUE(test::waitUntil([&] {
        if (auto area = litArea()) {
            if (area->minY() == top && area->maxY() == bottom) return true;
            // Lit before the program took the strip in: the key again shows the zones anew.
            // It goes down again only once the program has seen it come up, so that no key
            // of these waits in its queue when the zones show in place.
            hands->key(kShiftL, false);
            if (test::waitUntil([&] { return !litArea(); }, kPatience)) hands->key(kShiftL, true);
            return false;
        }
        hands->pointTo(inZone2.x + 8 * (++nudges % 2), inZone2.y);
        return false;
    }, kPatience)) << "no zone lit in place; the program's windows: " << ::testing::PrintToString(programWindows(*raw, 0))
                   << "\n" << log();
    Rect expected = zone2;
    if (c.span) {
        // The span reaches from the zone where the span key joined the drag key. Both go down
        // again while the pointer rests in zone 2, the span key first: once the zones show
        // again, the program has read the two together there.
        hands->key(kShiftL, false);
        ASSERT_TRUE(test::waitUntil([&] { return !litArea(); }, kPatience)) << "the zones stay without the key";
        hands->key(kSuperL, true);
        hands->key(kShiftL, true);
        ASSERT_TRUE(test::waitUntil(litInPlace, kPatience)) << "no zone lit again\n" << log();
        const Point inZone1{zone1.midX(), zone1.midY()};
        hands->glideTo(inZone2, inZone1);
        expected = Rect(zone1.minX(), std::min(zone1.minY(), zone2.minY()), zone2.maxX() - zone1.minX(),
                        std::max(zone1.maxY(), zone2.maxY()) - std::min(zone1.minY(), zone2.minY()));
    }
    hands->button(false);
    if (c.span) hands->key(kSuperL, false);
    hands->key(kShiftL, false);
    // The drop animates the window there: once the move is over, it fills the zone exactly.
    ASSERT_TRUE(test::waitUntil([&] { return logged("Snap on Editor"); }, kPatience)) << log();
    EXPECT_EQ(shown(), expected) << log();
}

INSTANTIATE_TEST_SUITE_P(Keys, X11DragSnapTests,
                         ::testing::Values(DragCase{"KeyPressedDuringTheDrag", false, false},
                                           DragCase{"SpanKeySpans", false, true},
                                           DragCase{"HeaderBarAskingTheWindowManager", false, false, {"--csd", "20,20,10,30"}},
                                           DragCase{"HeaderBarOfAWindowMovingItself", false, false,
                                                    {"--csd", "20,20,10,30", "--moves-itself"}}),
                         [](const ::testing::TestParamInfo<DragCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace qb
