// From a hot key to the first change of the target window's frame, on the X tests' own
// session (two Xephyr heads, openbox): the program (started as a user starts it, animation
// off) against the window manager's own binding (openbox MoveResizeTo on ⌘F11 / ⌘F12), in the
// same run, with 1 and with 50 windows. The key goes in through XTest; the figure is the time
// until the target's ConfigureNotify (of its frame or of the client) arrives. Reported:
// the medians of both and their ratio. With 50 windows, the program is then left idle for a
// while and the longest stretch its main loop ran without waiting is reported (from its log).
#include "Platform/X11/RawX.h"
#include "Platform/X11/XSession.h"

#include <xcb/xtest.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sstream>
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
    int lostKeys = 0;              // keys the program never answered

    explicit Setup(int windows) {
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
        auto errors = home / "stderr.txt";
        // QB_BENCH_WRAP runs the program under another (strace, perf record …), to see where
        // its time goes.
        std::vector<std::string> argv;
        if (const char* wrap = std::getenv("QB_BENCH_WRAP")) {
            std::istringstream words(wrap);
            for (std::string w; words >> w;) argv.push_back(w);
        }
        for (const char* a : {QB_APP_BINARY, "--x11", "-didOnboardUseCase", "<true/>", "-animateMoves", "<false/>",
                              "-showToasts", "<false/>"})
            argv.push_back(a);
        program = std::make_unique<test::ChildProcess>(
            argv, std::vector<std::string>{"DISPLAY=" + session->display(), "HOME=" + home.string(),
                                     "XDG_DATA_HOME=" + (home / "data").string(), "QT_QPA_PLATFORM=offscreen"},
            errors.string());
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
        raw->sync();
        // A first key, not timed: the program may still be settling in after its start (its
        // first look at every window).
        for (int attempt = 0; attempt < 3 && !warmUp; ++attempt) {
            warmUp = timeChord('3', {test::kControlL, test::kAltL}, 5s);
            if (!warmUp) ++lostKeys;
        }
        if (!warmUp) failure = "the program did not answer a first key";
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
        const size_t from = readFile(home / "stderr.txt").size();
        std::this_thread::sleep_for(idle);
        std::istringstream lines(readFile(home / "stderr.txt").substr(from));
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

    // Drops the events that have come so far.
    void drain() {
        while (auto* e = xcb_poll_for_event(raw->c())) std::free(e);
    }

    // Holds the modifiers, then presses and releases the key, and answers the seconds from the
    // key's press to the first ConfigureNotify of the target (none after a second).
    std::optional<double> timeChord(uint32_t keysym, const std::vector<uint32_t>& modifiers,
                                    std::chrono::milliseconds timeout = 1s) {
        xcb_connection_t* c = raw->c();
        std::vector<xcb_keycode_t> mods;
        for (uint32_t m : modifiers) mods.push_back(raw->keycode(m));
        xcb_keycode_t key = raw->keycode(keysym);
        auto fake = [&](uint8_t type, xcb_keycode_t k) {
            xcb_test_fake_input(c, type, k, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        };
        for (auto m : mods) fake(XCB_KEY_PRESS, m);
        raw->sync();
        drain();
        const auto start = Clock::now();
        fake(XCB_KEY_PRESS, key);
        fake(XCB_KEY_RELEASE, key);
        xcb_flush(c);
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
        for (auto it = mods.rbegin(); it != mods.rend(); ++it) fake(XCB_KEY_RELEASE, *it);
        raw->sync();
        // Let the move finish before the next key: the program reads the frame back and records
        // the arrangement after it, which a key pressed meanwhile would wait for.
        std::this_thread::sleep_for(150ms);
        drain();
        return seconds;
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
    for (auto _ : state) {
        // Alternating between two places, so that every key changes the frame: zones 1 and 2
        // for the program, the two places of the window manager's bindings.
        bool odd = step++ % 2;
        // A key the program never answers is counted and pressed again.
        auto ours = setup.timeChord(odd ? '2' : '1', {test::kControlL, test::kAltL});
        for (int again = 0; again < 2 && !ours; ++again) {
            ++setup.lostKeys;
            ours = setup.timeChord(odd ? '2' : '1', {test::kControlL, test::kAltL});
        }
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
    state.counters["lost_keys"] = setup.lostKeys;
    if (state.range(0) >= 50) {
        // Idle with many windows, the periodic snapshot included: every stretch of the main
        // loop over its logging threshold delays a key as long.
        auto [longest, count] = setup.idleStretches(std::chrono::seconds(17));
        state.counters["idle_longest_ms"] = longest;
        state.counters["idle_long_stretches"] = count;
    }
}

BENCHMARK(BM_HotKeyToFirstFrameChange)->Arg(1)->Arg(50)->Iterations(40)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
} // namespace qb

BENCHMARK_MAIN();
