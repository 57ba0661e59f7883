#include "Platform/Qt/QtPanelHost.h"
#include "Platform/Sim/SimAccessibility.h"
#include "Platform/Sim/SimDesktopPreset.h"
#include "Quorbelle/AppModel.h"
#include "Quorbelle/UI/AppDelegate.h"
#include "Quorbelle/UI/MenuBarExtra.h"
#include "Quorbelle/UI/QuorbelleApp.h"
#include "Quorbelle/UI/SimulatedDesktop.h"
#include "Support/ChildProcess.h"
#include "Support/QtApp.h"
#include "Support/ScopedEnv.h"

#include <QMenu>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace qb {
namespace {

// The program's own process: started with an empty home, it must come up, keep running and
// quit cleanly when asked to stop.
TEST(AppSmokeTests, TheStartCommandsProgramStartsAndQuitsCleanlyOffscreen) {
    auto home = std::filesystem::temp_directory_path() / ("quorbelle-smoke-" + std::to_string(::getpid()));
    std::filesystem::create_directories(home);
    auto logFile = home / "stderr.txt";

    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
        FILE* err = std::freopen(logFile.c_str(), "w", stderr);
        (void)err;
        ::execl(QB_APP_BINARY, QB_APP_BINARY, static_cast<char*>(nullptr));
        std::_Exit(127);
    }
    // Let it start: it must still be running after a second and a half.
    int status = 0;
    bool running = test::keepsRunning(child, status, 1.5);
    EXPECT_TRUE(running) << "the program ended by itself";
    if (running) test::expectQuitsOnSIGTERM(child);
    std::ifstream in(logFile);
    std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(log.find("error "), std::string::npos) << log;
    std::filesystem::remove_all(home);
}

// The usage prints without a display: nothing of Qt starts for it.
TEST(AppSmokeTests, HelpPrintsTheUsageWithoutADisplay) {
    auto home = std::filesystem::temp_directory_path() / ("quorbelle-help-" + std::to_string(::getpid()));
    std::filesystem::create_directories(home);
    for (const char* option : {"--help", "-h"}) {
        SCOPED_TRACE(option);
        const auto out = home / "stdout.txt", err = home / "stderr.txt";
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::unsetenv("DISPLAY");
            ::unsetenv("WAYLAND_DISPLAY");
            ::unsetenv("QT_QPA_PLATFORM");
            ::setenv("HOME", home.c_str(), 1);
            ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
            FILE* o = std::freopen(out.c_str(), "w", stdout);
            FILE* e = std::freopen(err.c_str(), "w", stderr);
            (void)o;
            (void)e;
            ::execl(QB_APP_BINARY, QB_APP_BINARY, option, "--x11", static_cast<char*>(nullptr));
            std::_Exit(127);
        }
        int status = 0;
        ASSERT_FALSE(test::keepsRunning(child, status, 10)) << "still running";
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        std::ifstream outIn(out), errIn(err);
        const std::string printed((std::istreambuf_iterator<char>(outIn)), std::istreambuf_iterator<char>());
        const std::string errors((std::istreambuf_iterator<char>(errIn)), std::istreambuf_iterator<char>());
        EXPECT_EQ(printed, kUsage);
        EXPECT_EQ(errors, "");
    }
    std::filesystem::remove_all(home);
}

// The start command builds into a folder and then executes a path inside it: that path,
// read against this build's folder, must be the program this build makes.
TEST(AppSmokeTests, TheStartCommandExecutesTheProgramThisBuildMakes) {
    std::ifstream script(std::filesystem::path(QB_SOURCE_DIR) / "scripts" / "run.sh");
    ASSERT_TRUE(script) << "no start command";
    std::string line, buildDir, program;
    while (std::getline(script, line)) {
        std::istringstream in(line);
        std::vector<std::string> words{std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
        if (words.size() >= 2 && words[0] == "exec") program = words[1];
        if (!words.empty() && words[0] == "cmake")
            for (size_t i = 1; i + 1 < words.size(); ++i)
                if (words[i] == "-B") buildDir = words[i + 1];
    }
    ASSERT_FALSE(buildDir.empty());
    ASSERT_FALSE(program.empty());
    auto inBuild = std::filesystem::path(program).lexically_relative(buildDir);
    EXPECT_EQ(std::filesystem::weakly_canonical(std::filesystem::path(QB_BINARY_DIR) / inBuild),
              std::filesystem::weakly_canonical(QB_APP_BINARY))
        << "the start command executes " << program;
}

// In process: the delegate makes the model, starts it when the event loop runs, and the
// menu's Quit ends the loop.
TEST(AppSmokeTests, TheDelegateStartsTheModelWhenTheLoopRunsAndQuitEndsIt) {
    test::ensureQtApp();
    // The program's own files go to a fresh folder, never the user's settings.
    auto data = std::filesystem::temp_directory_path() / ("quorbelle-inproc-" + std::to_string(::getpid()));
    std::string oldData = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    auto env = makeAppEnvironment({});
    AppDelegate delegate(env.services);
    EXPECT_FALSE(delegate.didFinishLaunching());
    EXPECT_TRUE(delegate.model()->hotkeys().refs().empty());
    delegate.scheduleLaunch();
    bool startedBeforeQuit = false;
    // Both timers belong to the delegate, so neither outlives this test and fires into the
    // event loop of a later one.
    QTimer::singleShot(50, &delegate, [&] {
        startedBeforeQuit = delegate.didFinishLaunching();
        QAction* quit = nullptr;
        for (QAction* action : delegate.menuBarExtra().menu()->actions())
            if (action->text().startsWith(QStringLiteral("Quit Quorbelle\t"))) quit = action;
        ASSERT_NE(quit, nullptr);
        quit->trigger();
    });
    QTimer::singleShot(5000, &delegate, [] { QCoreApplication::exit(3); });  // a guard, never reached
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_TRUE(startedBeforeQuit);
    EXPECT_EQ(delegate.model()->hotkeys().refs().size(), 32u);
    // Offscreen there is no system tray: the program runs without the icon.
    EXPECT_EQ(delegate.menuBarExtra().trayIcon(), nullptr);
    if (oldData.empty()) ::unsetenv("XDG_DATA_HOME");
    else ::setenv("XDG_DATA_HOME", oldData.c_str(), 1);
    std::filesystem::remove_all(data);
}

// The start command runs for as long as the user likes: its simulated desktop must not keep
// a record of every accessibility call it ever answered.
TEST(AppSmokeTests, TheStartCommandsDesktopKeepsNoLogOfAccessibilityCalls) {
    test::ensureQtApp();
    auto data = std::filesystem::temp_directory_path() / ("quorbelle-calllog-" + std::to_string(::getpid()));
    ScopedEnv dataHome("XDG_DATA_HOME", data.string());
    auto env = makeAppEnvironment({});
    auto& ax = *env.desktop->accessibility;
    auto listed = ax.listWindows();
    ASSERT_FALSE(listed.empty());
    AXElement element = ax.windowElement(listed.front().id);
    int hooked = 0;
    ax.setCallHook([&](const SimAXCall&) { ++hooked; });
    for (int i = 0; i < 1000; ++i) {
        ax.copyAttributeValue(element, ax::kPosition);
        ax.setAttributeValue(element, ax::kPosition, Point{double(i % 50), 40});
    }
    EXPECT_TRUE(ax.calls().empty());
    EXPECT_EQ(hooked, 2000);  // the hook still sees every call
    EXPECT_EQ(ax.frame(listed.front().id).origin, (Point{49, 40}));
    std::filesystem::remove_all(data);
}

// Unplugging a monitor reaches the text services (the time in the monitor line) and the
// store that sorts names: the start command must provide them.
TEST(AppSmokeTests, TheStartCommandsModelLivesThroughAMonitorUnplugged) {
    test::ensureQtApp();
    auto data = std::filesystem::temp_directory_path() / ("quorbelle-unplug-" + std::to_string(::getpid()));
    ScopedEnv dataHome("XDG_DATA_HOME", data.string());
    auto env = makeAppEnvironment({});
    ASSERT_NE(env.services.text, nullptr);
    auto model = AppModel::make(env.services);
    model->start();
    const auto before = model->displays.get();
    ASSERT_EQ(before.size(), 2u);
    ASSERT_TRUE(env.desktop->plugs->unplug(SimDesktopPreset::kExternalID));
    DisplayWatcher::Event event;
    event.displays = {before[0]};
    event.configuration = MonitorConfiguration(event.displays);
    event.change.removed = {before[1].monitorID};
    model->displaysChanged(event);
    const std::string line = model->lastMonitorChange.get().value_or("");
    EXPECT_EQ(line.rfind("Studio 27 disconnected · ", 0), 0u) << line;
    model.reset();
    std::filesystem::remove_all(data);
}

// The start command's panels are drawn by Qt, into the view of the simulated desktop, with
// a painter for the overlay's and the toasts' content; the pointer is the desktop's.
TEST(AppSmokeTests, TheStartCommandsPanelsAreTheQtHostWithTheFeedbackPainters) {
    test::ensureQtApp();
    auto data = std::filesystem::temp_directory_path() / ("quorbelle-panels-" + std::to_string(::getpid()));
    ScopedEnv dataHome("XDG_DATA_HOME", data.string());
    auto env = makeAppEnvironment({});
    ASSERT_TRUE(env.panels);
    EXPECT_EQ(env.services.panels, env.panels);
    EXPECT_EQ(env.services.pointer, env.desktop->pointer);
    auto model = AppModel::make(env.services);
    model->toasts().show("Zone 1 → Notes");
    auto panel = std::dynamic_pointer_cast<BasicPanel>(model->toasts().panel());
    ASSERT_TRUE(panel);
    EXPECT_TRUE(env.panels->hasPainter(*panel->content()));
    EXPECT_FALSE(env.panels->render(*panel).isNull());
    std::filesystem::remove_all(data);
}

TEST(AppSmokeTests, TheMenuBarIconIsASmallGrid) {
    test::ensureQtApp();
    QIcon icon = MenuBarExtra::gridIcon();
    QImage image = icon.pixmap(32, 32).toImage();
    ASSERT_EQ(image.width(), 32);
    // Three filled cells across the upper row, gaps between them, and an empty margin.
    int y = 11;
    auto opaque = [&](int x, int yy) { return qAlpha(image.pixel(x, yy)) > 128; };
    EXPECT_TRUE(opaque(6, y));
    EXPECT_TRUE(opaque(16, y));
    EXPECT_TRUE(opaque(25, y));
    EXPECT_FALSE(opaque(11, y));
    EXPECT_FALSE(opaque(0, 0));
    EXPECT_TRUE(opaque(16, 20));   // lower row
    EXPECT_FALSE(opaque(16, 16));  // gap between the rows
}

} // namespace
} // namespace qb

namespace qb {
namespace {

// The program's own process with a settings folder under `home`, its standard output and
// error in files there.
struct Started {
    pid_t pid = -1;
    std::filesystem::path out, err;
};
Started startProgram(const std::filesystem::path& home, const std::string& tag) {
    Started s{-1, home / (tag + "-stdout.txt"), home / (tag + "-stderr.txt")};
    s.pid = ::fork();
    if (s.pid == 0) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
        (void)std::freopen(s.out.c_str(), "w", stdout);
        (void)std::freopen(s.err.c_str(), "w", stderr);
        ::execl(QB_APP_BINARY, QB_APP_BINARY, "-didOnboardUseCase", "<true/>", static_cast<char*>(nullptr));
        std::_Exit(127);
    }
    return s;
}
std::string contents(const std::filesystem::path& file) {
    std::ifstream in(file);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
bool logged(const Started& s, const std::string& text) { return contents(s.err).find(text) != std::string::npos; }
// Ends the processes that are still running when the test ends, however it ends.
struct Reaper {
    std::vector<pid_t> pids;
    ~Reaper() {
        for (pid_t pid : pids)
            if (::waitpid(pid, nullptr, WNOHANG) == 0) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
            }
    }
};

// One copy per settings folder: a second start hands over to the first, which shows its
// settings window, and ends at once; a copy with another folder runs beside it; and once the
// first has died, however abruptly, the next start runs normally.
TEST(AppSmokeTests, ASecondStartOnTheSameSettingsFolderHandsOverToTheFirstAndEnds) {
    auto root = std::filesystem::temp_directory_path() / ("quorbelle-twice-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    const auto home = root / "home", otherHome = root / "other";
    std::filesystem::create_directories(home);
    std::filesystem::create_directories(otherHome);
    const std::string started = "monitors start";
    const std::string asked = "Another start of Quorbelle: showing the settings window";

    Reaper reaper;
    Started first = startProgram(home, "first");
    reaper.pids.push_back(first.pid);
    int status = 0;
    ASSERT_TRUE(test::keepsRunning(first.pid, status, 20, [&] { return logged(first, started); }))
        << contents(first.err);
    ASSERT_TRUE(logged(first, started)) << contents(first.err);

    Started second = startProgram(home, "second");
    reaper.pids.push_back(second.pid);
    EXPECT_FALSE(test::keepsRunning(second.pid, status, 20)) << "the second copy keeps running";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(contents(second.out), "Quorbelle is already running: it opened its settings window\n");
    EXPECT_EQ(contents(second.err), "");
    EXPECT_TRUE(test::keepsRunning(first.pid, status, 5, [&] { return logged(first, asked); }));
    EXPECT_TRUE(logged(first, asked)) << contents(first.err);

    Started other = startProgram(otherHome, "other");
    reaper.pids.push_back(other.pid);
    EXPECT_TRUE(test::keepsRunning(other.pid, status, 20, [&] { return logged(other, started); }))
        << contents(other.err);
    test::expectQuitsOnSIGTERM(other.pid);

    // Killed: nothing of it cleans up.
    ::kill(first.pid, SIGKILL);
    ::waitpid(first.pid, &status, 0);
    Started next = startProgram(home, "next");
    reaper.pids.push_back(next.pid);
    EXPECT_TRUE(test::keepsRunning(next.pid, status, 20, [&] { return logged(next, started); })) << contents(next.err);
    EXPECT_TRUE(logged(next, started)) << contents(next.out) << contents(next.err);
    test::expectQuitsOnSIGTERM(next.pid);
    std::filesystem::remove_all(root);
}

// Whatever takes the lock file's place (a folder, a link to a file, a link to nothing), the
// program as started runs once: a second start hands over to the first and ends, and nothing
// is made where a link points.
TEST(AppSmokeTests, WhateverTakesTheLockFilesPlaceASecondStartHandsOver) {
    auto root = std::filesystem::temp_directory_path() / ("quorbelle-lockless-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    const auto home = root / "home";
    const auto lock = home / "data" / "Quorbelle" / "Quorbelle.lock";
    const auto elsewhere = root / "elsewhere";
    struct Case {
        const char* name;
        std::function<void()> make;
    };
    const std::vector<Case> cases = {
        {"folder", [&] { std::filesystem::create_directories(lock); }},
        {"link to a file", [&] {
             std::ofstream(elsewhere / "file") << "theirs";
             std::filesystem::create_symlink(elsewhere / "file", lock);
         }},
        {"link to nothing", [&] { std::filesystem::create_symlink(elsewhere / "nothing", lock); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(lock.parent_path());
        std::filesystem::create_directories(elsewhere);
        c.make();
        Reaper reaper;
        Started first = startProgram(home, "first");
        reaper.pids.push_back(first.pid);
        int status = 0;
        ASSERT_TRUE(test::keepsRunning(first.pid, status, 20, [&] { return logged(first, "monitors start"); }))
            << contents(first.err);
        EXPECT_TRUE(logged(first, lock.string())) << "says why the lock file was not used: " << contents(first.err);
        Started second = startProgram(home, "second");
        reaper.pids.push_back(second.pid);
        EXPECT_FALSE(test::keepsRunning(second.pid, status, 20)) << "two copies run";
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << contents(second.err);
        EXPECT_EQ(contents(second.out), "Quorbelle is already running: it opened its settings window\n");
        test::expectQuitsOnSIGTERM(first.pid);
        EXPECT_FALSE(std::filesystem::exists(elsewhere / "nothing"));
        if (std::filesystem::exists(elsewhere / "file")) EXPECT_EQ(contents(elsewhere / "file"), "theirs");
    }
    std::filesystem::remove_all(root);
}

} // namespace
} // namespace qb
