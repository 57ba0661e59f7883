#include "Platform/X11/XSession.h"

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace qb::test {

namespace {
using Clock = std::chrono::steady_clock;

bool onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string list = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(':', start);
        if (end == std::string::npos) end = list.size();
        std::string dir = list.substr(start, end - start);
        if (!dir.empty() && ::access((dir + "/" + program).c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

// A window manager configuration of our own: one desktop, and no key bindings of its own
// but two on ⌘F11 and ⌘F12 that put the focused window at two places (the window manager's
// own move, for the benchmark to compare the program with: the left and right halves of the
// first monitor, where the program's first two zones put a window, so that both moves cost
// the server the same), so every combination the program uses is free. A click into a window focuses and raises it, as the stock configuration does.
const char* kOpenboxConfig = R"(<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <placement><policy>Smart</policy></placement>
  <desktops><number>1</number></desktops>
  <keyboard>
    <keybind key="W-F11"><action name="MoveResizeTo"><x>0</x><y>0</y><width>960</width><height>1080</height></action></keybind>
    <keybind key="W-F12"><action name="MoveResizeTo"><x>960</x><y>0</y><width>960</width><height>1080</height></action></keybind>
  </keyboard>
  <mouse><dragThreshold>1</dragThreshold>
    <context name="Titlebar">
      <mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
      <mousebind button="Left" action="Drag"><action name="Move"/></mousebind>
    </context>
    <context name="Client">
      <mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
    </context>
  </mouse>
</openbox_config>
)";
// xfwm4's settings of our own (read by its settings daemon from the session's folder): one
// workspace, its compositing manager on. Its key bindings come from a channel of their own,
// left empty (the system-wide one is not read), so every combination the program uses is free.
const char* kXfwm4Config = R"(<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfwm4" version="1.0">
  <property name="general" type="empty">
    <property name="workspace_count" type="int" value="1"/>
    <property name="use_compositing" type="bool" value="true"/>
  </property>
</channel>
)";
const char* kXfwm4Keys = R"(<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-keyboard-shortcuts" version="1.0">
  <property name="xfwm4" type="empty">
    <property name="custom" type="empty">
      <property name="override" type="bool" value="true"/>
    </property>
  </property>
</channel>
)";
} // namespace

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    auto deadline = Clock::now() + timeout;
    while (true) {
        if (condition()) return true;
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                           const std::string& errorFile) {
    int toChild[2], fromChild[2];
    if (::pipe2(toChild, O_CLOEXEC) != 0 || ::pipe2(fromChild, O_CLOEXEC) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
        // Servers and clients go with the test, also when it is killed.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        ::dup2(toChild[0], 0);
        ::dup2(fromChild[1], 1);
        int err = ::open(errorFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (err >= 0) ::dup2(err, 2);
        for (const auto& entry : environment) ::putenv(::strdup(entry.c_str()));
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        std::_Exit(127);
    }
    ::close(toChild[0]);
    ::close(fromChild[1]);
    in_ = toChild[1];
    out_ = fromChild[0];
}

ChildProcess::~ChildProcess() {
    if (running()) stop(std::chrono::seconds(3));
    if (in_ >= 0) ::close(in_);
    if (out_ >= 0) ::close(out_);
}

std::optional<std::string> ChildProcess::readLine(std::chrono::milliseconds timeout) {
    auto deadline = Clock::now() + timeout;
    while (true) {
        if (auto nl = buffer_.find('\n'); nl != std::string::npos) {
            std::string line = buffer_.substr(0, nl);
            buffer_.erase(0, nl + 1);
            return line;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0 || out_ < 0) return std::nullopt;
        pollfd p{out_, POLLIN, 0};
        if (::poll(&p, 1, int(left)) <= 0) continue;
        char buf[512];
        ssize_t n = ::read(out_, buf, sizeof buf);
        if (n <= 0) return std::nullopt;
        buffer_.append(buf, size_t(n));
    }
}

void ChildProcess::writeLine(const std::string& line) {
    std::string text = line + "\n";
    [[maybe_unused]] auto n = ::write(in_, text.data(), text.size());
}

bool ChildProcess::running() {
    if (pid_ <= 0 || status_) return false;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = status;
        return false;
    }
    return true;
}

std::optional<int> ChildProcess::wait(std::chrono::milliseconds timeout) {
    waitUntil([&] { return !running(); }, timeout);
    return status_;
}

std::optional<int> ChildProcess::stop(std::chrono::milliseconds grace) {
    if (!running()) return status_;
    ::kill(pid_, SIGTERM);
    if (auto status = wait(grace)) return status;
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    return std::nullopt;
}

bool XSession::installed(const std::string& program) { return onPath(program); }

bool XSession::available(WindowManager windowManager) {
    if (!available()) return false;
    switch (windowManager) {
    case WindowManager::icewm: return onPath("icewm");
    case WindowManager::xfwm4: return onPath("xfwm4") && onPath("dbus-daemon");
    default: return true;
    }
}

bool XSession::available() {
    return onPath("Xvfb") && onPath("Xephyr") && onPath("openbox") && onPath("xrandr");
}

// The display numbers the servers may take, from QB_TEST_DISPLAYS ("40-49"), where several
// people share a machine and each keeps to a range; none: any free number.
static std::vector<int> allowedDisplays() {
    const char* range = std::getenv("QB_TEST_DISPLAYS");
    int first = 0, last = 0;
    if (!range || std::sscanf(range, "%d-%d", &first, &last) != 2 || first < 0 || last < first) return {};
    std::vector<int> numbers;
    for (int n = first; n <= last; ++n) numbers.push_back(n);
    return numbers;
}

std::unique_ptr<ChildProcess> XSession::startServer(const std::vector<std::string>& argv,
                                                    const std::vector<std::string>& environment, std::string& display) {
    const std::vector<int> allowed = allowedDisplays();
    if (allowed.empty()) return startServerOn(argv, environment, std::nullopt, display);
    // A number another server holds makes this one end at once: the next is tried.
    for (int number : allowed)
        if (auto child = startServerOn(argv, environment, number, display)) return child;
    return nullptr;
}

std::unique_ptr<ChildProcess> XSession::startServerOn(const std::vector<std::string>& argv,
                                                      const std::vector<std::string>& environment,
                                                      std::optional<int> fixed, std::string& display) {
    // The server writes its display number to the descriptor it is given once it listens.
    int fds[2];
    if (::pipe(fds) != 0) return nullptr;
    std::vector<std::string> args = argv;
    args.insert(args.begin() + 1, {"-displayfd", std::to_string(fds[1])});
    if (fixed) args.insert(args.begin() + 1, ":" + std::to_string(*fixed));
    auto child = std::make_unique<ChildProcess>(args, environment);
    ::close(fds[1]);
    std::string number;
    auto deadline = Clock::now() + std::chrono::seconds(15);
    while (Clock::now() < deadline && number.find('\n') == std::string::npos) {
        pollfd p{fds[0], POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        char buf[32];
        ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        number.append(buf, size_t(n));
    }
    ::close(fds[0]);
    if (number.find('\n') == std::string::npos) return nullptr;
    display = ":" + number.substr(0, number.find('\n'));
    return child;
}

XSession::XSession(bool withWindowManager)
    : XSession(withWindowManager ? WindowManager::openbox : WindowManager::none) {}

XSession::XSession(WindowManager windowManager) : XSession(windowManager, {"1920x1080", "1440x900"}) {}

XSession::XSession(WindowManager windowManager, const std::vector<std::string>& monitors)
    : windowManagerKind_(windowManager) {
    const bool withWindowManager = windowManager != WindowManager::none;
    configDir_ = (std::filesystem::temp_directory_path() /
                  ("qb-xsession-" + std::to_string(::getpid()) + "-" + std::to_string(Clock::now().time_since_epoch().count())))
                     .string();
    std::filesystem::create_directories(configDir_ + "/openbox");
    std::ofstream(configDir_ + "/openbox/rc.xml") << kOpenboxConfig;

    host_ = startServer({"Xvfb", "-screen", "0", "3400x1300x24", "-nolisten", "tcp"}, {}, hostDisplay_);
    if (!host_) {
        failure_ = "the virtual framebuffer did not start";
        return;
    }
    std::vector<std::string> serverArguments{"Xephyr"};
    for (const auto& monitor : monitors) serverArguments.insert(serverArguments.end(), {"-screen", monitor});
    serverArguments.insert(serverArguments.end(), {"+xinerama", "-nolisten", "tcp", "-noreset"});
    server_ = startServer(serverArguments, {"DISPLAY=" + hostDisplay_}, display_);
    if (!server_) {
        failure_ = "the nested X server did not start";
        return;
    }
    settleRootSize();
    if (withWindowManager) {
        if (windowManager == WindowManager::icewm) {
            // Its own settings (none: the stock taskbar along the bottom) in a folder of the session's.
            std::filesystem::create_directories(configDir_ + "/icewm");
            windowManager_ = std::make_unique<ChildProcess>(
                std::vector<std::string>{"icewm"},
                std::vector<std::string>{"DISPLAY=" + display_, "ICEWM_PRIVCFG=" + configDir_ + "/icewm",
                                         "XDG_CONFIG_HOME=" + configDir_});
        } else if (windowManager == WindowManager::xfwm4) {
            windowManager_ = startXfwm4();
        } else {
            windowManager_ = std::make_unique<ChildProcess>(
                std::vector<std::string>{"openbox", "--sm-disable"},
                std::vector<std::string>{"DISPLAY=" + display_, "XDG_CONFIG_HOME=" + configDir_});
        }
        // Up once it names its check window on the root.
        bool up = waitUntil(
            [&] {
                xcb_connection_t* c = xcb_connect(display_.c_str(), nullptr);
                bool found = false;
                if (!xcb_connection_has_error(c)) {
                    xcb_screen_t* s = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
                    const char* name = "_NET_SUPPORTING_WM_CHECK";
                    auto* a = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
                    if (a) {
                        auto* r = xcb_get_property_reply(
                            c, xcb_get_property(c, 0, s->root, a->atom, XCB_ATOM_WINDOW, 0, 1), nullptr);
                        found = r && xcb_get_property_value_length(r) == 4;
                        std::free(r);
                    }
                    std::free(a);
                }
                xcb_disconnect(c);
                return found;
            },
            std::chrono::seconds(15));
        // The check window comes before the window manager takes over the root: a window
        // mapped in between escapes it for good. It is ready once it manages a probe window.
        if (!up || !windowManagerManages()) {
            failure_ = "the window manager did not start";
            return;
        }
        // Its compositing manager takes the screen's selection once it redirects the windows.
        if (windowManager == WindowManager::xfwm4 && !waitUntil([&] { return compositorOwnsScreen(); }, std::chrono::seconds(15))) {
            failure_ = "xfwm4's compositing manager did not start";
            return;
        }
    }
    ok_ = true;
}

std::unique_ptr<ChildProcess> XSession::startXfwm4(bool compositing, bool replacing) {
    // It keeps its settings in a daemon it reaches over the session bus, and ends without one:
    // a bus of the session's own, which starts that daemon with the session's folders (no
    // system-wide settings, no accessibility bus, no virtual file systems).
    const std::vector<std::string> quiet{"XDG_CONFIG_HOME=" + configDir_, "XDG_CONFIG_DIRS=" + configDir_ + "/xdg",
                                         "NO_AT_BRIDGE=1", "GIO_USE_VFS=local"};
    if (!bus_) {
        const std::string channels = configDir_ + "/xfce4/xfconf/xfce-perchannel-xml";
        std::filesystem::create_directories(channels);
        std::filesystem::create_directories(configDir_ + "/xdg");
        std::ofstream(channels + "/xfwm4.xml") << kXfwm4Config;
        std::ofstream(channels + "/xfce4-keyboard-shortcuts.xml") << kXfwm4Keys;
        bus_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{"dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1"}, quiet);
        busAddress_ = bus_->readLine(std::chrono::seconds(10)).value_or("");
    }
    if (busAddress_.empty()) return nullptr;
    std::vector<std::string> environment = quiet;
    environment.insert(environment.end(), {"DISPLAY=" + display_, "DBUS_SESSION_BUS_ADDRESS=" + busAddress_});
    std::vector<std::string> argv{"xfwm4", compositing ? "--compositor=on" : "--compositor=off", "--sm-client-disable"};
    if (replacing) argv.push_back("--replace");
    return std::make_unique<ChildProcess>(argv, environment);
}

bool XSession::setCompositing(bool on) {
    if (windowManagerKind_ != WindowManager::xfwm4 || !windowManager_) return false;
    auto next = startXfwm4(on, true);
    if (!next) return false;
    // The copy it replaces ends once the new one holds the screen.
    if (!windowManager_->wait(std::chrono::seconds(15))) return false;
    windowManager_ = std::move(next);
    return waitUntil([&] { return compositorOwnsScreen() == on; }, std::chrono::seconds(15)) && windowManagerManages();
}

bool XSession::compositorOwnsScreen() {
    xcb_connection_t* c = xcb_connect(display_.c_str(), nullptr);
    bool owned = false;
    if (!xcb_connection_has_error(c)) {
        const char* name = "_NET_WM_CM_S0";
        auto* a = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
        if (a) {
            auto* r = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, a->atom), nullptr);
            owned = r && r->owner != XCB_NONE;
            std::free(r);
        }
        std::free(a);
    }
    xcb_disconnect(c);
    return owned;
}

// The nested server answers the first RandR question about its monitors by announcing its
// root at the first screen's size (a ConfigureNotify of 1920 × 1080; the root stays 3360 × 1080,
// as its geometry says). A compositing manager connected by then believes it and draws the first
// monitor only from then on, whoever asked. Asked once here, before anything else connects.
void XSession::settleRootSize() {
    xcb_connection_t* c = xcb_connect(display_.c_str(), nullptr);
    if (!xcb_connection_has_error(c)) {
        xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        std::free(xcb_randr_get_monitors_reply(c, xcb_randr_get_monitors(c, root, 1), nullptr));
    }
    xcb_disconnect(c);
}

bool XSession::windowManagerManages() {
    xcb_connection_t* c = xcb_connect(display_.c_str(), nullptr);
    if (xcb_connection_has_error(c)) return false;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const char* name = "_NET_CLIENT_LIST";
    auto* a = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    xcb_atom_t list = a ? a->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(a);
    bool managed = false;
    for (int attempt = 0; attempt < 20 && !managed; ++attempt) {
        xcb_window_t probe = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, probe, screen->root, 0, 0, 10, 10, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          screen->root_visual, 0, nullptr);
        xcb_map_window(c, probe);
        xcb_flush(c);
        managed = waitUntil(
            [&] {
                auto* r = xcb_get_property_reply(c, xcb_get_property(c, 0, screen->root, list, XCB_ATOM_WINDOW, 0, 4096), nullptr);
                bool found = false;
                if (r) {
                    auto* v = static_cast<uint32_t*>(xcb_get_property_value(r));
                    found = std::find(v, v + xcb_get_property_value_length(r) / 4, probe) != v + xcb_get_property_value_length(r) / 4;
                }
                std::free(r);
                return found;
            },
            std::chrono::milliseconds(250));
        xcb_destroy_window(c, probe);
        xcb_flush(c);
    }
    xcb_disconnect(c);
    return managed;
}

StoppedWindowManager::StoppedWindowManager(XSession& session) {
    const pid_t pid = session.windowManagerPid();
    if (pid <= 0 || !session.settleWindowManager() || ::kill(pid, SIGSTOP) != 0) return;
    pid_ = pid;
    // Stopped once the system says so: the signal alone is not yet the stop.
    const std::string stat = "/proc/" + std::to_string(pid) + "/stat";
    if (!waitUntil(
            [&] {
                const std::string text = readFile(stat);
                const auto close = text.rfind(')');
                return close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'T';
            },
            std::chrono::seconds(60)))
        resume();
}

void StoppedWindowManager::resume() {
    if (pid_ > 0) ::kill(pid_, SIGCONT);
    pid_ = -1;
}

bool XSession::settleWindowManager() {
    xcb_connection_t* c = xcb_connect(display_.c_str(), nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return false;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    auto atom = [&](const char* name) {
        auto* a = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
        xcb_atom_t result = a ? a->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(a);
        return result;
    };
    const xcb_atom_t request = atom("_NET_REQUEST_FRAME_EXTENTS"), extents = atom("_NET_FRAME_EXTENTS");
    // It handles what reaches it in order: once it has answered a question asked after
    // everything else, it has handled all that came before. Twice, for what those sent back.
    bool answered = true;
    for (int round = 0; round < 2 && answered; ++round) {
        xcb_window_t probe = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, probe, screen->root, 0, 0, 10, 10, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          screen->root_visual, 0, nullptr);
        xcb_client_message_event_t m{};
        m.response_type = XCB_CLIENT_MESSAGE;
        m.format = 32;
        m.window = probe;
        m.type = request;
        xcb_send_event(c, 0, screen->root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&m));
        xcb_flush(c);
        answered = waitUntil(
            [&] {
                auto* r = xcb_get_property_reply(c, xcb_get_property(c, 0, probe, extents, XCB_ATOM_CARDINAL, 0, 4), nullptr);
                const bool has = r && xcb_get_property_value_length(r) == 16;
                std::free(r);
                return has;
            },
            std::chrono::seconds(5));
        xcb_destroy_window(c, probe);
    }
    xcb_disconnect(c);
    return answered;
}

XSession::~XSession() {
    // Clients first, then the window manager and its bus, then the servers.
    windowManager_.reset();
    bus_.reset();
    server_.reset();
    host_.reset();
    std::error_code error;
    std::filesystem::remove_all(configDir_, error);
}

void XSession::stopServer() {
    windowManager_.reset();
    bus_.reset();
    server_.reset();
}

std::vector<std::string> XSession::environment() const { return {"DISPLAY=" + display_}; }

ClientWindows XSession::openClient(const std::vector<std::string>& arguments) {
    return openClient(arguments, QB_X11_CLIENT);
}

ClientWindows XSession::openClient(const std::vector<std::string>& arguments, const std::string& program) {
    ClientWindows out;
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    out.process = std::make_unique<ChildProcess>(argv, environment());
    while (auto line = out.process->readLine()) {
        if (*line == "ready") break;
        if (line->rfind("window ", 0) == 0) out.windows.push_back(uint32_t(std::stoul(line->substr(7))));
        out.lines.push_back(*line);
    }
    // Managed once the window manager has framed it and listed it.
    xcb_connection_t* c = xcb_connect(display_.c_str(), nullptr);
    auto atom = [&](const char* name) {
        auto* a = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
        xcb_atom_t result = a ? a->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(a);
        return result;
    };
    xcb_atom_t extents = atom("_NET_FRAME_EXTENTS"), list = atom("_NET_CLIENT_LIST");
    xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    waitUntil(
        [&] {
            auto* r = xcb_get_property_reply(c, xcb_get_property(c, 0, root, list, XCB_ATOM_WINDOW, 0, 4096), nullptr);
            std::vector<uint32_t> managed;
            if (r) {
                auto* v = static_cast<uint32_t*>(xcb_get_property_value(r));
                managed.assign(v, v + xcb_get_property_value_length(r) / 4);
            }
            std::free(r);
            for (uint32_t w : out.windows) {
                if (std::find(managed.begin(), managed.end(), w) == managed.end()) return false;
                auto* e = xcb_get_property_reply(c, xcb_get_property(c, 0, w, extents, XCB_ATOM_CARDINAL, 0, 4), nullptr);
                bool has = e && xcb_get_property_value_length(e) == 16;
                std::free(e);
                if (!has) return false;
            }
            return true;
        },
        std::chrono::seconds(10));
    xcb_disconnect(c);
    return out;
}

int XSession::run(const std::vector<std::string>& argv) {
    ChildProcess child(argv, environment());
    auto status = child.wait(std::chrono::seconds(20));
    return status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
}

} // namespace qb::test
