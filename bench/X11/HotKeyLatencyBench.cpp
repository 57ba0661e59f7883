// From a hot key to the first change of the target window's frame, on the X tests' own
// session (two Xephyr heads, openbox): the program (started as a user starts it, animation
// off) against the window manager's own binding (openbox MoveResizeTo on ⌘F11 / ⌘F12), in the
// same run, with 1 and with 50 windows. The key goes in through XTest and is held until the
// target's ConfigureNotify (of its frame or of the client) arrives: the figure is the time
// until then. Reported:
// the medians of both and their ratio, and the longest stretch the program's main loop ran
// without waiting meanwhile (from its log). With 50 windows, the program is then left idle
// for a while and the same is reported for that time.
// A second target runs the program as a user sees it (its windows on the session, animation
// and toasts on) and times the whole animated move, from the key to the last change of the
// target's frame, against the animation's own duration plus one frame; and the key to the
// toast's window showing, with whether the program had reported this key's move by then.
// A third runs the program as a user sees it with 50 windows and times its panels opening:
// the ring after its hold, focus mode's dim and the arrange panel, from the key to the
// panel's window mapped, with the longest main-loop stretch while they open and close; and
// its memory (resident set) after every panel opened once and after many rounds, beside
// the same program's on the simulated desktop. A fourth does an hour of that use in a few
// minutes and reports the memory after it, and how it grew round over round. A fifth times
// each panel from its key to its pixels on the screen under a compositing manager (xfwm4's
// own, picom beside openbox, and openbox alone), against a plain window mapped in the same run.
// A sixth picks "Settings…" from the program's menu and times the settings window until it is
// mapped and until its first frame is on the screen.
#include "Platform/X11/RawX.h"
#include "Platform/X11/XSession.h"

#include <xcb/xtest.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <poll.h>
#include <sstream>
#include <set>
#include <thread>
#include <unistd.h>

namespace qb {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The stretches of the program's main loop without a wait, as its log tells them (only those
// over its threshold are told): the longest (0 when none) and how many.
std::pair<double, int> longStretches(const std::string& log) {
    std::istringstream lines(log);
    const std::string marker = "the main loop ran ";
    double longest = 0;
    int count = 0;
    for (std::string line; std::getline(lines, line);) {
        auto at = line.find(marker);
        if (at == std::string::npos) continue;
        longest = std::max(longest, std::atof(line.c_str() + at + marker.size()));
        ++count;
    }
    return {longest, count};
}

// How the program runs: on the offscreen platform with animation and toasts off (the floor's
// terms: the window manager neither animates nor tells), or as a user has it, its windows on
// the session, animating its moves and showing toasts.
enum class Program { bare, asAUser };

// The desktop a session runs: its window manager, and a compositing manager started beside it
// (its command line; none: only what the window manager does itself).
struct Desktop {
    test::XSession::WindowManager windowManager = test::XSession::WindowManager::openbox;
    std::vector<std::string> compositor;
};

// A session with the target window in front, `windows` windows in all, and the program running.
struct Setup {
    std::unique_ptr<test::XSession> session;
    std::unique_ptr<test::RawX> raw;
    test::ClientWindows target, others;
    std::unique_ptr<test::ChildProcess> compositor, program;
    std::filesystem::path home;
    xcb_window_t frame = 0;
    std::string failure;
    std::optional<double> warmUp;  // seconds from the first key to its move

    // `applicationsFolder`: the user's data folder has an "applications" folder (a new
    // account's has none).
    explicit Setup(int windows, Program how = Program::bare, bool applicationsFolder = false, const Desktop& desktop = {}) {
        if (!test::XSession::available(desktop.windowManager) ||
            (!desktop.compositor.empty() && !test::XSession::installed(desktop.compositor[0]))) {
            failure = "no X server programs, window manager or compositor on this machine";
            return;
        }
        session = std::make_unique<test::XSession>(desktop.windowManager);
        if (!session->ok()) {
            failure = session->failure();
            return;
        }
        raw = std::make_unique<test::RawX>(session->display());
        if (!desktop.compositor.empty()) {
            compositor = std::make_unique<test::ChildProcess>(desktop.compositor, session->environment());
            const xcb_atom_t selection = raw->atom("_NET_WM_CM_S0");
            if (!test::waitUntil(
                    [&] {
                        auto* r = xcb_get_selection_owner_reply(raw->c(), xcb_get_selection_owner(raw->c(), selection), nullptr);
                        const bool owned = r && r->owner != XCB_NONE;
                        std::free(r);
                        return owned;
                    },
                    10s)) {
                failure = desktop.compositor[0] + " did not start";
                return;
            }
        }
        if (windows > 1) {
            std::vector<std::string> arguments{"--class", "Other"};
            for (int i = 1; i < windows; ++i) {
                arguments.push_back("--title");
                arguments.push_back("Other " + std::to_string(i));
            }
            others = session->openClient(arguments);
        }
        target = session->openClient({"--class", "Target", "--title", "Target", "--size", "600x400"});
        raw->activate(target.windows.at(0));
        test::waitUntil([&] { return raw->activeWindow() == target.windows[0]; }, 5s);
        home = std::filesystem::temp_directory_path() / ("qb-x11-bench-" + std::to_string(::getpid()));
        std::filesystem::remove_all(home);
        std::filesystem::create_directories(home / "data");
        if (applicationsFolder) std::filesystem::create_directories(home / "data" / "applications");
        auto errors = home / "stderr.txt";
        // QB_BENCH_WRAP runs the program under another (strace, perf record …), to see where
        // its time goes.
        std::vector<std::string> argv;
        if (const char* wrap = std::getenv("QB_BENCH_WRAP")) {
            std::istringstream words(wrap);
            for (std::string w; words >> w;) argv.push_back(w);
        }
        const bool user = how == Program::asAUser;
        // --verbose: the main loop's long stretches are logged at debug level.
        for (const char* a : {QB_APP_BINARY, "--x11", "--verbose", "-didOnboardUseCase", "<true/>", "-animateMoves",
                              user ? "<true/>" : "<false/>", "-showToasts", user ? "<true/>" : "<false/>"})
            argv.push_back(a);
        std::vector<std::string> environment{"DISPLAY=" + session->display(), "HOME=" + home.string(),
                                             "XDG_DATA_HOME=" + (home / "data").string()};
        if (!user) environment.push_back("QT_QPA_PLATFORM=offscreen");
        program = std::make_unique<test::ChildProcess>(argv, environment, errors.string());
        if (!test::waitUntil([&] { return readFile(errors).find("monitors start") != std::string::npos; }, 20s)) {
            failure = "the program did not start: " + readFile(errors);
            return;
        }
        // The frame and the client both report a change; the first to come counts.
        xcb_connection_t* c = raw->c();
        auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, target.windows[0]), nullptr);
        frame = tree ? tree->parent : 0;
        std::free(tree);
        uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(c, target.windows[0], XCB_CW_EVENT_MASK, &mask);
        if (frame && frame != raw->root()) xcb_change_window_attributes(c, frame, XCB_CW_EVENT_MASK, &mask);
        seedGeometry();
        // The windows the program maps on the root (its toast), and the program's move
        // requests to the window manager (sent to the root for those who follow its children).
        uint32_t rootMask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(c, raw->root(), XCB_CW_EVENT_MASK, &rootMask);
        moveResizeWindow = raw->atom("_NET_MOVERESIZE_WINDOW");
        raw->sync();
        // A first key, not timed: the program may still be settling in after its start (its
        // first look at every window), so it has longer. It is not pressed again: a user's
        // first key after the start that goes unanswered is a fault to show.
        warmUp = timeChord('3', {test::kControlL, test::kAltL}, 5s);
        if (!warmUp) failure = "the program did not answer the first key after its start";
    }
    ~Setup() {
        if (program) program->stop();
        program.reset();
        compositor.reset();
        raw.reset();
        session.reset();
        std::error_code error;
        std::filesystem::remove_all(home, error);
    }

    // The program's main loop left alone for a while: the longest stretch it ran without
    // waiting, as its log tells (only those over its threshold are told; none: 0), and how
    // many such stretches there were. Long enough for its periodic snapshot to come round.
    std::pair<double, int> idleStretches(std::chrono::seconds idle) {
        const size_t from = log().size();
        std::this_thread::sleep_for(idle);
        return longStretches(log().substr(from));
    }

    std::string log() { return readFile(home / "stderr.txt"); }

    // Takes the events that have come so far (only the target's geometry is kept of them).
    void drain() {
        while (auto* e = xcb_poll_for_event(raw->c())) {
            newGeometry(e);
            std::free(e);
        }
    }

    // The target's geometry as each of its windows last reported it: the frame and the client
    // each as the server tells it, and the client as the window manager tells it (a synthetic
    // ConfigureNotify in root coordinates). Kept apart, so that one never reads as a change of
    // another; a restacking or a repeat of the same geometry is no change.
    std::map<std::pair<xcb_window_t, bool>, std::array<int, 4>> geometry;
    // When the program's first move request for the target since the last key was seen: the
    // part of its time before the window manager had the request.
    xcb_atom_t moveResizeWindow = XCB_ATOM_NONE;
    std::optional<Clock::time_point> requestSeen;
    std::optional<double> lastRequestAfter;  // seconds from the last timed key to it

    void seedGeometry() {
        xcb_connection_t* c = raw->c();
        const xcb_window_t client = target.windows.at(0);
        for (xcb_window_t w : {client, frame}) {
            if (!w || w == raw->root()) continue;
            if (auto* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr)) {
                geometry[{w, false}] = {g->x, g->y, g->width, g->height};
                if (w == client) {
                    auto* t = xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, w, raw->root(), 0, 0), nullptr);
                    if (t) geometry[{w, true}] = {t->dst_x, t->dst_y, g->width, g->height};
                    std::free(t);
                }
                std::free(g);
            }
        }
    }

    // Whether the event gives the target a geometry it did not have (remembered). Both the
    // program's moves and the window manager's own are detected by this one test.
    bool newGeometry(xcb_generic_event_t* e) {
        if ((e->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
            auto* m = reinterpret_cast<xcb_client_message_event_t*>(e);
            if (m->window == target.windows.at(0) && m->type == moveResizeWindow && !requestSeen)
                requestSeen = Clock::now();
            return false;
        }
        if ((e->response_type & 0x7f) != XCB_CONFIGURE_NOTIFY) return false;
        auto* ce = reinterpret_cast<xcb_configure_notify_event_t*>(e);
        if (ce->window != target.windows.at(0) && ce->window != frame) return false;
        const std::array<int, 4> g{ce->x, ce->y, ce->width, ce->height};
        auto& known = geometry[{ce->window, (e->response_type & 0x80) != 0}];
        if (known == g) return false;
        known = g;
        return true;
    }

    // The seconds from `start` to the first event that gives the target a new geometry; none
    // by `deadline`.
    std::optional<double> firstChange(Clock::time_point start, Clock::time_point deadline) {
        xcb_connection_t* c = raw->c();
        std::optional<double> seconds;
        requestSeen.reset();
        while (!seconds && Clock::now() < deadline) {
            while (auto* e = xcb_poll_for_event(c)) {
                const bool changed = newGeometry(e);
                std::free(e);
                if (changed && !seconds) seconds = std::chrono::duration<double>(Clock::now() - start).count();
            }
            if (seconds) break;
            pollfd p{xcb_get_file_descriptor(c), POLLIN, 0};
            ::poll(&p, 1, 1);
        }
        lastRequestAfter.reset();
        if (requestSeen) lastRequestAfter = std::chrono::duration<double>(*requestSeen - start).count();
        return seconds;
    }

    // Takes what the server still tells of the last move, until it has been quiet a while.
    void settle(std::chrono::milliseconds quiet = 5ms) {
        xcb_connection_t* c = raw->c();
        auto quietFrom = Clock::now();
        while (Clock::now() - quietFrom < quiet) {
            bool any = false;
            while (auto* e = xcb_poll_for_event(c)) {
                newGeometry(e);
                std::free(e);
                any = true;
            }
            if (any) quietFrom = Clock::now();
            pollfd p{xcb_get_file_descriptor(c), POLLIN, 0};
            ::poll(&p, 1, 1);
        }
    }

    void fakeKey(uint8_t type, xcb_keycode_t k) {
        xcb_test_fake_input(raw->c(), type, k, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    }

    // What goes up again right after the key's press: nothing (held as a hand holds a chord),
    // or the key and the modifiers.
    enum class Lift { nothing, all };

    // Holds the modifiers, drains what came before, then presses the key and lets go of what
    // is asked: the time the key went out.
    Clock::time_point typeChord(const std::vector<xcb_keycode_t>& mods, xcb_keycode_t key, Lift lift) {
        for (auto m : mods) fakeKey(XCB_KEY_PRESS, m);
        raw->sync();
        drain();
        const auto start = Clock::now();
        fakeKey(XCB_KEY_PRESS, key);
        if (lift == Lift::all) {
            fakeKey(XCB_KEY_RELEASE, key);
            for (auto it = mods.rbegin(); it != mods.rend(); ++it) fakeKey(XCB_KEY_RELEASE, *it);
        }
        xcb_flush(raw->c());
        return start;
    }

    // Holds the modifiers, then presses the key, and answers the seconds from the key's press
    // to the first ConfigureNotify that gives the target (its frame or the client) a new
    // geometry (none after a second); the key goes up after.
    // Held as a hand holds it: a key let go of in the same instant ends the key's grab before
    // the program has read the press, and the window manager then handles the focus coming
    // back from the grab ahead of the move; no hand types that fast.
    std::optional<double> timeChord(uint32_t keysym, const std::vector<uint32_t>& modifiers,
                                    std::chrono::milliseconds timeout = 1s) {
        std::vector<xcb_keycode_t> mods;
        for (uint32_t m : modifiers) mods.push_back(raw->keycode(m));
        const xcb_keycode_t key = raw->keycode(keysym);
        const auto start = typeChord(mods, key, Lift::nothing);
        const auto seconds = firstChange(start, start + timeout);
        fakeKey(XCB_KEY_RELEASE, key);
        for (auto it = mods.rbegin(); it != mods.rend(); ++it) fakeKey(XCB_KEY_RELEASE, *it);
        raw->sync();
        // Let the move finish before the next key: the program reads the frame back and records
        // the arrangement after it, which a key pressed meanwhile would wait for.
        std::this_thread::sleep_for(150ms);
        drain();
        return seconds;
    }

    // A key held: the chord's modifiers stay down and the keys follow one another at the
    // key-repeat rate (every `interval`, later when the last move is still being told), each
    // timed from its press to the first ConfigureNotify that gives the target (its frame or
    // the client) a new geometry (none after a second ends the burst); the keys take turns,
    // from the one at `first`, so that each changes the frame. The seconds of each, in order;
    // with `requests`, the seconds from each to the program's move request as well.
    std::vector<double> timeHeld(const std::vector<uint32_t>& keysyms, const std::vector<uint32_t>& modifiers,
                                 int presses, std::chrono::milliseconds interval,
                                 std::vector<double>* requests = nullptr, size_t first = 0) {
        xcb_connection_t* c = raw->c();
        std::vector<xcb_keycode_t> mods;
        for (uint32_t m : modifiers) mods.push_back(raw->keycode(m));
        for (auto m : mods) fakeKey(XCB_KEY_PRESS, m);
        raw->sync();
        settle();
        std::vector<double> out;
        for (int i = 0; i < presses; ++i) {
            const xcb_keycode_t key = raw->keycode(keysyms[(first + size_t(i)) % keysyms.size()]);
            const auto start = Clock::now();
            fakeKey(XCB_KEY_PRESS, key);
            xcb_flush(c);
            const auto seconds = firstChange(start, start + 1s);
            fakeKey(XCB_KEY_RELEASE, key);
            xcb_flush(c);
            if (!seconds) break;
            out.push_back(*seconds);
            if (requests && lastRequestAfter) requests->push_back(*lastRequestAfter);
            std::this_thread::sleep_until(start + interval);
            settle();
        }
        for (auto it = mods.rbegin(); it != mods.rend(); ++it) fakeKey(XCB_KEY_RELEASE, *it);
        raw->sync();
        std::this_thread::sleep_for(150ms);
        drain();
        return out;
    }

    // After a key: until the target's frame has stayed put for `quiet`, the seconds from the
    // key to the last ConfigureNotify of the target (none when nothing changed), and from the
    // key to the first window of the program that was mapped (its toast). `pressed` is the
    // chord's key, held with ⌃⌥; the modifiers are let go once the key is in.
    struct Watched {
        std::optional<double> lastChange, toastShown;
        std::string reportedAtToast;  // the move the program had logged last when the toast showed
    };
    Watched watchMove(uint32_t pressed, std::chrono::milliseconds quiet, std::chrono::milliseconds longest) {
        xcb_connection_t* c = raw->c();
        const auto start =
            typeChord({raw->keycode(test::kControlL), raw->keycode(test::kAltL)}, raw->keycode(pressed), Lift::all);
        Watched w;
        auto seconds = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };
        auto lastEvent = start;
        while (Clock::now() - start < longest) {
            if (w.toastShown && (w.lastChange ? Clock::now() - lastEvent > quiet : Clock::now() - start > longest / 2))
                break;
            while (auto* e = xcb_poll_for_event(c)) {
                const uint8_t type = e->response_type & 0x7f;
                if (type == XCB_CONFIGURE_NOTIFY) {
                    auto* ce = reinterpret_cast<xcb_configure_notify_event_t*>(e);
                    if (ce->window == target.windows[0] || ce->window == frame) {
                        w.lastChange = seconds();
                        lastEvent = Clock::now();
                    }
                } else if (type == XCB_MAP_NOTIFY && !w.toastShown) {
                    // The root's children: only the program maps windows of its own meanwhile.
                    auto* me = reinterpret_cast<xcb_map_notify_event_t*>(e);
                    if (me->override_redirect) {
                        w.toastShown = seconds();
                        // The move the program logged last (it logs each before it reports it).
                        const std::string text = log();
                        size_t newest = 0;
                        for (const char* zone : {"Zone 1", "Zone 2"}) {
                            auto at = text.rfind(std::string(zone) + " on Target → ");
                            if (at != std::string::npos && at >= newest) {
                                newest = at;
                                w.reportedAtToast = zone;
                            }
                        }
                    }
                }
                std::free(e);
            }
            pollfd p{xcb_get_file_descriptor(c), POLLIN, 0};
            ::poll(&p, 1, 1);
        }
        drain();
        return w;
    }
};

void BM_HotKeyToFirstFrameChange(benchmark::State& state) {
    Setup setup(int(state.range(0)));
    if (!setup.failure.empty()) {
        state.SkipWithError(setup.failure.c_str());
        return;
    }
    constexpr uint32_t kF11 = 0xffc8, kF12 = 0xffc9;
    std::vector<double> program, windowManager;
    int step = 0;
    const size_t logFrom = setup.log().size();
    for (auto _ : state) {
        // The left and the right half in turn, so that every key changes the frame: zones 1
        // and 2 for the program, the same two places for the window manager's bindings.
        auto ours = setup.timeChord(step++ % 2 ? '2' : '1', {test::kControlL, test::kAltL});
        auto theirs = setup.timeChord(step++ % 2 ? kF12 : kF11, {test::kSuperL});
        if (!ours || !theirs) {
            const std::string log = readFile(setup.home / "stderr.txt");
            const std::string why = std::string(!ours ? "the program did not move the window" : "openbox did not move the window") +
                                    "; its log ends: " + log.substr(log.size() > 1500 ? log.size() - 1500 : 0);
            state.SkipWithError(why.c_str());
            return;
        }
        program.push_back(*ours);
        windowManager.push_back(*theirs);
        state.SetIterationTime(*ours);
    }
    double p = median(program), w = median(windowManager);
    state.counters["program_ms"] = p * 1000;
    state.counters["wm_ms"] = w * 1000;
    state.counters["ratio"] = w > 0 ? p / w : 0;
    state.counters["windows"] = double(state.range(0));
    state.counters["first_key_ms"] = setup.warmUp.value_or(0) * 1000;
    // While the keys came in and the moves were carried out and read back.
    auto [moveLongest, moveCount] = longStretches(setup.log().substr(logFrom));
    state.counters["keys_longest_stretch_ms"] = moveLongest;
    state.counters["keys_long_stretches"] = moveCount;
    if (state.range(0) >= 50) {
        // Idle with many windows, the periodic snapshot included: every stretch of the main
        // loop over its logging threshold delays a key as long.
        auto [longest, count] = setup.idleStretches(std::chrono::seconds(17));
        state.counters["idle_longest_ms"] = longest;
        state.counters["idle_long_stretches"] = count;
    }
}

BENCHMARK(BM_HotKeyToFirstFrameChange)->Arg(1)->Arg(50)->Iterations(40)->UseManualTime()->Unit(benchmark::kMillisecond);

// The value at or under which the share `q` of them lie (the nearest rank).
double percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t rank = size_t(std::ceil(q * double(v.size())));
    return v[std::max<size_t>(rank, 1) - 1];
}

// A hot key tapped as a hand taps it (a key, let go, a pause) and held (the keys following at
// the key-repeat rate), with 30 and 200 windows, with and without an "applications" folder in
// the user's data folder: the program against the window manager's own binding in the same
// run, from each key to the target's first frame change. Both go in the same way (XTest, the
// modifiers down first), move the same window in front among the same others, and are timed
// by the same watcher (the first ConfigureNotify of the frame or the client that gives it a
// new geometry). They take turns, a tap of one and then of the other (held: a short burst of
// one, then of the other), so that whatever else the machine does weighs on both alike; the
// figures are the medians and the 90th percentiles of each and their ratios. Arguments:
// windows, the folder (0/1), held (0/1); each iteration is one turn of each.
void BM_HotKeyTappedAndHeld(benchmark::State& state) {
    Setup setup(int(state.range(0)), Program::bare, state.range(1) != 0);
    if (!setup.failure.empty()) {
        state.SkipWithError(setup.failure.c_str());
        return;
    }
    constexpr uint32_t kF11 = 0xffc8, kF12 = 0xffc9;
    // Even, so that each side's bursts go to either half as often.
    constexpr int kBurst = 6;
    const bool held = state.range(2) != 0;
    const std::vector<uint32_t> ourMods{test::kControlL, test::kAltL}, theirMods{test::kSuperL};
    // Zones 1 and 2, and the window manager's two places: the same left and right halves.
    const std::vector<uint32_t> ourKeys{'1', '2'}, theirKeys{kF11, kF12};
    std::vector<double> program, windowManager, requested;
    // Every key so far, of either side: each goes to the half the one before did not, so that
    // every key changes the frame and both sides move the window either way as often.
    size_t keys = 0;
    int turn = 0;
    const size_t logFrom = setup.log().size();
    for (auto _ : state) {
        std::vector<double> ours, theirs;
        // Which side goes first alternates (A B, B A, …), so that neither always follows
        // the other's move.
        const bool oursFirst = turn++ % 2 == 0;
        auto mine = [&] {
            if (held) {
                ours = setup.timeHeld(ourKeys, ourMods, kBurst, 33ms, &requested, keys);
            } else if (auto one = setup.timeChord(ourKeys[keys % 2], ourMods)) {
                ours = {*one};
                if (setup.lastRequestAfter) requested.push_back(*setup.lastRequestAfter);
            }
            keys += held ? kBurst : 1;
        };
        auto theirsNow = [&] {
            if (held) theirs = setup.timeHeld(theirKeys, theirMods, kBurst, 33ms, nullptr, keys);
            else if (auto other = setup.timeChord(theirKeys[keys % 2], theirMods)) theirs = {*other};
            keys += held ? kBurst : 1;
        };
        if (oursFirst) {
            mine();
            theirsNow();
        } else {
            theirsNow();
            mine();
        }
        const size_t expected = held ? size_t(kBurst) : 1;
        if (ours.size() < expected || theirs.size() < expected) ours.clear();
        if (ours.empty()) {
            const std::string log = setup.log();
            const std::string why = "a key went unanswered; the program's log ends: " +
                                    log.substr(log.size() > 1500 ? log.size() - 1500 : 0);
            state.SkipWithError(why.c_str());
            return;
        }
        program.insert(program.end(), ours.begin(), ours.end());
        windowManager.insert(windowManager.end(), theirs.begin(), theirs.end());
        state.SetIterationTime(median(ours));
    }
    const double p = median(program), w = median(windowManager);
    const double p90 = percentile(program, 0.9), w90 = percentile(windowManager, 0.9);
    const double p25 = percentile(program, 0.25), w25 = percentile(windowManager, 0.25);
    state.counters["keys"] = double(program.size());
    state.counters["program_ms"] = p * 1000;
    state.counters["wm_ms"] = w * 1000;
    state.counters["ratio"] = w > 0 ? p / w : 0;
    state.counters["program_p90_ms"] = p90 * 1000;
    state.counters["wm_p90_ms"] = w90 * 1000;
    state.counters["ratio_p90"] = w90 > 0 ? p90 / w90 : 0;
    // The times are bimodal on a nested server (a stall of a few milliseconds now and then,
    // on either side): the lower quartiles compare the two without it.
    state.counters["program_p25_ms"] = p25 * 1000;
    state.counters["wm_p25_ms"] = w25 * 1000;
    state.counters["ratio_p25"] = w25 > 0 ? p25 / w25 : 0;
    state.counters["program_worst_ms"] = program.empty() ? 0 : *std::max_element(program.begin(), program.end()) * 1000;
    // Of the program's time, the part until its move request reached the server (seen by
    // those following the root's children, as the window manager is).
    state.counters["program_request_ms"] = median(requested) * 1000;
    state.counters["program_request_p90_ms"] = percentile(requested, 0.9) * 1000;
    auto [longest, count] = longStretches(setup.log().substr(logFrom));
    state.counters["keys_longest_stretch_ms"] = longest;
    state.counters["keys_long_stretches"] = count;
}

// 50 taps of each; held, nine bursts of six of each.
BENCHMARK(BM_HotKeyTappedAndHeld)
    ->ArgsProduct({{30, 200}, {0, 1}, {0}})
    ->Iterations(50)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HotKeyTappedAndHeld)
    ->ArgsProduct({{30, 200}, {0, 1}, {1}})
    ->Iterations(9)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The animated move as a user has it: from the key to the last change of the target's frame,
// against the animation's own duration (the program's default) plus one frame at 60 a second;
// and from the key to the toast's window showing. Between keys the toast is let go, so that
// each key shows it anew. A toast shown before the program had logged this key's move would
// report the one before: counted.
void BM_AnimatedMoveAndToast(benchmark::State& state) {
    Setup setup(int(state.range(0)), Program::asAUser);
    if (!setup.failure.empty()) {
        state.SkipWithError(setup.failure.c_str());
        return;
    }
    // Both zones have the window move and change size, so every move animates.
    constexpr double kDuration = 0.18, kFrame = 1.0 / 60;
    std::vector<double> moves, toasts;
    int step = 0, stale = 0, missing = 0;
    // The first key's toast goes first.
    std::this_thread::sleep_for(2300ms);
    const size_t logFrom = setup.log().size();
    for (auto _ : state) {
        const bool odd = step++ % 2;
        const char zone = odd ? '2' : '1';
        auto watched = setup.watchMove(uint32_t(zone), 250ms, 3s);
        if (!watched.lastChange) {
            const std::string log = setup.log();
            const std::string why = "the program did not move the window; its log ends: " +
                                    log.substr(log.size() > 1500 ? log.size() - 1500 : 0);
            state.SkipWithError(why.c_str());
            return;
        }
        moves.push_back(*watched.lastChange);
        state.SetIterationTime(*watched.lastChange);
        if (watched.toastShown) {
            toasts.push_back(*watched.toastShown);
            if (watched.reportedAtToast != std::string("Zone ") + zone) ++stale;
        } else {
            ++missing;
        }
        // The toast stays 1.8 s and fades out in a quarter of one.
        std::this_thread::sleep_for(2300ms);
    }
    const double whole = median(moves), budget = kDuration + kFrame;
    state.counters["move_ms"] = whole * 1000;
    state.counters["move_worst_ms"] = moves.empty() ? 0 : *std::max_element(moves.begin(), moves.end()) * 1000;
    state.counters["budget_ms"] = budget * 1000;
    state.counters["ratio"] = whole / budget;
    state.counters["toast_ms"] = median(toasts) * 1000;
    state.counters["toast_stale"] = stale;
    state.counters["toast_missing"] = missing;
    auto [longest, count] = longStretches(setup.log().substr(logFrom));
    state.counters["longest_stretch_ms"] = longest;
    state.counters["long_stretches"] = count;
}

BENCHMARK(BM_AnimatedMoveAndToast)->Arg(1)->Iterations(8)->UseManualTime()->Unit(benchmark::kMillisecond);

// Arrange (its panel, then a pick) and Shuffle of eight windows, animated as a user has them:
// the longest stretch the program's main loop ran without looking at its input while the
// windows moved (the goal: one frame of 30 a second, 33 ms), and apart from that, while the
// arrange panel opened (its planning and first drawing).
void BM_ArrangeAndShuffleStretches(benchmark::State& state) {
    Setup setup(int(state.range(0)), Program::asAUser);
    if (!setup.failure.empty()) {
        state.SkipWithError(setup.failure.c_str());
        return;
    }
    const std::vector<uint32_t> co{test::kControlL, test::kAltL};
    std::this_thread::sleep_for(2300ms);
    double moving = 0, opening = 0;
    int movingCount = 0;
    int step = 0;
    for (auto _ : state) {
        size_t from = setup.log().size();
        if (step++ % 2 == 0) {
            setup.raw->pressChord('g', co);
            std::this_thread::sleep_for(400ms);
            opening = std::max(opening, longStretches(setup.log().substr(from)).first);
            from = setup.log().size();
            setup.raw->pressChord('1', {});
        } else {
            setup.raw->pressChord('s', co);
        }
        // The animation and its read-back, then the toast's first frames.
        std::this_thread::sleep_for(1200ms);
        auto [longest, count] = longStretches(setup.log().substr(from));
        moving = std::max(moving, longest);
        movingCount += count;
    }
    state.counters["moves_longest_stretch_ms"] = moving;
    state.counters["moves_long_stretches"] = movingCount;
    state.counters["panel_longest_stretch_ms"] = opening;
    state.counters["goal_ms"] = 1000.0 / 30;
    state.counters["ratio"] = moving / (1000.0 / 30);
}

BENCHMARK(BM_ArrangeAndShuffleStretches)->Arg(8)->Iterations(6)->Unit(benchmark::kMillisecond);

// The resident set of a process in MB (its VmRSS); 0 when it cannot be read.
double residentMB(pid_t pid) {
    std::istringstream status(readFile("/proc/" + std::to_string(pid) + "/status"));
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024;
    return 0;
}

struct QRectLike {
    int x, y, width, height;
};

// The whole screen's pixels at one moment, to tell later what changed.
class RootPixels {
public:
    explicit RootPixels(test::RawX& raw) {
        xcb_connection_t* c = raw.c();
        auto* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, raw.root()), nullptr);
        width_ = g ? g->width : 0;
        height_ = g ? g->height : 0;
        std::free(g);
        pixels_ = read(raw, {0, 0, width_, height_});
    }
    // The share of the pixels on the middle row and column of the area that differ now.
    double changedAcross(test::RawX& raw, const QRectLike& area) const {
        const QRectLike a{std::max(0, area.x), std::max(0, area.y), std::min(area.width, width_ - std::max(0, area.x)),
                          std::min(area.height, height_ - std::max(0, area.y))};
        if (a.width <= 0 || a.height <= 0 || pixels_.empty()) return 0;
        const int midY = a.y + a.height / 2, midX = a.x + a.width / 2;
        const auto row = read(raw, {a.x, midY, a.width, 1}), column = read(raw, {midX, a.y, 1, a.height});
        if (row.size() != size_t(a.width) || column.size() != size_t(a.height)) return 0;
        int differ = 0;
        for (int i = 0; i < a.width; ++i) differ += (row[i] & 0xffffff) != (at(a.x + i, midY) & 0xffffff);
        for (int i = 0; i < a.height; ++i) differ += (column[i] & 0xffffff) != (at(midX, a.y + i) & 0xffffff);
        return double(differ) / (a.width + a.height);
    }

    // The share of the pixels on the middle row of the area that differ now.
    double changedRow(test::RawX& raw, const QRectLike& area) const {
        const int left = std::max(0, area.x), right = std::min(width_, area.x + area.width);
        const int y = area.y + area.height / 2;
        if (right <= left || y < 0 || y >= height_ || pixels_.empty()) return 0;
        const auto row = read(raw, {left, y, right - left, 1});
        if (row.size() != size_t(right - left)) return 0;
        int differ = 0;
        for (int i = 0; i < right - left; ++i) differ += (row[size_t(i)] & 0xffffff) != (at(left + i, y) & 0xffffff);
        return double(differ) / (right - left);
    }

private:
    uint32_t at(int x, int y) const { return pixels_[size_t(y) * width_ + x]; }
    static std::vector<uint32_t> read(test::RawX& raw, const QRectLike& r) {
        std::vector<uint32_t> out;
        auto* image = xcb_get_image_reply(raw.c(),
                                          xcb_get_image(raw.c(), XCB_IMAGE_FORMAT_Z_PIXMAP, raw.root(), int16_t(r.x),
                                                        int16_t(r.y), uint16_t(r.width), uint16_t(r.height), ~0u),
                                          nullptr);
        if (image && image->depth >= 24) {
            auto* data = reinterpret_cast<const uint32_t*>(xcb_get_image_data(image));
            out.assign(data, data + xcb_get_image_data_length(image) / 4);
        }
        std::free(image);
        return out;
    }
    int width_ = 0, height_ = 0;
    std::vector<uint32_t> pixels_;
};

// The windows of the session as they map: every top-level window made from now on is
// followed, so that a window the window manager reparents is seen mapping too.
class MapWatch {
public:
    explicit MapWatch(test::RawX& raw) : raw_(raw) {
        xcb_connection_t* c = raw.c();
        uint32_t rootMask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(c, raw.root(), XCB_CW_EVENT_MASK, &rootMask);
        if (auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, raw.root()), nullptr)) {
            const xcb_window_t* children = xcb_query_tree_children(tree);
            for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) follow(children[i]);
            std::free(tree);
        }
        raw.sync();
    }
    // A window mapped since the last call, with its size; none after the deadline.
    struct Mapped {
        xcb_window_t window;
        bool overrideRedirect;
        int width, height;
    };
    std::optional<Mapped> next(Clock::time_point deadline, const std::function<bool(const Mapped&)>& wanted) {
        xcb_connection_t* c = raw_.c();
        while (Clock::now() < deadline) {
            while (auto* e = xcb_poll_for_event(c)) {
                const uint8_t type = e->response_type & 0x7f;
                std::optional<Mapped> found;
                if (type == XCB_CREATE_NOTIFY) {
                    follow(reinterpret_cast<xcb_create_notify_event_t*>(e)->window);
                } else if (type == XCB_CONFIGURE_NOTIFY) {
                    if (moving_.count(reinterpret_cast<xcb_configure_notify_event_t*>(e)->window)) lastMove_ = Clock::now();
                } else if (type == XCB_MAP_NOTIFY) {
                    auto* me = reinterpret_cast<xcb_map_notify_event_t*>(e);
                    auto* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, me->window), nullptr);
                    Mapped m{me->window, bool(me->override_redirect), g ? g->width : 0, g ? g->height : 0};
                    std::free(g);
                    if (wanted(m)) found = m;
                }
                std::free(e);
                if (found) return found;
            }
            pollfd p{xcb_get_file_descriptor(c), POLLIN, 0};
            ::poll(&p, 1, 1);
        }
        return std::nullopt;
    }
    void drain() {
        while (auto* e = xcb_poll_for_event(raw_.c())) {
            if ((e->response_type & 0x7f) == XCB_CREATE_NOTIFY)
                follow(reinterpret_cast<xcb_create_notify_event_t*>(e)->window);
            std::free(e);
        }
    }

    // Windows whose changes of place are noted (their structure's events already selected), and
    // when the last such change came, as the events are read; forgotten by forgetMoves.
    void noteMovesOf(std::set<xcb_window_t> windows) { moving_ = std::move(windows); }
    std::optional<Clock::time_point> lastMove() const { return lastMove_; }
    void forgetMoves() { lastMove_.reset(); }

private:
    void follow(xcb_window_t w) {
        if (!followed_.insert(w).second) return;
        uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(raw_.c(), w, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(raw_.c());
    }
    test::RawX& raw_;
    std::set<xcb_window_t> followed_, moving_;
    std::optional<Clock::time_point> lastMove_;
};

// The resident set (MB) of the same program on the simulated desktop of the session's display,
// started and left to settle; 0 when it did not start.
double simulatedRSS(Setup& setup) {
    auto home = setup.home / "sim";
    std::filesystem::create_directories(home / "data");
    auto errors = home / "stderr.txt";
    test::ChildProcess sim({QB_APP_BINARY, "-didOnboardUseCase", "<true/>"},
                           {"DISPLAY=" + setup.session->display(), "HOME=" + home.string(),
                            "XDG_DATA_HOME=" + (home / "data").string()},
                           errors.string());
    double simulated = 0;
    if (test::waitUntil([&] { return readFile(errors).find("monitors start") != std::string::npos; }, 20s)) {
        std::this_thread::sleep_for(5s);
        simulated = residentMB(sim.pid());
    }
    sim.stop();
    return simulated;
}

// The program's panels opening, as a user has them (windows on the session, toasts on), with
// 50 windows: from the key to the panel's window mapped and its pixels on the screen; the
// ring from its key's press less its hold. Each round opens the ring (closed with Escape),
// turns focus mode on and off, and opens and closes the arrange panel. Memory: the program's
// resident set after the first round once its hidden panels have let go of their pictures,
// and after all of them once they have let go of their windows too; against the same program on the simulated desktop of this
// session, started and left to settle. QB_BENCH_KEEP_LOG names a file to keep the program's
// log in, to see which stretch was long.
void BM_PanelsOpen(benchmark::State& state) {
    Setup setup(int(state.range(0)), Program::asAUser);
    if (!setup.failure.empty()) {
        state.SkipWithError(setup.failure.c_str());
        return;
    }
    constexpr double kRingHold = 0.22;
    constexpr uint32_t kAltR = 0xffea, kEscape = 0xff1b;
    MapWatch maps(*setup.raw);
    setup.raw->greyDesktop();
    auto mods = std::vector<uint32_t>{test::kControlL, test::kAltL};
    // The first key's toast goes first.
    std::this_thread::sleep_for(2300ms);
    auto keyable = [](const MapWatch::Mapped& m) { return !m.overrideRedirect; };
    // The second monitor's dim (1440 × 900): the first one's is mostly the target's hole.
    auto displaySized = [](const MapWatch::Mapped& m) { return m.overrideRedirect && m.width == 1440 && m.height == 900; };
    // Visible: the window mapped, and the screen across its middle (a row and a column) no
    // longer what it was before the key for a twentieth of its pixels or more.
    auto opened = [&](const std::function<void()>& press, const std::function<bool(const MapWatch::Mapped&)>& wanted)
        -> std::optional<double> {
        maps.drain();
        const RootPixels before(*setup.raw);
        const auto start = Clock::now();
        press();
        auto mapped = maps.next(start + 3s, wanted);
        if (!mapped) return std::nullopt;
        xcb_connection_t* c = setup.raw->c();
        auto* t = xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, mapped->window, setup.raw->root(), 0, 0),
                                                  nullptr);
        const int x = t ? t->dst_x : 0, y = t ? t->dst_y : 0;
        std::free(t);
        const QRectLike area{x, y, mapped->width, mapped->height};
        while (Clock::now() < start + 3s) {
            if (before.changedAcross(*setup.raw, area) >= 0.05)
                return std::chrono::duration<double>(Clock::now() - start).count();
            std::this_thread::sleep_for(1ms);
        }
        return std::nullopt;
    };
    std::vector<double> ring, dim, arrange;
    double afterOnce = 0;
    const size_t logFrom = setup.log().size();
    for (auto _ : state) {
        auto r = opened([&] { setup.raw->holdKeys({kAltR}); }, keyable);
        std::this_thread::sleep_for(150ms);
        // Closed without applying a zone, so the target keeps its place.
        setup.raw->pressChord(kEscape, {});
        setup.raw->releaseKeys({kAltR});
        std::this_thread::sleep_for(400ms);
        auto d = opened([&] { setup.raw->pressChord('z', mods); }, displaySized);
        std::this_thread::sleep_for(600ms);
        setup.raw->pressChord('z', mods);
        std::this_thread::sleep_for(600ms);
        auto a = opened([&] { setup.raw->pressChord('g', mods); }, keyable);
        std::this_thread::sleep_for(400ms);
        setup.raw->pressChord(kEscape, {});
        std::this_thread::sleep_for(600ms);
        if (!r || !d || !a) {
            const std::string log = setup.log();
            if (const char* keep = std::getenv("QB_BENCH_KEEP_LOG")) std::ofstream(keep) << log;
            const std::string why = std::string(!r ? "the ring" : !d ? "the dim" : "the arrange panel") +
                                    " did not show; the log ends: " + log.substr(log.size() > 1500 ? log.size() - 1500 : 0);
            state.SkipWithError(why.c_str());
            return;
        }
        ring.push_back(*r - kRingHold);
        dim.push_back(*d);
        arrange.push_back(*a);
        state.SetIterationTime(*d);
        if (!afterOnce) {
            // Once the hidden panels let go of their pictures (2 s after they hid).
            std::this_thread::sleep_for(2s);
            afterOnce = residentMB(setup.program->pid());
        }
    }
    if (const char* keep = std::getenv("QB_BENCH_KEEP_LOG")) {
        std::ofstream out(keep);
        out << setup.log();
    }
    auto [longest, count] = longStretches(setup.log().substr(logFrom));
    state.counters["ring_ms"] = median(ring) * 1000;
    state.counters["dim_ms"] = median(dim) * 1000;
    state.counters["arrange_ms"] = median(arrange) * 1000;
    state.counters["longest_stretch_ms"] = longest;
    state.counters["long_stretches"] = count;
    state.counters["rss_once_mb"] = afterOnce;
    // Hidden panels let go of their pictures a while after they close.
    std::this_thread::sleep_for(std::chrono::seconds(int(state.range(1))));
    const double afterAll = residentMB(setup.program->pid());
    state.counters["rss_after_mb"] = afterAll;
    // The same program on the simulated desktop, on this session's display.
    if (const double simulated = simulatedRSS(setup)) {
        state.counters["rss_sim_mb"] = simulated;
        state.counters["rss_ratio"] = std::max(afterOnce, afterAll) / simulated;
    }
}

BENCHMARK(BM_PanelsOpen)->Args({50, 35})->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

// The desktops the panels are timed on under a compositing manager, by the benchmark's
// argument: xfwm4 with its own, openbox with picom (its own defaults; the nested server has no
// GL), and openbox with none, for comparison.
Desktop compositedDesktop(int64_t which, std::string& name) {
    using WM = test::XSession::WindowManager;
    switch (which) {
    case 0: name = "xfwm4+compositor"; return {WM::xfwm4, {}};
    case 1: name = "openbox+picom"; return {WM::openbox, {"picom", "--config", "/dev/null", "--backend", "xrender"}};
    default: name = "openbox"; return {WM::openbox, {}};
    }
}

// Each panel as a user sees it under a compositing manager, with 6 windows: from its key (the
// ring: from its key's press less its hold) to a twentieth of the pixels of the middle row of
// its window's area changed on the screen: a toast with nothing to move ("Nothing to do for
// Zone 9"), the toast after a zone move, the ring, focus mode's dim and the arrange panel.
// The reference, in the same run: a plain window of another program (this one: blue, managed
// by the window manager) from its map request to the same. The toasts show on the display
// under the pointer, the second one, away from the window that moves. Reported: each panel's
// median and worst, and its median's ratio to the plain window's; and the toast after a move
// from the move's last change of the window's frame, which the result it shows waits for.
void BM_PanelsUnderCompositor(benchmark::State& state) {
    std::string desktopName;
    const Desktop desktop = compositedDesktop(state.range(0), desktopName);
    state.SetLabel(desktopName);
    Setup setup(6, Program::asAUser, false, desktop);
    if (!setup.failure.empty()) {
        state.SkipWithError(setup.failure.c_str());
        return;
    }
    constexpr double kRingHold = 0.22;
    constexpr uint32_t kAltR = 0xffea, kEscape = 0xff1b;
    test::RawX& raw = *setup.raw;
    xcb_connection_t* c = raw.c();
    MapWatch maps(raw);
    raw.greyDesktop();
    const auto mods = std::vector<uint32_t>{test::kControlL, test::kAltL};
    auto pointTo = [&](int x, int y) {
        xcb_warp_pointer(c, XCB_NONE, raw.root(), 0, 0, 0, 0, int16_t(x), int16_t(y));
        raw.sync();
    };
    std::this_thread::sleep_for(2300ms);  // the first key's toast goes first
    auto keyable = [](const MapWatch::Mapped& m) { return !m.overrideRedirect; };
    auto floating = [](const MapWatch::Mapped& m) { return m.overrideRedirect && m.width < 1000; };
    auto displaySized = [](const MapWatch::Mapped& m) { return m.overrideRedirect && m.width == 1440 && m.height == 900; };
    // From the press to the window mapped and its middle row changed on the screen.
    auto visible = [&](const std::function<void()>& press, const std::function<bool(const MapWatch::Mapped&)>& wanted)
        -> std::optional<double> {
        maps.drain();
        const RootPixels before(raw);
        const auto start = Clock::now();
        press();
        auto mapped = maps.next(start + 3s, wanted);
        if (!mapped) return std::nullopt;
        auto* t = xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, mapped->window, raw.root(), 0, 0), nullptr);
        const QRectLike area{t ? t->dst_x : 0, t ? t->dst_y : 0, mapped->width, mapped->height};
        std::free(t);
        while (Clock::now() < start + 3s) {
            if (before.changedRow(raw, area) >= 0.05) return std::chrono::duration<double>(Clock::now() - start).count();
            std::this_thread::sleep_for(1ms);
        }
        return std::nullopt;
    };
    // The plain window: blue, unlike the grey desktop and the white windows.
    auto plainWindow = [&]() -> std::optional<double> {
        const xcb_window_t w = xcb_generate_id(c);
        const uint32_t values[] = {0x2a6fb0, XCB_EVENT_MASK_STRUCTURE_NOTIFY};
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        xcb_create_window(c, XCB_COPY_FROM_PARENT, w, raw.root(), 2300, 150, 500, 300, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
        auto shown = visible([&] { xcb_map_window(c, w); xcb_flush(c); },
                             [&](const MapWatch::Mapped& m) { return m.window == w; });
        xcb_destroy_window(c, w);
        raw.sync();
        return shown;
    };
    maps.noteMovesOf({setup.target.windows[0], setup.frame});
    std::map<std::string, std::vector<double>> times;
    std::string missing;
    int step = 0;
    for (auto _ : state) {
        auto note = [&](const char* what, std::optional<double> seconds, double less = 0) {
            if (seconds) times[what].push_back(*seconds - less);
            else if (missing.empty()) missing = what;
        };
        note("plain", plainWindow());
        std::this_thread::sleep_for(300ms);
        pointTo(2600, 500);
        note("toast_nothing", visible([&] { raw.pressChord('9', mods); }, floating));
        std::this_thread::sleep_for(2300ms);
        const char zone = step++ % 2 ? '2' : '1';
        maps.forgetMoves();
        Clock::time_point pressed;
        const auto toast = visible(
            [&] {
                pressed = Clock::now();
                raw.pressChord(uint32_t(zone), mods);
            },
            floating);
        note("toast_move", toast);
        // The toast reports the move's outcome, so it follows the move's last frame.
        if (toast && maps.lastMove())
            times["toast_after_move"].push_back(*toast - std::chrono::duration<double>(*maps.lastMove() - pressed).count());
        std::this_thread::sleep_for(2300ms);
        pointTo(900, 500);
        note("ring", visible([&] { raw.holdKeys({kAltR}); }, keyable), kRingHold);
        std::this_thread::sleep_for(150ms);
        raw.pressChord(kEscape, {});
        raw.releaseKeys({kAltR});
        std::this_thread::sleep_for(600ms);
        note("dim", visible([&] { raw.pressChord('z', mods); }, displaySized));
        std::this_thread::sleep_for(600ms);
        raw.pressChord('z', mods);
        std::this_thread::sleep_for(600ms);
        note("arrange", visible([&] { raw.pressChord('g', mods); }, keyable));
        std::this_thread::sleep_for(400ms);
        raw.pressChord(kEscape, {});
        std::this_thread::sleep_for(600ms);
        if (!missing.empty()) {
            const std::string log = setup.log();
            const std::string why = missing + " did not show; the log ends: " + log.substr(log.size() > 1500 ? log.size() - 1500 : 0);
            state.SkipWithError(why.c_str());
            return;
        }
        state.SetIterationTime(times["toast_nothing"].back());
    }
    const double plain = median(times["plain"]);
    for (const auto& [what, seconds] : times) {
        state.counters[what + "_ms"] = median(seconds) * 1000;
        state.counters[what + "_worst_ms"] = *std::max_element(seconds.begin(), seconds.end()) * 1000;
        if (what != "plain" && plain > 0) state.counters[what + "_ratio"] = median(seconds) / plain;
    }
}

BENCHMARK(BM_PanelsUnderCompositor)->Arg(0)->Arg(1)->Arg(2)->Iterations(8)->UseManualTime()->Unit(benchmark::kMillisecond);

// An hour of use in a few minutes, with 50 windows: each round opens the ring (held a moment,
// closed with Escape), turns focus mode on and off, opens and closes the arrange panel and
// moves the target with two zone hot keys (each with its toast), at a user's quick pace; no
// time is taken. Reported: the program's resident set once it settled after the last round
// (`rss_hour_mb`) against the simulated desktop's (`rss_ratio`), and how much it grew from the
// tenth round to the last, read at the same point of a round (`rss_growth_mb`): a leak shows
// there. Each iteration is one round.
void BM_PanelsHour(benchmark::State& state) {
    Setup setup(int(state.range(0)), Program::asAUser);
    if (!setup.failure.empty()) {
        state.SkipWithError(setup.failure.c_str());
        return;
    }
    constexpr uint32_t kAltR = 0xffea, kEscape = 0xff1b;
    setup.raw->greyDesktop();
    auto mods = std::vector<uint32_t>{test::kControlL, test::kAltL};
    std::this_thread::sleep_for(2300ms);
    int round = 0, openings = 0;
    double atTenth = 0, atLast = 0, highest = 0;
    for (auto _ : state) {
        setup.raw->holdKeys({kAltR});
        std::this_thread::sleep_for(350ms);
        setup.raw->pressChord(kEscape, {});
        setup.raw->releaseKeys({kAltR});
        std::this_thread::sleep_for(200ms);
        setup.raw->pressChord('z', mods);
        std::this_thread::sleep_for(300ms);
        setup.raw->pressChord('z', mods);
        std::this_thread::sleep_for(200ms);
        setup.raw->pressChord('g', mods);
        std::this_thread::sleep_for(300ms);
        setup.raw->pressChord(kEscape, {});
        std::this_thread::sleep_for(200ms);
        setup.raw->pressChord(round % 2 ? '2' : '1', mods);
        std::this_thread::sleep_for(300ms);
        setup.raw->pressChord(round % 2 ? '1' : '2', mods);
        std::this_thread::sleep_for(300ms);
        openings += 3;
        ++round;
        const double now = residentMB(setup.program->pid());
        if (now == 0) {
            state.SkipWithError(("the program ended; its log ends: " + setup.log().substr(setup.log().size() > 1500 ? setup.log().size() - 1500 : 0)).c_str());
            return;
        }
        highest = std::max(highest, now);
        if (round == 10) atTenth = now;
        atLast = now;
    }
    std::this_thread::sleep_for(std::chrono::seconds(int(state.range(1))));
    const double settled = residentMB(setup.program->pid());
    state.counters["openings"] = openings;
    state.counters["rss_highest_mb"] = highest;
    state.counters["rss_growth_mb"] = atTenth ? atLast - atTenth : 0;
    state.counters["rss_hour_mb"] = settled;
    if (const double simulated = simulatedRSS(setup)) {
        state.counters["rss_sim_mb"] = simulated;
        state.counters["rss_ratio"] = settled / simulated;
    }
}

BENCHMARK(BM_PanelsHour)->Args({50, 35})->Iterations(100)->Unit(benchmark::kMillisecond);

// The program's settings window picked from its menu as a user picks it: a click on the grid
// button (the program's status item where the desktop has no tray) opens the menu, the keys
// go up to "Settings…", and Return picks it. Timed from Return: the settings window mapped
// (listed by the window manager and viewable), and its first frame drawn (5 % of a row through
// the middle of its client area changed from what the screen showed there before the pick).
// The first opening makes the window, the later ones show it again; the medians of both.
struct ScreenRow {
    std::vector<uint32_t> pixels;
};

std::optional<ScreenRow> rootRow(xcb_connection_t* c, xcb_window_t root, int x, int y, int width) {
    auto* r = xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, int16_t(x), int16_t(y), uint16_t(width), 1, ~0u), nullptr);
    if (!r) return std::nullopt;
    ScreenRow row;
    const auto* data = reinterpret_cast<const uint32_t*>(xcb_get_image_data(r));
    const int n = xcb_get_image_data_length(r) / 4;
    row.pixels.assign(data, data + n);
    std::free(r);
    return row;
}

bool viewable(xcb_connection_t* c, xcb_window_t w) {
    auto* a = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
    const bool shown = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(a);
    return shown;
}

// The first viewable child of the root of the size, in root coordinates.
std::optional<Rect> rootChildOfSize(xcb_connection_t* c, xcb_window_t root, int width, int height) {
    auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
    if (!tree) return std::nullopt;
    std::optional<Rect> found;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) {
        auto* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, children[i]), nullptr);
        if (g && g->width == width && g->height == height && viewable(c, children[i]))
            found = Rect(g->x, g->y, g->width, g->height);
        std::free(g);
    }
    std::free(tree);
    return found;
}

int viewableOverrideRedirect(xcb_connection_t* c, xcb_window_t root) {
    auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
    if (!tree) return 0;
    int count = 0;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
        auto* a = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr);
        if (a && a->override_redirect && a->map_state == XCB_MAP_STATE_VIEWABLE) ++count;
        std::free(a);
    }
    std::free(tree);
    return count;
}

void BM_SettingsWindowFromTheMenu(benchmark::State& state) {
    Setup setup(1, Program::asAUser);
    if (!setup.failure.empty()) {
        state.SkipWithError(setup.failure.c_str());
        return;
    }
    test::RawX& raw = *setup.raw;
    xcb_connection_t* c = raw.c();
    std::optional<Rect> button;
    test::waitUntil([&] { return (button = rootChildOfSize(c, raw.root(), 28, 28)).has_value(); }, 10s);
    if (!button) {
        state.SkipWithError("the grid button did not show");
        return;
    }
    std::this_thread::sleep_for(1500ms);
    auto fake = [&](uint8_t type, uint8_t detail, int x = 0, int y = 0) {
        xcb_test_fake_input(c, type, detail, XCB_CURRENT_TIME, type == XCB_MOTION_NOTIFY ? raw.root() : XCB_NONE,
                            int16_t(x), int16_t(y), 0);
    };
    auto tap = [&](uint32_t keysym) {
        fake(XCB_KEY_PRESS, raw.keycode(keysym));
        fake(XCB_KEY_RELEASE, raw.keycode(keysym));
        xcb_flush(c);
    };
    std::vector<double> mapped, drawn;
    std::vector<double> firstMapped, firstDrawn;
    int round = 0;
    for (auto _ : state) {
        const int menusBefore = viewableOverrideRedirect(c, raw.root());
        fake(XCB_MOTION_NOTIFY, 0, int(button->midX()), int(button->midY()));
        fake(XCB_BUTTON_PRESS, 1);
        fake(XCB_BUTTON_RELEASE, 1);
        raw.sync();
        if (!test::waitUntil([&] { return viewableOverrideRedirect(c, raw.root()) > menusBefore; }, 5s)) {
            state.SkipWithError("the menu did not open");
            return;
        }
        std::this_thread::sleep_for(300ms);
        // The last item is "Quit Quorbelle", the one above it "Settings…".
        tap(0xff52);
        tap(0xff52);
        raw.sync();
        std::this_thread::sleep_for(100ms);
        // What the screen shows across its middle rows before the pick, to tell the window's
        // first frame from what lay there.
        const int width = 1920;
        std::map<int, ScreenRow> before;
        for (int y = 100; y < 1000; y += 4)
            if (auto row = rootRow(c, raw.root(), 0, y, width)) before[y] = *row;
        const auto start = Clock::now();
        tap(0xff0d);
        std::optional<double> mappedAt, drawnAt;
        xcb_window_t window = XCB_NONE;
        std::optional<Rect> client;
        while (!drawnAt && Clock::now() - start < 5s) {
            if (!mappedAt) {
                window = raw.clientTitled("Quorbelle Settings");
                if (window && viewable(c, window)) {
                    mappedAt = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
                    client = raw.clientRect(window);
                }
            } else if (client) {
                const int y = (int(client->midY()) / 4) * 4;
                auto now = rootRow(c, raw.root(), 0, y, width);
                auto was = before.find(y);
                if (now && was != before.end() && now->pixels.size() == was->second.pixels.size()) {
                    int changed = 0, inside = 0;
                    for (int x = std::max(0, int(client->minX())); x < std::min(width, int(client->maxX())); ++x, ++inside)
                        changed += now->pixels[size_t(x)] != was->second.pixels[size_t(x)];
                    if (inside > 0 && changed * 20 >= inside)
                        drawnAt = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
                }
            }
            std::this_thread::sleep_for(1ms);
        }
        if (!mappedAt || !drawnAt) {
            state.SkipWithError("the settings window did not show");
            return;
        }
        (round == 0 ? firstMapped : mapped).push_back(*mappedAt);
        (round == 0 ? firstDrawn : drawn).push_back(*drawnAt);
        state.SetIterationTime(*drawnAt / 1000);
        ++round;
        // Closed as the window manager closes it, for the next round.
        xcb_client_message_event_t close{};
        close.response_type = XCB_CLIENT_MESSAGE;
        close.format = 32;
        close.window = window;
        close.type = raw.atom("_NET_CLOSE_WINDOW");
        close.data.data32[1] = 2;  // from a pager, as a user's click on the frame's close button
        xcb_send_event(c, 0, raw.root(), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&close));
        raw.sync();
        test::waitUntil([&] { return !viewable(c, window); }, 5s);
        std::this_thread::sleep_for(500ms);
    }
    state.counters["first_mapped_ms"] = median(firstMapped);
    state.counters["first_drawn_ms"] = median(firstDrawn);
    state.counters["again_mapped_ms"] = median(mapped);
    state.counters["again_drawn_ms"] = median(drawn);
    state.counters["goal_ms"] = 50;
}

BENCHMARK(BM_SettingsWindowFromTheMenu)->Iterations(6)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
} // namespace qb

namespace {

// Passes what the benchmarks report on to the usual display and notes whether any of them
// failed (a key that went unanswered, a server that did not start): the run then exits
// non-zero rather than passing with figures missing.
class FailureNoting : public benchmark::BenchmarkReporter {
public:
    explicit FailureNoting(benchmark::BenchmarkReporter* display) : display_(display) {}
    bool ReportContext(const Context& context) override { return display_->ReportContext(context); }
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) failed_ |= run.error_occurred;
        display_->ReportRuns(runs);
    }
    void Finalize() override { display_->Finalize(); }
    bool failed() const { return failed_; }

private:
    benchmark::BenchmarkReporter* display_;  // the library's own, which it keeps
    bool failed_ = false;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    FailureNoting reporter(benchmark::CreateDefaultDisplayReporter());
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.failed() ? 1 : 0;
}
