// Quitting at any moment around a window move, and losing the X server then: the program ends
// within a second every time. The tries' moments are random (the seed is printed); the number
// of tries is small here and set with QB_QUIT_TRIES / QB_LOST_SERVER_TRIES for a long run.
#include "Platform/X11/RawX.h"
#include "Platform/X11/XSession.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>

namespace qb {
namespace {

using namespace std::chrono_literals;
using test::ClientWindows;
using test::RawX;
using test::XSession;
using test::readFile;

int triesFromEnvironment(const char* name, int fallback) {
    const char* value = std::getenv(name);
    const int n = value ? std::atoi(value) : 0;
    return n > 0 ? n : fallback;
}

class X11QuitTests : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(XSession::available()) << "no X server programs on this machine (scripts/deps.sh installs them)";
        home = std::filesystem::temp_directory_path() /
               ("qb-x11-quit-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(home);
        std::filesystem::create_directories(home / "data");
        const unsigned seed = std::random_device{}();
        std::printf("seed %u\n", seed);
        random.seed(seed);
    }
    void TearDown() override {
        std::error_code error;
        std::filesystem::remove_all(home, error);
    }

    // The program on the session as a user starts it (on the toolkit's own X connection too),
    // once it manages the windows; none when it did not start.
    std::unique_ptr<test::ChildProcess> start(XSession& session) {
        auto errors = home / "stderr.txt";
        std::filesystem::remove(errors);
        auto program = std::make_unique<test::ChildProcess>(
            std::vector<std::string>{QB_APP_BINARY, "--x11", "-didOnboardUseCase", "<true/>"},
            std::vector<std::string>{"DISPLAY=" + session.display(), "HOME=" + home.string(),
                                     "XDG_DATA_HOME=" + (home / "data").string(), "QT_QPA_PLATFORM=xcb"},
            errors.string());
        const bool started =
            test::waitUntil([&] { return readFile(errors).find("monitors start") != std::string::npos; }, 20s);
        EXPECT_TRUE(started) << readFile(errors);
        return started ? std::move(program) : nullptr;
    }

    // A zone's hot key for the active window, then a random wait of up to 300 ms: the moment
    // falls before, during or just after the move.
    void pressZoneKeyAndWait(RawX& raw) {
        const uint32_t key = std::uniform_int_distribution<int>(0, 1)(random) ? '1' : '2';
        raw.pressChord(key, {test::kControlL, test::kAltL});
        std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 300)(random)));
    }

    // Whether the program ended within a second; killed otherwise. A sanitizer build runs
    // many times slower (its pass sets QB_TIME_SCALE), and a second stretches with it.
    static std::optional<int> endsWithinASecond(test::ChildProcess& program) {
        const char* scale = std::getenv("QB_TIME_SCALE");
        const double factor = scale ? std::max(1.0, std::atof(scale)) : 1.0;
        if (auto status = program.wait(std::chrono::milliseconds(std::lround(1000 * factor)))) return status;
        ::kill(program.pid(), SIGKILL);
        program.wait(5s);
        return std::nullopt;
    }

    std::filesystem::path home;
    std::mt19937 random;
};

TEST_F(X11QuitTests, AQuitAtAnyMomentAroundAMoveEndsTheProgramWithinASecond) {
    XSession session;
    ASSERT_TRUE(session.ok()) << session.failure();
    RawX raw(session.display());
    ClientWindows editor = session.openClient({"--class", "Alpha", "--title", "Editor", "--size", "500x400"});
    ASSERT_EQ(editor.windows.size(), 1u);
    const int tries = triesFromEnvironment("QB_QUIT_TRIES", 6);
    for (int i = 0; i < tries; ++i) {
        auto program = start(session);
        ASSERT_TRUE(program);
        raw.activate(editor.windows[0]);
        ASSERT_TRUE(test::waitUntil([&] { return raw.activeWindow() == editor.windows[0]; }, 5s));
        pressZoneKeyAndWait(raw);
        ::kill(program->pid(), SIGTERM);
        auto status = endsWithinASecond(*program);
        ASSERT_TRUE(status) << "try " << i + 1 << ": still running a second after SIGTERM\n"
                            << readFile(home / "stderr.txt");
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
            << "try " << i + 1 << ": status " << *status << "\n" << readFile(home / "stderr.txt");
    }
}

TEST_F(X11QuitTests, LosingTheServerAtAnyMomentAroundAMoveEndsTheProgramWithinASecond) {
    const int tries = triesFromEnvironment("QB_LOST_SERVER_TRIES", 3);
    for (int i = 0; i < tries; ++i) {
        XSession session;
        ASSERT_TRUE(session.ok()) << session.failure();
        auto editor = session.openClient({"--class", "Alpha", "--title", "Editor", "--size", "500x400"});
        ASSERT_EQ(editor.windows.size(), 1u);
        auto program = start(session);
        ASSERT_TRUE(program);
        {
            RawX raw(session.display());
            raw.activate(editor.windows[0]);
            ASSERT_TRUE(test::waitUntil([&] { return raw.activeWindow() == editor.windows[0]; }, 5s));
            pressZoneKeyAndWait(raw);
        }
        session.stopServer();
        auto status = endsWithinASecond(*program);
        ASSERT_TRUE(status) << "try " << i + 1 << ": still running a second after the server went\n"
                            << readFile(home / "stderr.txt");
        // Ended by itself, not by a signal, and with a failure: its session is gone.
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) != 0)
            << "try " << i + 1 << ": status " << *status << "\n" << readFile(home / "stderr.txt");
    }
}

} // namespace
} // namespace qb
