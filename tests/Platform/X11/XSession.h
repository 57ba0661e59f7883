#pragma once
// A private X session for the X tests: a virtual X server with two monitors side by side
// (1920 × 1080 and 1440 × 900, Xinerama heads of a nested server hosted on a virtual
// framebuffer), a small EWMH window manager on it, and windows from our own test client.
// Each server takes a free display number (-displayfd), within QB_TEST_DISPLAYS ("40-49")
// when that is set; everything started is stopped when the session goes.
#include "Platform/Types.h"
#include "Support/GeometryPrinters.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace qb::test {

// A whole file's text (empty when it cannot be read).
inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every edge within the tolerance.
inline ::testing::AssertionResult near(const Rect& actual, const Rect& expected, double tolerance) {
    if (std::fabs(actual.minX() - expected.minX()) <= tolerance && std::fabs(actual.minY() - expected.minY()) <= tolerance &&
        std::fabs(actual.maxX() - expected.maxX()) <= tolerance && std::fabs(actual.maxY() - expected.maxY()) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << ::testing::PrintToString(actual) << " is not "
                                         << ::testing::PrintToString(expected);
}

// A process this test started, with pipes to its standard input and output.
class ChildProcess {
public:
    // Runs the program with the arguments and these extra environment entries ("KEY=value");
    // its standard error goes to the file given ("/dev/null" by default).
    ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                 const std::string& errorFile = "/dev/null");
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }
    // The next line of output, waiting at most the time given; none on time-out or end.
    std::optional<std::string> readLine(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    void writeLine(const std::string& line);
    // Asks it to end (SIGTERM) and waits; the exit status as waitpid gives it, none when it
    // had to be killed.
    std::optional<int> stop(std::chrono::milliseconds grace = std::chrono::seconds(5));
    // Waits for it to end by itself.
    std::optional<int> wait(std::chrono::milliseconds timeout);
    bool running();

private:
    pid_t pid_ = -1;
    int in_ = -1, out_ = -1;
    std::string buffer_;
    std::optional<int> status_;
};

// A window of the test client program.
struct ClientWindows {
    std::unique_ptr<ChildProcess> process;
    std::vector<uint32_t> windows;
    std::vector<std::string> lines;  // what it printed before "ready"
};

class XSession {
public:
    // The window managers a session can run. xfwm4 runs with its own compositing manager on
    // (it owns "_NET_WM_CM_S0" once the session is up), on a session bus of the session's own.
    enum class WindowManager { none, openbox, icewm, xfwm4 };
    // Whether the X server programs and the window manager are installed (openbox by default).
    static bool available();
    static bool available(WindowManager windowManager);
    // Whether a program of that name is on the PATH.
    static bool installed(const std::string& program);
    // Starts the servers (and the window manager unless told not to); `ok` tells whether
    // it all came up, `failure` why not.
    explicit XSession(bool withWindowManager = true);
    explicit XSession(WindowManager windowManager);
    // The same with other monitors, side by side: their sizes as "WIDTHxHEIGHT", left first.
    XSession(WindowManager windowManager, const std::vector<std::string>& monitors);
    ~XSession();

    bool ok() const { return ok_; }
    const std::string& failure() const { return failure_; }
    // ":N" of the session's own display (the nested one).
    const std::string& display() const { return display_; }
    // The environment entries that point a program at this session.
    std::vector<std::string> environment() const;

    // Starts the test client with these arguments and waits until its windows are mapped
    // and managed (their frame extents set).
    ClientWindows openClient(const std::vector<std::string>& arguments);
    // The same from another copy of the client program.
    ClientWindows openClient(const std::vector<std::string>& arguments, const std::string& program);
    // Waits until the window manager has handled every request and event sent to it before,
    // and what its answers made the server send it back (the focus changes of an activation,
    // among others): what it tells on the root then stays until something new happens.
    // False when it does not answer.
    bool settleWindowManager();
    // The window manager's process (-1 without one): a test may stop it a while (SIGSTOP) to
    // hold its requests back, as a busy one does.
    pid_t windowManagerPid() const { return windowManager_ ? windowManager_->pid() : -1; }
    // xfwm4's compositing manager switched on or off, as its user does: xfwm4 replaced by a new
    // copy with it on or off. True once the new copy manages the screen and the screen's
    // compositing selection is owned or not as asked; false in any other session.
    bool setCompositing(bool on);
    // Ends the window manager and the X server now, as when a session ends under a program.
    void stopServer();
    // Runs a command of this machine against the session's display; its exit status.
    int run(const std::vector<std::string>& argv);

private:
    std::unique_ptr<ChildProcess> startServer(const std::vector<std::string>& argv,
                                              const std::vector<std::string>& environment, std::string& display);
    std::unique_ptr<ChildProcess> startServerOn(const std::vector<std::string>& argv,
                                                const std::vector<std::string>& environment, std::optional<int> number,
                                                std::string& display);
    bool windowManagerManages();
    bool compositorOwnsScreen();
    void settleRootSize();
    std::unique_ptr<ChildProcess> startXfwm4(bool compositing = true, bool replacing = false);

    bool ok_ = false;
    std::string failure_;
    std::string hostDisplay_, display_;
    std::string configDir_;
    std::unique_ptr<ChildProcess> host_, server_, bus_, windowManager_;
    WindowManager windowManagerKind_ = WindowManager::none;
    std::string busAddress_;
};

// Waits until the condition holds, checking every 10 ms; false on time-out.
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout);

// The session's window manager stopped (SIGSTOP), as a busy one holds requests back, until
// resumed, at the latest when this goes. Stopped only once it has handled all that reached
// it: stopped while it held the server, it would hold every other client too.
class StoppedWindowManager {
public:
    explicit StoppedWindowManager(XSession& session);
    ~StoppedWindowManager() { resume(); }
    StoppedWindowManager(const StoppedWindowManager&) = delete;
    StoppedWindowManager& operator=(const StoppedWindowManager&) = delete;
    // Whether it is stopped now (false without a window manager, or once resumed).
    bool stopped() const { return pid_ > 0; }
    void resume();

private:
    pid_t pid_ = -1;
};

} // namespace qb::test
