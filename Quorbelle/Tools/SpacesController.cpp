#include "Quorbelle/Tools/SpacesController.h"

#include "Quorbelle/AppModel.h"
#include "WindowCore/Format.h"
#include "WindowCore/Geometry.h"
#include "WindowCore/Logger.h"
#include "WindowCore/ShownName.h"

#include <algorithm>
#include <cctype>

namespace qb {

namespace {

const char* boolText(bool b) { return b ? "true" : "false"; }

bool equalIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The step as its case with its values: "desktop(3)", "arrows(right: true, count: 2)".
std::string stepText(const SpaceMovePlan::Step& step) {
    if (step.kind == SpaceMovePlan::Step::Kind::desktop) return "desktop(" + std::to_string(step.desktop) + ")";
    return std::string("arrows(right: ") + boolText(step.right) + ", count: " + std::to_string(step.count) + ")";
}

} // namespace

SpacesController::SpacesController(AppModel& model)
    : model_(model), reader_(std::make_unique<SpacesReader>(model.services().spaces)) {}

SpacesController::~SpacesController() = default;

// ---- The move routine ----------------------------------------------------------------

void SpacesController::moveBy(bool fromMenu, int delta) {
    move(fromMenu, [delta](int from) { return from + delta; });
}
void SpacesController::moveNext(bool fromMenu) {
    move(fromMenu, [](int from) { return from + 1; });
}
void SpacesController::movePrevious(bool fromMenu) {
    move(fromMenu, [](int from) { return from - 1; });
}
void SpacesController::moveTo(bool fromMenu, int n) {
    move(fromMenu, [n](int) { return n; });
}

void SpacesController::move(bool fromMenu, const std::function<int(int from)>& target) {
    AppModel& model = model_;
    auto report = [&](std::string text) { model.lastResult = std::move(text); };
    // An X session has no Spaces to move a window to, whatever the setting says.
    if (model.services().x11Session) {
        report(kNotOnX11);
        return;
    }
    // 1. A pending override waits for a request that gets past this check.
    if (!model.spacesEnabled) {
        report("Spaces is off — Settings → General → Spaces (experimental)");
        return;
    }
    // 2.
    std::optional<FocusTracker::Entry> entry;
    if (override)
        entry = override;
    else
        entry = fromMenu ? model.focus().menuTargetOrCurrent() : model.focus().current();
    override.reset();
    // 3. A request while another move is under way is not about a missing window.
    if (busy) {
        report(kMoveUnderWay);
        return;
    }
    std::optional<Rect> frame;
    if (model.isTrusted && entry && entry->window) frame = entry->window->frame();
    if (!frame) {
        report("No window to move");
        return;
    }
    // 4.
    if (entry->window->isFullscreen()) {
        report("Full-screen windows have their own Space");
        return;
    }
    // 5.
    const std::vector<Display>& displays = model.displays.get();
    auto display = Geometry::display(Geometry::flipped(*frame, Geometry::primaryHeight(displays)), displays);
    std::optional<DisplaySpaces> spaces;
    if (display) spaces = displaySpaces(*display);
    std::optional<int> from = spaces ? spaces->currentDesktopIndex() : std::nullopt;
    if (!from) {
        report("Couldn’t read the Spaces of this monitor");
        return;
    }
    // 6.
    auto desktops = spaces->desktops();
    int count = int(desktops.size());
    if (count < 2) {
        report("Only one desktop — add more in Mission Control");
        return;
    }
    // 7.
    int to = target(*from);
    if (to < 1) {
        report("Already on the first desktop");
        return;
    }
    if (to > count) {
        report("Already on the last desktop");
        return;
    }
    // No caller asks for the desktop the window is on; say so rather than blame a shortcut.
    if (to == *from) {
        report("Already on Desktop " + std::to_string(to));
        return;
    }
    // 8.
    DesktopHotkeys hotkeys = reader().desktopHotkeys();
    auto step = SpaceMovePlan::step(*from, to, hotkeys.desktops, hotkeys.arrows);
    if (!step) {
        report("Turn on “Move left/right a space” in System Settings → Keyboard → Shortcuts → Mission Control");
        return;
    }
    // 9.
    busy = true;
    MoveRequest request{*entry,
                        *frame,
                        *step,
                        *from,
                        to,
                        desktops[size_t(to - 1)].id,
                        entry->window->windowNumber(),
                        entry->app.localizedName.value_or("Window")};
    // 10.
    model.services().workspace->activate(entry->app.pid);
    entry->window->raise();
    // 11.
    std::weak_ptr<SpacesController*> weak = self_;
    model.services().runLoop->asyncAfter(kGrabDelay, [weak, request] {
        if (auto self = weak.lock()) (*self)->startMove(request);
    });
}

void SpacesController::startMove(const MoveRequest& request) {
    // 1.
    Rect frame = request.entry.window->frame().value_or(request.startFrame);
    // 2.
    auto grab = findGrabPoint(*request.entry.window, frame);
    if (!grab) {
        busy = false;
        model_.lastResult = "Couldn’t find a free spot on " + isolatedName(request.appName) + "’s title bar";
        return;
    }
    // 3.
    log::info(format("spaces: moving %s desktop %ld → %ld via %s grab %s", request.appName.c_str(), long(request.from),
                     long(request.to), stepText(request.step).c_str(), formatPoint(*grab).c_str()));
    // 4. The gesture sleeps between its events, so it runs off the main loop; the check
    // comes back to the main loop.
    if (!queue_) queue_ = model_.services().runLoop->makeSerialQueue(kGestureQueueLabel);
    std::weak_ptr<SpacesController*> weak = self_;
    std::weak_ptr<RunLoop> weakLoop = model_.services().runLoop;
    auto input = model_.services().syntheticInput;
    auto sleeper = model_.services().gestureSleeper;
    Point at = *grab;
    queue_->async([weak, weakLoop, input, sleeper, request, at] {
        if (input && sleeper) performGesture(*input, *sleeper, request.step, at);
        auto loop = weakLoop.lock();
        if (!loop) return;
        loop->async([weak, weakLoop, request] {
            auto loop = weakLoop.lock();
            if (!loop || weak.expired()) return;
            loop->asyncAfter(kArrivalDelay, [weak, request] {
                if (auto self = weak.lock()) (*self)->checkArrival(request);
            });
        });
    });
}

void SpacesController::checkArrival(const MoveRequest& request) {
    // 1.
    busy = false;
    // 2. Without the window's number the window server cannot be asked where it is: that
    // is said as it is, never as a success.
    if (!request.windowNumber) {
        // The gesture carried the window a few points to the right, wherever it is now.
        request.entry.window->setPosition(request.startFrame.origin);
        model_.lastResult = "Couldn’t check that " + request.appName + " reached Desktop " + std::to_string(request.to);
        log::info("spaces: arrived=unknown (no window number)");
        return;
    }
    auto spaces = reader().spacesForWindow(*request.windowNumber);
    const bool arrived = std::find(spaces.begin(), spaces.end(), request.targetSpace) != spaces.end();
    // 3-4.
    if (arrived) {
        // The gesture carried the window a few points to the right: put it back.
        request.entry.window->setPosition(request.startFrame.origin);
        model_.lastResult = "Moved " + isolatedName(request.appName) + " to Desktop " + std::to_string(request.to);
    } else {
        model_.lastResult = "Couldn’t move " + isolatedName(request.appName) + " to Desktop " + std::to_string(request.to);
    }
    // 5.
    log::info(format("spaces: arrived=%s", boolText(arrived)));
}

// ---- Status lines --------------------------------------------------------------------

std::vector<std::string> SpacesController::desktopLines() {
    if (model_.services().x11Session) return {kNotOnX11};
    if (!reader().isAvailable()) return {"Not available on this macOS"};
    std::vector<std::string> lines;
    for (const auto& display : model_.displays.get()) lines.push_back(desktopLine(display));
    return lines;
}

std::string SpacesController::desktopLine(const Display& display) {
    std::string name = model_.monitorName(display);
    auto spaces = displaySpaces(display);
    if (!spaces) return name + ": —";
    size_t n = spaces->desktops().size();
    size_t k = std::count_if(spaces->spaces.begin(), spaces->spaces.end(),
                             [](const SpaceInfo& s) { return s.kind == SpaceInfo::Kind::fullscreen; });
    std::string text;
    if (auto i = spaces->currentDesktopIndex())
        text = "Desktop " + std::to_string(*i) + " of " + std::to_string(n);
    else
        text = "a full-screen app (" + std::to_string(n) + " desktops)";
    std::string line = name + ": " + text;
    if (k > 0) line += " · " + std::to_string(k) + " full-screen";
    return line;
}

std::optional<DisplaySpaces> SpacesController::displaySpaces(const Display& display) {
    for (auto& spaces : reader().displaySpaces())
        if (equalIgnoringCase(spaces.displayUUID, display.uuid)) return spaces;
    return std::nullopt;
}

// ---- Diagnostics -----------------------------------------------------------------------

void SpacesController::moveTest(const std::string& bundleID) {
    auto& workspace = *model_.services().workspace;
    auto apps = workspace.runningApplications();
    auto app = std::find_if(apps.begin(), apps.end(),
                            [&](const RunningApplication& a) { return a.bundleIdentifier == bundleID; });
    if (app == apps.end()) return;
    auto window = AXWindow::focusedStandard(model_.services().accessibility, app->pid);
    if (!window) return;
    auto loop = model_.services().runLoop;
    override = FocusTracker::Entry{window, *app, loop->now()};
    moveNext(false);
    std::weak_ptr<SpacesController*> weak = self_;
    RunningApplication owner = *app;
    loop->asyncAfter(kMoveTestReturnDelay, [weak, window, owner] {
        auto self = weak.lock();
        if (!self) return;
        SpacesController& controller = **self;
        controller.override = FocusTracker::Entry{window, owner, controller.model_.services().runLoop->now()};
        controller.movePrevious(false);
    });
}

void SpacesController::diagnose() {
    // 1-2.
    for (const auto& line : desktopLines()) log::info("spacestest: " + line);
    DesktopHotkeys hotkeys = reader().desktopHotkeys();
    std::string numbers;
    for (int n : hotkeys.desktops) numbers += (numbers.empty() ? "" : ", ") + std::to_string(n);
    log::info(format("spacestest: shortcuts left/right=%s desktops=[%s]", boolText(hotkeys.arrows), numbers.c_str()));
    // 3.
    auto target = model_.focus().current();
    if (!target || !target->window) return;
    auto frame = target->window->frame();
    if (!frame) return;
    // 4.
    const AXWindow& window = *target->window;
    std::string app = target->app.localizedName.value_or("?");
    auto lights = window.zoomButtonPoint();
    Point probe = lights.value_or(Point{frame->minX() + 70, frame->minY() + 14});
    // 5.
    for (long offset : {10L, 34L, 58L, 120L})
        log::info(format("spacestest:   %s at +%ld: %s", app.c_str(), offset,
                         window.describeHit(Point{probe.x + double(offset), probe.y}).c_str()));
    // 6.
    auto grab = findGrabPoint(window, *frame);
    log::info(format("spacestest: %s lights=%s grab=%s → %s", app.c_str(),
                     lights ? formatPoint(*lights).c_str() : "-", grab ? formatPoint(*grab).c_str() : "none",
                     grab ? window.describeHit(*grab).c_str() : "-"));
}

} // namespace qb
