#include "Quorbelle/UI/QuorbelleApp.h"

#include "Platform/Linux/LinuxApplicationLocator.h"
#include "Platform/Linux/LinuxBookmarks.h"
#include "Platform/Linux/LinuxScripting.h"
#include "Platform/Linux/LinuxFileSystem.h"
#include "Platform/Linux/LinuxKeyboardLayout.h"
#include "Platform/Linux/LinuxLogSink.h"
#include "Platform/Linux/LinuxTextServices.h"
#include "Platform/Linux/LinuxUUIDSource.h"
#include "Platform/Linux/LogindSleep.h"
#include "Platform/Linux/SingleInstance.h"
#include "Platform/Linux/ThreadSleeper.h"
#include "Platform/Qt/QtAlerts.h"
#include "Platform/Qt/QtAppWindows.h"
#include "Platform/Qt/QtMenuTracking.h"
#include "Platform/Qt/QtOpener.h"
#include "Platform/Qt/QtPanelHost.h"
#include "Platform/Qt/QtPasteboard.h"
#include "Platform/Qt/QtRunLoop.h"
#include "Platform/Qt/QtUIPreferences.h"
#include "Platform/X11/X11CompositingWatch.h"
#include "Platform/X11/X11Desktop.h"
#include "Platform/X11/X11SelectionWatch.h"
#include "Quorbelle/AppModel.h"
#include "Quorbelle/Feedback/NoticingFileSystem.h"
#include "Quorbelle/KeyCombo.h"
#include "Quorbelle/UI/Diagnostics/HighlightGallery.h"
#include "Quorbelle/UI/AppDelegate.h"
#include "Quorbelle/UI/MenuBarExtra.h"
#include "Quorbelle/UI/Menus/QtMenus.h"
#include "Quorbelle/UI/Editor/EditorWindows.h"
#include "Quorbelle/UI/Onboarding/OnboardingWindows.h"
#include "Quorbelle/UI/Settings/SettingsWindows.h"
#include "Quorbelle/UI/PanelPainters.h"
#include "Quorbelle/UI/Tools/RadialRingPainter.h"
#include "Quorbelle/UI/SimDesktopView.h"
#include "Quorbelle/UI/SimulatedDesktop.h"
#include "Quorbelle/UI/LocalKeyRouter.h"
#include "Quorbelle/UI/Feedback/GlassPainter.h"
#include "Quorbelle/UI/PanelWindows.h"
#include "Quorbelle/UI/StatusGridButton.h"
#include "Quorbelle/UI/X11EventPump.h"
#include "WindowCore/FileUserDefaults.h"
#include "WindowCore/Geometry.h"
#include "WindowCore/JSONFile.h"
#include "WindowCore/Logger.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QSocketNotifier>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <sys/socket.h>
#include <unistd.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace qb {

namespace {

// Blocks from this size up are mapped on their own (bytes).
constexpr int kPictureMapThreshold = 1 << 20;
int gSignalFds[2] = {-1, -1};

void onSignal(int) {
    char c = 1;
    // Only async-signal-safe work here: wake the event loop.
    [[maybe_unused]] auto n = ::write(gSignalFds[0], &c, 1);
}

// SIGINT and SIGTERM end the program the way Quit does, through the event loop. They are
// caught before Qt starts: one that comes during the start waits in the socket until the
// loop runs, instead of ending the program before it could save.
bool catchQuitSignals() {
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, gSignalFds) != 0) return false;
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    return true;
}

void quitOnSignals(QApplication& app) {
    auto* notifier = new QSocketNotifier(gSignalFds[1], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [notifier] {
        notifier->setEnabled(false);
        char c;
        [[maybe_unused]] auto n = ::read(gSignalFds[1], &c, 1);
        QCoreApplication::quit();
    });
}
} // namespace

bool wantsX11(const std::vector<std::string>& arguments) {
    return std::find(arguments.begin(), arguments.end(), kX11Option) != arguments.end();
}

bool wantsHelp(const std::vector<std::string>& arguments) {
    return std::any_of(arguments.begin(), arguments.end(), [](const std::string& a) { return a == "--help" || a == "-h"; });
}

LogLevel logLevel(const std::vector<std::string>& arguments) {
    return std::find(arguments.begin(), arguments.end(), kVerboseOption) != arguments.end() ? LogLevel::debug
                                                                                             : LogLevel::info;
}

AppEnvironment makeAppEnvironment(const std::vector<std::string>& arguments, std::shared_ptr<RunLoop> runLoop,
                                  std::optional<std::string> withoutSaving) {
    AppEnvironment env;
    auto& s = env.services;
    if (!runLoop) runLoop = std::make_shared<QtRunLoop>();
    s.runLoop = runLoop;
    // The defaults' file goes through the same notices as every store's: a damaged one set
    // aside or a refused save is told, not met with every preference silently reset.
    auto files = std::make_shared<NoticingFileSystem>(std::make_shared<LinuxFileSystem>());
    if (withoutSaving) files->holdWrites(*withoutSaving);
    s.fileSystem = files;
    s.uuids = std::make_shared<LinuxUUIDSource>();
    s.text = std::make_shared<LinuxTextServices>();
    // The start option is not a user default ("-key value").
    std::vector<std::string> defaultsArguments = arguments;
    std::erase(defaultsArguments, std::string(kX11Option));
    s.defaults = std::make_shared<FileUserDefaults>(s.fileSystem, jsonfile::folder(*s.fileSystem) / "defaults.json",
                                                    defaultsArguments);
    s.keyboardLayout = std::make_shared<LinuxKeyboardLayout>();
    s.menuTracking = std::make_shared<QtMenuTracking>();
    s.opener = std::make_shared<QtOpener>();
    s.pasteboard = std::make_shared<QtPasteboard>();
    s.alerts = std::make_shared<QtAlerts>();
    s.uiPreferences = std::make_shared<QtUIPreferences>();
    s.bookmarks = std::make_shared<LinuxBookmarks>();
    env.windows = std::make_shared<QtAppWindowHost>();
    env.windows->setDefaults(s.defaults);
    teachOnboardingWindows(*env.windows);
    teachSettingsWindow(*env.windows);
    teachGridEditorWindow(*env.windows);
    s.windows = env.windows;
    std::error_code error;
    s.bundlePath = std::filesystem::read_symlink("/proc/self/exe", error);
    if (wantsX11(arguments)) {
        auto x11 = X11Desktop::open();
        if (!x11) {
            env.startError = x11.error().description;
            return env;
        }
        env.x11 = *x11;
        s.x11Session = true;
        env.x11->workspace->setRunLoop(runLoop);
        env.x11->accessibility->setRunLoop(runLoop);
        env.x11->workspace->setReporter([](const std::string& line) { log::error(line); });
        s.displays = env.x11->displays;
        s.workspace = env.x11->workspace;
        s.accessibility = env.x11->accessibility;
        s.windowServer = env.x11->windowServer;
        s.accessibilityObservers = env.x11->observers;
        s.hotKeys = env.x11->hotKeys;
        s.keyboardLayout = env.x11->keyboardLayout;
        s.inputEvents = env.x11->inputEvents;
        s.pointer = env.x11->pointer;
        s.syntheticInput = env.x11->syntheticInput;
        s.gestureSleeper = std::make_shared<ThreadSleeper>();
        s.applications = std::make_shared<LinuxApplicationLocator>();
        // The displays' screen coordinates are the root window's turned upright: a window
        // placed on a display goes there on the X screen.
        env.windows->setLocator([displays = s.displays](Point p) -> std::optional<QPoint> {
            const double height = Geometry::primaryHeight(DisplayProvider::displays(*displays));
            // Root pixels are device pixels; Qt places windows in logical ones.
            return logicalPoint(QPointF(p.x, height - p.y)).toPoint();
        });
        // No program here answers scripts: pages open through the workspace.
        s.scripting = std::make_shared<LinuxScripting>();
        env.x11Events = std::make_shared<X11EventPump>(env.x11->connection);
        // Sleep and wake come from systemd-logind: the restorer takes its snapshot before the
        // machine sleeps and puts the windows back once it woke.
        std::string noBus;
        env.sleep = LogindSleep::connect(
            [workspace = std::weak_ptr(env.x11->workspace)](bool sleeping) {
                if (auto w = workspace.lock()) w->post(sleeping ? WorkspaceEvent::willSleep : WorkspaceEvent::didWake);
            },
            noBus);
        if (!env.sleep)
            log::info("x11: no system bus (" + noBus + "): windows are not put back after sleep, only after display changes");
        log::info("x11: managing the windows of " + env.x11->connection->displayName() + " (window manager " +
                  (env.x11->windowManager.empty() ? std::string("without a name") : env.x11->windowManager) + ")");
    } else {
        env.desktop = makeSimulatedDesktop(runLoop);
        if (!env.desktop->applyStartOptions(arguments))
            log::error("The simulated desktop's --access is one of missing, stale or granted");
        // Settings pages are the simulated system's, shown in the desktop's own window.
        s.opener = std::make_shared<SimSystemOpener>(s.opener, env.desktop->systemSettings);
        // Nothing here reads the simulator's record of calls, and the program runs for as
        // long as the user likes: keep none.
        env.desktop->accessibility->setCallLogCapacity(0);
        env.desktop->syntheticInput->setLogCapacity(0);
        // The gesture's events follow each other at a hand's pace, so a person sees the
        // window carried.
        env.desktop->syntheticInput->setRealSleeper(std::make_shared<ThreadSleeper>());
        env.desktop->fill(s);
    }
    // The menu at the pointer opens where the pointer is on the screen: over the view of the
    // simulated desktop, or on the X screen.
    s.menuPopup = std::make_shared<QtMenuPopup>([host = std::weak_ptr(env.windows), pointer = std::weak_ptr(s.pointer)] {
        auto windows = host.lock();
        auto at = pointer.lock();
        if (windows && at)
            if (auto position = windows->locate(at->location())) return *position;
        return QCursor::pos();
    });
    env.panels = std::make_shared<QtPanelHost>(runLoop, s.displays, s.uiPreferences);
    installPanelPainters(*env.panels);
    s.panels = env.panels;
    if (env.x11) {
        // The X screen counts device pixels: a panel takes the scale Qt draws the program's
        // windows at on the monitor it shows on, asked each time it is placed.
        env.panels->setScaleSource([](const Rect& area) { return interfaceScaleAt(area); });
        env.localKeys = std::make_shared<LocalKeyRouter>(env.x11->inputEvents, [panels = env.panels](uint32_t code, uint64_t flags) {
            return panels->keyPanel() && panels->keyDown(uint16_t(code), flags);
        });
        // A panel that takes keys has them alone from the moment it shows until it closes,
        // whenever the window manager gets round to focusing its window, and also while that
        // window is made anew: the keyboard is held on the server meanwhile and its keys are
        // handed on here. Observed before the panels' windows are, so the hold is asked for
        // before a window shows.
        // The keyboard is held while either wants it.
        struct KeyboardHolds {
            std::weak_ptr<X11Connection> connection;
            bool panel = false;
            int recorders = 0;
            void apply() {
                if (auto c = connection.lock()) c->holdKeyboard(panel || recorders > 0);
            }
        };
        auto holds = std::make_shared<KeyboardHolds>();
        holds->connection = env.x11->connection;
        env.keyPanelHold = env.panels->observeChanges([panels = std::weak_ptr(env.panels), holds] {
            auto host = panels.lock();
            auto key = host ? host->keyPanel() : nullptr;
            holds->panel = key && key->isVisible();
            holds->apply();
        });
        // A recorder must see a combination the window manager grabs, which would never come
        // to the program's window: an active grab of the whole keyboard outranks its grab.
        s.holdAllKeys = [holds]() -> SubscriptionToken {
            ++holds->recorders;
            holds->apply();
            return std::make_unique<Subscription>([holds] {
                --holds->recorders;
                holds->apply();
            });
        };
        env.x11->hotKeys->setHeldKeyHandler([router = std::weak_ptr(env.localKeys)](uint32_t code, uint64_t flags) {
            if (auto r = router.lock()) r->route(code, flags);
        });
    } else {
        env.localKeys = std::make_shared<LocalKeyRouter>(env.desktop->inputEvents);
    }
    std::weak_ptr<UIPreferences> preferences = s.uiPreferences;
    s.writeHighlightGallery = [preferences](HighlightSettings& settings, const std::string& path) {
        auto prefs = preferences.lock();
        gallery::writeHighlightGallery(settings, path, prefs && prefs->reduceTransparency());
    };
    s.writeRadialImage = [](const std::string& path) { radialring::renderImage(path); };
    return env;
}

int runQuorbelle(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    // The usage needs no display, no settings folder and no other copy.
    if (wantsHelp(arguments)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // One copy per settings folder: two would each overwrite what the other saved. Taken
    // before anything is read from the folder; a later start hands over and ends.
    LinuxFileSystem files;
    const auto folder = jsonfile::folder(files);
    auto single = SingleInstance::start(folder);
    std::optional<std::string> withoutSaving;
    switch (single.outcome) {
    case SingleInstance::Outcome::first: break;
    case SingleInstance::Outcome::handedOver:
        std::printf("Quorbelle is already running: it opened its settings window\n");
        return 0;
    case SingleInstance::Outcome::unanswered:
        std::fprintf(stderr, "quorbelle: another copy runs with the settings in %s but cannot be reached: %s\n",
                     folder.c_str(), single.problem.c_str());
        return 1;
    case SingleInstance::Outcome::failed:
        // Another copy may be running unseen: this one must not overwrite what that one saves.
        withoutSaving = "no lock on the settings folder could be held: " + single.problem;
        std::fprintf(stderr, "quorbelle: settings are not saved during this run: %s\n", single.problem.c_str());
        break;
    }
    // Checked before Qt starts: without a display Qt itself would end the program.
    if (wantsX11(arguments)) {
        if (auto check = X11Desktop::open(); !check) {
            std::fprintf(stderr, "quorbelle --x11: %s\n", check.error().description.c_str());
            return 1;
        }
    }
    const bool signalsCaught = catchQuitSignals();
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Quorbelle"));
    app.setQuitOnLastWindowClosed(false);  // a menu-bar program: windows come and go
    if (signalsCaught) quitOnSignals(app);

    log::setSink(std::make_shared<LinuxLogSink>(logLevel(arguments)));
    for (const auto& note : single.notes) log::error(note);
    auto env = makeAppEnvironment(arguments, nullptr, withoutSaving);
    if (env.startError) {
        std::fprintf(stderr, "quorbelle --x11: %s\n", env.startError->c_str());
        log::setSink(nullptr);
        return 1;
    }
    setKeyboardLayout(env.services.keyboardLayout);

    int code = 0;
    {
        AppDelegate delegate(env.services);
        std::unique_ptr<SimDesktopView> view;
        // On X11 the panels are windows of the desktop.
        std::unique_ptr<PanelWindows> panelWindows;
        std::unique_ptr<StatusGridButton> gridButton;
        std::unique_ptr<X11CompositingWatch> compositing;
        std::unique_ptr<X11SelectionWatch> trayManager;  // goes before the button it makes
        if (env.x11) {
            // Panels' pictures (megabytes each at a display's size) are made and freed over and
            // over: with a fixed threshold every one is mapped on its own and goes back to the
            // system when freed, where the heap's sliding one would keep it resident after the
            // first was freed.
#if defined(__GLIBC__)
            ::mallopt(M_MMAP_THRESHOLD, kPictureMapThreshold);
#endif
            // Without a tray the grid stands on the screen in the status item's place, and
            // the two follow the tray manager as it comes and goes (a desktop's panel
            // restarted, another window manager taking over).
            auto followTray = [&delegate, &gridButton, displays = env.services.displays](bool tray) {
                delegate.menuBarExtra().setTrayShown(tray);
                if (tray) {
                    gridButton.reset();
                } else if (!gridButton) {
                    gridButton = std::make_unique<StatusGridButton>(displays, delegate.menuBarExtra().menu());
                    gridButton->show();
                }
            };
            if (!delegate.menuBarExtra().trayIcon()) followTray(false);
            trayManager = std::make_unique<X11SelectionWatch>(
                env.x11->connection, "_NET_SYSTEM_TRAY_S", [followTray](xcb_window_t owner) {
                    log::info(owner != XCB_NONE ? "x11: a tray came: the grid goes into it" : "x11: the tray went: the grid stands on the screen");
                    followTray(owner != XCB_NONE);
                });
            // A compositing manager may come and go while the program runs: the panels follow.
            compositing = std::make_unique<X11CompositingWatch>(env.x11->connection, env.services.runLoop, [&panelWindows](bool composited) {
                if (panelWindows) panelWindows->setComposited(composited);
                log::info(composited ? "x11: a compositing manager came: the panels blend"
                                     : "x11: the compositing manager went: the panels are cut to their opaque parts");
            });
            panelWindows = std::make_unique<PanelWindows>(env.panels, compositing->composited(), env.services.runLoop);
            // The edges' and labels' pictures the overlay keeps for its next drawing (a
            // display-sized lit zone's among them) go with the panels' own.
            panelWindows->setPicturesLetGo([] { glass::clearEdgeCache(); });
            // A display's overlay drawn anew (after it let go of its picture) takes tens of
            // milliseconds: on the pool, the main loop meanwhile takes keys and moves windows.
            panelWindows->setDrawsLargePicturesAside(true);
            // The grid editor floats above its live preview: the overlay leaves its frame out.
            env.windows->setRaisedFramesChanged([&panelWindows, windows = env.windows.get()] {
                if (!panelWindows) return;
                std::vector<PanelWindows::RaisedWindow> raised;
                for (const auto& w : windows->raisedFrames()) raised.push_back({w.level, w.frame});
                panelWindows->setRaisedWindows(raised);
            });
        }
        if (env.desktop) {
            // The simulated desktop, shown beside the tray icon; its menu bar holds the
            // program's item too, the way to the menu where there is no tray.
            view = std::make_unique<SimDesktopView>(env.desktop, delegate.menuBarExtra().menu());
            view->followWindowWrites();
            view->showPanels(env.panels);
            view->drawPanelsLegibly(true);
            if (QScreen* screen = QGuiApplication::primaryScreen())
                view->resize(SimDesktopView::openingSize(screen->availableGeometry().size()));
            env.windows->setLocator([v = view.get()](Point p) { return v->globalPosition(p); });
            if (!delegate.menuBarExtra().trayIcon())
                QObject::connect(view.get(), &SimDesktopView::closed, &app, &QCoreApplication::quit);
            view->show();
        }
        // A later start asks this copy to show itself: its settings window comes up.
        std::unique_ptr<QSocketNotifier> handOvers;
        if (single.instance && single.instance->listeningDescriptor() >= 0) {
            handOvers = std::make_unique<QSocketNotifier>(single.instance->listeningDescriptor(),
                                                          QSocketNotifier::Read);
            QObject::connect(handOvers.get(), &QSocketNotifier::activated, &delegate, [&] {
                single.instance->serve([&] {
                    delegate.applicationDidFinishLaunching();  // once: it may not have run yet
                    log::info("Another start of Quorbelle: showing the settings window");
                    delegate.model()->requestedPane = std::nullopt;
                    delegate.model()->settings().show();
                });
            });
        }
        delegate.scheduleLaunch();
        code = app.exec();
        // The windows closed from here on tell the panels nothing: they go first.
        env.windows->setRaisedFramesChanged(nullptr);
    }
    // The model is gone; the work it handed to the loop and everything that work holds on to
    // go next, while the application object still stands: none of it may end inside Qt's own
    // clean-up of its event queue.
    if (auto loop = std::dynamic_pointer_cast<QtRunLoop>(env.services.runLoop)) loop->dropPending();
    env = AppEnvironment();
    setKeyboardLayout(nullptr);
    log::setSink(nullptr);
    return code;
}

} // namespace qb
