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
// minutes and reports the memory after it, and how it grew round over round. A fifth picks
// "Settings…" from the program's menu and times the settings window until it is mapped and
// until its first frame is on the screen.
#include "Platform/X11/RawX.h"
#include "Platform/X11/XSession.h"

#include <xcb/xtest.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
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

// A session with the target window in front, `windows` windows in all, and the program running.
struct Setup {
    std::unique_ptr<test::XSession> session;
    std::unique_ptr<test::RawX> raw;
    test::ClientWindows target, others;
    std::unique_ptr<test::ChildProcess> program;
    std::filesystem::path home;
    xcb_window_t frame = 0;
    std::string failure;
    std::optional<double> warmUp;  // seconds from the first key to its move

    // `applicationsFolder`: the user's data folder has an "applications" folder (a new
    // account's has none).
    explicit Setup(int windows, Program how = Program::bare, bool applicationsFolder = false) {
        if (!test::XSession::available()) {
            failure = "no X server programs on this machine";
            return;
        }
        session = std::make_unique<test::XSession>();
        if (!session->ok()) {
            failure = session->failure();
            return;
        }
        raw = std::make_unique<test::RawX>(session->display());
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
        // The windows the program maps on the root (its toast).
        uint32_t rootMask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        if (how == Program::asAUser) xcb_change_window_attributes(c, raw->root(), XCB_CW_EVENT_MASK, &rootMask);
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

    // Drops the events that have come so far.
    void drain() {
        while (auto* e = xcb_poll_for_event(raw->c())) std::free(e);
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
    // to the first ConfigureNotify of the target (none after a second); the key goes up after.
    // Held as a hand holds it: a key let go of in the same instant ends the key's grab before
    // the program has read the press, and the window manager then handles the focus coming
    // back from the grab ahead of the move; no hand types that fast.
    std::optional<double> timeChord(uint32_t keysym, const std::vector<uint32_t>& modifiers,
                                    std::chrono::milliseconds timeout = 1s) {
        xcb_connection_t* c = raw->c();
        std::vector<xcb_keycode_t> mods;
        for (uint32_t m : modifiers) mods.push_back(raw->keycode(m));
        const xcb_keycode_t key = raw->keycode(keysym);
        const auto start = typeChord(mods, key, Lift::nothing);
        std::optional<double> seconds;
        const auto deadline = start + timeout;
        while (!seconds && Clock::now() < deadline) {
            while (auto* e = xcb_poll_for_event(c)) {
                if ((e->response_type & 0x7f) == XCB_CONFIGURE_NOTIFY && !seconds) {
                    auto* ce = reinterpret_cast<xcb_configure_notify_event_t*>(e);
                    if (ce->window == target.windows[0] || ce->window == frame)
                        seconds = std::chrono::duration<double>(Clock::now() - start).count();
                }
                std::free(e);
            }
            if (seconds) break;
            pollfd p{xcb_get_file_descriptor(c), POLLIN, 0};
            ::poll(&p, 1, 1);
        }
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
    // the client) a new geometry (none after a second ends the burst); the keys alternate so
    // that each changes the frame. The seconds of each, in order.
    std::vector<double> timeHeld(const std::vector<uint32_t>& keysyms, const std::vector<uint32_t>& modifiers,
                                 int presses, std::chrono::milliseconds interval) {
        xcb_connection_t* c = raw->c();
        std::map<xcb_window_t, std::array<int, 4>> last;
        // Whether the event gives the target a geometry it did not have (remembered).
        auto newGeometry = [&](xcb_generic_event_t* e) {
            if ((e->response_type & 0x7f) != XCB_CONFIGURE_NOTIFY) return false;
            auto* ce = reinterpret_cast<xcb_configure_notify_event_t*>(e);
            if (ce->window != target.windows[0] && ce->window != frame) return false;
            const std::array<int, 4> g{ce->x, ce->y, ce->width, ce->height};
            auto it = last.find(ce->window);
            if (it != last.end() && it->second == g) return false;
            last[ce->window] = g;
            return true;
        };
        // Takes what the server still tells of the last move, until it has been quiet a moment.
        auto settle = [&] {
            auto quietFrom = Clock::now();
            while (Clock::now() - quietFrom < 5ms) {
                while (auto* e = xcb_poll_for_event(c)) {
                    newGeometry(e);
                    std::free(e);
                    quietFrom = Clock::now();
                }
                pollfd p{xcb_get_file_descriptor(c), POLLIN, 0};
                ::poll(&p, 1, 1);
            }
        };
        std::vector<xcb_keycode_t> mods;
        for (uint32_t m : modifiers) mods.push_back(raw->keycode(m));
        for (auto m : mods) fakeKey(XCB_KEY_PRESS, m);
        raw->sync();
        settle();
        std::vector<double> out;
        for (int i = 0; i < presses; ++i) {
            const xcb_keycode_t key = raw->keycode(keysyms[size_t(i) % keysyms.size()]);
            const auto start = Clock::now();
            fakeKey(XCB_KEY_PRESS, key);
            xcb_flush(c);
            std::optional<double> seconds;
            while (!seconds && Clock::now() < start + 1s) {
                while (auto* e = xcb_poll_for_event(c)) {
                    if (newGeometry(e) && !seconds) seconds = std::chrono::duration<double>(Clock::now() - start).count();
                    std::free(e);
                }
                if (seconds) break;
                pollfd p{xcb_get_file_descriptor(c), POLLIN, 0};
                ::poll(&p, 1, 1);
            }
            fakeKey(XCB_KEY_RELEASE, key);
            xcb_flush(c);
            if (!seconds) break;
            out.push_back(*seconds);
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
        // Alternating between two places, so that every key changes the frame: zones 1 and 2
        // for the program, the two places of the window manager's bindings.
        bool odd = step++ % 2;
        auto ours = setup.timeChord(odd ? '2' : '1', {test::kControlL, test::kAltL});
        auto theirs = setup.timeChord(odd ? kF12 : kF11, {test::kSuperL});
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

// A hot key tapped as a hand taps it (a key, let go, a pause) and held (the keys following at
// the key-repeat rate), with 30 and 200 windows, with and without an "applications" folder in
// the user's data folder: the program against the window manager's own binding in the same
// run, from each key to the target's first frame change. Arguments: windows, the folder (0/1),
// held (0/1).
void BM_HotKeyTappedAndHeld(benchmark::State& state) {
    Setup setup(int(state.range(0)), Program::bare, state.range(1) != 0);
    if (!setup.failure.empty()) {
        state.SkipWithError(setup.failure.c_str());
        return;
    }
    constexpr uint32_t kF11 = 0xffc8, kF12 = 0xffc9;
    const bool held = state.range(2) != 0;
    std::vector<double> program, windowManager;
    int step = 0;
    const size_t logFrom = setup.log().size();
    for (auto _ : state) {
        std::vector<double> ours, theirs;
        if (held) {
            constexpr int kPresses = 8;
            ours = setup.timeHeld({'1', '2'}, {test::kControlL, test::kAltL}, kPresses, 33ms);
            theirs = setup.timeHeld({kF11, kF12}, {test::kSuperL}, kPresses, 33ms);
            if (ours.size() < kPresses || theirs.size() < kPresses) ours.clear();
        } else {
            const bool odd = step++ % 2;
            auto one = setup.timeChord(odd ? '2' : '1', {test::kControlL, test::kAltL});
            auto other = setup.timeChord(odd ? kF12 : kF11, {test::kSuperL});
            if (one && other) {
                ours = {*one};
                theirs = {*other};
            }
        }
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
    state.counters["program_ms"] = p * 1000;
    state.counters["wm_ms"] = w * 1000;
    state.counters["ratio"] = w > 0 ? p / w : 0;
    state.counters["program_worst_ms"] = program.empty() ? 0 : *std::max_element(program.begin(), program.end()) * 1000;
    auto [longest, count] = longStretches(setup.log().substr(logFrom));
    state.counters["keys_longest_stretch_ms"] = longest;
    state.counters["keys_long_stretches"] = count;
}

BENCHMARK(BM_HotKeyTappedAndHeld)
    ->ArgsProduct({{30, 200}, {0, 1}, {0, 1}})
    ->Iterations(10)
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

private:
    void follow(xcb_window_t w) {
        if (!followed_.insert(w).second) return;
        uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(raw_.c(), w, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(raw_.c());
    }
    test::RawX& raw_;
    std::set<xcb_window_t> followed_;
};

// A grey desktop, so that a dim shows wherever no window lies.
void greyDesktop(test::RawX& raw) {
    xcb_connection_t* c = raw.c();
    const uint32_t grey = 0x808080;
    xcb_change_window_attributes(c, raw.root(), XCB_CW_BACK_PIXEL, &grey);
    xcb_clear_area(c, 0, raw.root(), 0, 0, 0, 0);
    raw.sync();
}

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
    greyDesktop(*setup.raw);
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
    greyDesktop(*setup.raw);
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

xcb_window_t windowTitled(test::RawX& raw, const std::string& prefix) {
    const xcb_atom_t name = raw.atom("_NET_WM_NAME"), utf8 = raw.atom("UTF8_STRING");
    for (uint32_t w : raw.cardinals(raw.root(), "_NET_CLIENT_LIST")) {
        auto* r = xcb_get_property_reply(raw.c(), xcb_get_property(raw.c(), 0, w, name, utf8, 0, 256), nullptr);
        std::string title;
        if (r) title.assign(static_cast<const char*>(xcb_get_property_value(r)), size_t(xcb_get_property_value_length(r)));
        std::free(r);
        if (title.rfind(prefix, 0) == 0) return w;
    }
    return XCB_NONE;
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
                window = windowTitled(raw, "Quorbelle Settings");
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
