// The action dispatcher, the one reporting routine of single-window moves, batch moves,
// and remembering a window's place.
#include "Quorbelle/AppModel.h"

#include "WindowCore/Format.h"
#include "WindowCore/Geometry.h"
#include "WindowCore/GridEngine.h"
#include "WindowCore/LayoutEngine.h"
#include "WindowCore/Logger.h"
#include "WindowCore/ShapePlacer.h"
#include "WindowCore/ShownName.h"
#include "WindowCore/WindowMover.h"

#include <cmath>

namespace qb {

namespace {

std::string rectText(const Rect& r) {
    return "(" + formatDouble(r.origin.x) + ", " + formatDouble(r.origin.y) + ", " + formatDouble(r.size.width) +
           " × " + formatDouble(r.size.height) + ")";
}

// The controller's answer as the move log line shows it.
std::string answerText(const WindowControlResult& result) {
    if (result.ok()) {
        const auto& o = result.outcome();
        return "requested " + rectText(o.requested) + ", now " + (o.actual ? rectText(*o.actual) : "unreadable");
    }
    switch (result.error()) {
    case WindowControlError::notTrusted: return "notTrusted";
    case WindowControlError::noWindow: return "noWindow";
    case WindowControlError::noFrame: return "noFrame";
    case WindowControlError::noTarget: return "noTarget";
    }
    return "?";
}

// The move request of a window-moving shortcut action.
AppModel::MoveRequest requestFor(ShortcutAction action) {
    using A = ShortcutAction;
    if (auto n = shortcutaction::zoneNumber(action)) return GridAction::zone(*n);
    switch (action) {
    case A::cycleNext: return GridAction::cycleNext();
    case A::cyclePrevious: return GridAction::cyclePrevious();
    case A::nextZone: return GridAction::nextZone();
    case A::previousZone: return GridAction::previousZone();
    case A::zoneUp: return GridAction::zoneUp();
    case A::zoneDown: return GridAction::zoneDown();
    case A::growWidth: return GridAction::growWidth();
    case A::shrinkWidth: return GridAction::shrinkWidth();
    case A::growHeight: return GridAction::growHeight();
    case A::shrinkHeight: return GridAction::shrinkHeight();
    case A::nextDisplay: return WindowAction::nextDisplay;
    case A::previousDisplay: return WindowAction::previousDisplay;
    case A::maximize: return WindowAction::maximize;
    default: return WindowAction::center;
    }
}

bool movesWindow(ShortcutAction action) {
    using A = ShortcutAction;
    switch (action) {
    case A::restoreWindows: case A::showMenu: case A::applyRules: case A::rememberPlace: case A::fitShape:
    case A::arrange: case A::shuffle: case A::captureProject: case A::focusMode: case A::spaceNext:
    case A::spacePrevious:
        return false;
    default:
        return true;
    }
}

} // namespace

std::optional<FocusTracker::Entry> AppModel::entry(const Source& source) {
    switch (source.kind) {
    case Source::Kind::captured: return source.entry;
    case Source::Kind::hotkey: return focus().current();
    case Source::Kind::menu: return focus().menuTargetOrCurrent();
    }
    return std::nullopt;
}

void AppModel::perform(ShortcutAction action, Source source) {
    using A = ShortcutAction;
    if (movesWindow(action)) {
        // The only group whose access check is made here; the others leave it to the code
        // they call.
        if (!isTrusted) {
            onboarding().show();
            return;
        }
        auto target = entry(source);
        if (!target) {
            lastResult = std::string("No window to arrange");
            return;
        }
        performMove(shortcutaction::title(action), *target, requestFor(action));
        return;
    }
    // The other tools read window frames or move windows themselves: they wait for a move
    // under way. The menu at the pointer only shows.
    if (moveUnderWay_ && action != A::showMenu) {
        std::weak_ptr<AppModel> weak = weak_from_this();
        afterMoves([weak, action, source] {
            if (auto self = weak.lock()) self->perform(action, source);
        });
        return;
    }
    switch (action) {
    case A::restoreWindows: restorer().restoreNow(); break;
    case A::showMenu: cursorMenu().show(focus().current()); break;
    case A::applyRules: {
        auto applied = ruleController().applyAll();
        // Told once the rules' moves have ended, after their own reports.
        std::weak_ptr<AppModel> weak = weak_from_this();
        afterMoves([weak, applied] {
            auto self = weak.lock();
            if (!self) return;
            int n = applied.count;
            if (n > 0) self->lastResult = "Applied " + std::to_string(n) + " app rule" + (n == 1 ? "" : "s");
            // A rule whose move failed has left its own failure as the result; it stays.
            else if (!applied.moveFailed) self->lastResult = std::string("No app rules to apply right now");
        });
        break;
    }
    case A::rememberPlace: rememberPlace(source); break;
    case A::fitShape: {
        auto target = entry(source);
        if (!target) {
            lastResult = std::string("No window to fit");
            break;
        }
        fitShape(*target);
        break;
    }
    case A::arrange: arranger().arrange(); break;
    case A::shuffle: arranger().shuffle(); break;
    case A::captureProject: captureProject(); break;
    case A::focusMode:
        if (focusMode().isOn()) focusMode().turnOff();
        else focusMode().turnOn();
        focusModeOn = focusMode().isOn();
        break;
    case A::spaceNext: spaces().moveBy(source.kind == Source::Kind::menu, +1); break;
    case A::spacePrevious: spaces().moveBy(source.kind == Source::Kind::menu, -1); break;
    default: break;
    }
}

bool AppModel::moveQueuedFor(const AXWindow& window) const {
    for (const auto& q : queuedMoves_)
        if (!q.action && q.entry.window && q.entry.window->isSame(window)) return true;
    return false;
}

void AppModel::afterMoves(std::function<void()> action) {
    if (!moveUnderWay_ && queuedMoves_.empty()) {
        action();
        return;
    }
    queuedMoves_.push_back({{}, {}, {}, std::move(action)});
}

void AppModel::runQueuedMoves() {
    if (drainingMoves_) return;
    drainingMoves_ = true;
    // Each queued move or action runs once the one before it has ended; one that starts an
    // animation leaves the rest for its end.
    while (!moveUnderWay_ && !queuedMoves_.empty()) {
        QueuedMove next = std::move(queuedMoves_.front());
        queuedMoves_.pop_front();
        if (next.action) next.action();
        else moveOnce(next.title, next.entry, next.request, {});
    }
    drainingMoves_ = false;
}

bool AppModel::performMove(const std::string& title, const FocusTracker::Entry& target, const MoveRequest& request) {
    if (moveUnderWay_ || !queuedMoves_.empty()) {
        // A move is under way (this came in during its animation or while its window settles):
        // this one follows it, or supersedes it when it is for the same window, at once; a key
        // held down then moves the window at the key's pace.
        queuedMoves_.push_back({title, target, request});
        controller().endSupersededMoves();
        return true;
    }
    auto result = std::make_shared<std::optional<bool>>();
    moveOnce(title, target, request, [result](bool moved) { *result = moved; });
    // Ended at once (no animation): its answer; otherwise under way.
    return result->value_or(true);
}

namespace {

bool windowClosed(const WindowElementRef& window) {
    auto* ax = dynamic_cast<AXWindow*>(window.get());
    return ax && ax->isClosed();
}

std::string closedText(const std::string& appName) { return "Couldn’t move " + isolatedName(appName) + ": its window closed"; }

} // namespace

void AppModel::moveOnce(const std::string& title, const FocusTracker::Entry& target, const MoveRequest& request,
                        std::function<void(bool)> finished) {
    std::string appName = target.app.localizedName.value_or("App");
    WindowElementRef window = target.window;
    // A move of this window cut short on its way: the new target is reckoned from where that
    // one was going, so that keys pressed quickly add up as if each move had ended.
    std::optional<Rect> from;
    if (supersededTarget_ && target.window && supersededTarget_->first->isSame(*target.window))
        from = supersededTarget_->second;
    supersededTarget_.reset();
    std::optional<LimitedPlace> limited;
    for (const LimitedPlace& place : limitedPlaces_)
        if (target.window && place.window->isSame(*target.window)) limited = place;
    auto startFrom = [from, limited](const std::vector<Display>& displays, const Rect& frame) {
        if (from) return *from;
        if (limited) {
            const double h = Geometry::primaryHeight(displays);
            if (limited->holds(Geometry::flipped(frame, h))) return Geometry::flipped(limited->asked, h);
        }
        return frame;
    };
    std::weak_ptr<AppModel> weak = weak_from_this();
    std::shared_ptr<AXWindow> axWindow = target.window;
    auto previousCheck = controller().superseded;
    if (axWindow)
        controller().superseded = [weak, axWindow] {
            auto self = weak.lock();
            return self && self->moveQueuedFor(*axWindow);
        };
    moveUnderWay_ = true;
    auto done = [weak, title, appName, axWindow, finished](const WindowControlResult& answer) {
        auto self = weak.lock();
        if (!self) return;
        self->moveUnderWay_ = false;
        bool moved = self->reportMove(title, appName, axWindow, answer);
        if (finished) finished(moved);
        // The moves and actions that came in meanwhile, in order.
        self->runQueuedMoves();
    };
    if (auto action = std::get_if<WindowAction>(&request)) {
        WindowAction a = *action;
        controller().applyFrame(
            window,
            [a, startFrom](const std::vector<Display>& displays, const Rect& frame) {
                return LayoutEngine::frame(a, displays, startFrom(displays, frame));
            },
            done);
    } else if (auto gridAction = std::get_if<GridAction>(&request)) {
        GridAction a = *gridAction;
        controller().applyFrame(
            window,
            [this, a, startFrom](const std::vector<Display>& displays, const Rect& frame) {
                return GridEngine::apply(a, startFrom(displays, frame), displays,
                                         [this](const Display& d) { return grids().grid(d); });
            },
            done);
    } else {
        Rect frame = std::get<Rect>(request);
        controller().applyFrame(
            window, [frame](const std::vector<Display>&, const Rect&) { return std::optional<Rect>(frame); }, done);
    }
    controller().superseded = previousCheck;
}

bool AppModel::reportMove(const std::string& title, const std::string& appName,
                          const std::shared_ptr<AXWindow>& axWindow, const WindowControlResult& result) {
    const WindowControlResult* answer = &result;
    if (answer->ok() && answer->outcome().superseded) {
        // The newer action reports; this one leaves its target for it to start from.
        log::info(format("%s on %s → superseded", title.c_str(), appName.c_str()));
        Rect screen = Geometry::flipped(answer->outcome().requested, Geometry::primaryHeight(displays.get()));
        supersededTarget_ = std::make_pair(axWindow, screen);
        return false;
    }
    log::info(format("%s on %s → %s", title.c_str(), appName.c_str(), answerText(*answer).c_str()));
    if (!answer->ok()) {
        switch (answer->error()) {
        case WindowControlError::notTrusted: onboarding().show(); break;
        case WindowControlError::noWindow: lastResult = isolatedName(appName) + " has no window to move"; break;
        case WindowControlError::noFrame:
            lastResult = windowClosed(axWindow) ? closedText(appName)
                                              : isolatedName(appName) + " did not report its window frame";
            break;
        case WindowControlError::noTarget: lastResult = "Nothing to do for " + title; break;
        }
        return false;
    }
    const MoveOutcome& outcome = answer->outcome();
    if (!outcome.actual) {
        // Gone before its frame could be read back (closed meanwhile): no move to report.
        lastResult = isolatedName(appName) + " has no window to move";
        return false;
    }
    if (outcome.wasInPlace() && !outcome.isExact()) {
        // Already where this move puts it, as near the target as its size steps or minimum
        // let it come: nothing failed, there was nothing to do.
        lastResult = "Nothing to do for " + title;
        return false;
    }
    if (outcome.leftInPlace()) {
        // The application undid the move, or refused it: the window is where it was.
        lastResult = "Couldn’t move " + isolatedName(appName);
        return false;
    }
    rememberLimitedPlace(axWindow, outcome);
    restorer().takeSnapshotAfterMove("after " + title);
    lastResult = title + " → " + isolatedName(appName) + (outcome.isExact() ? "" : " (app limited the size)");
    return true;
}

void AppModel::rememberLimitedPlace(const std::shared_ptr<AXWindow>& window, const MoveOutcome& outcome) {
    if (!window) return;
    std::erase_if(limitedPlaces_, [&](const LimitedPlace& place) { return place.window->isSame(*window); });
    if (outcome.isExact() || !outcome.actual) return;
    limitedPlaces_.push_back({window, outcome.requested, *outcome.actual, outcome.within});
    constexpr size_t kKept = 12;
    if (limitedPlaces_.size() > kKept) limitedPlaces_.erase(limitedPlaces_.begin());
}

bool AppModel::LimitedPlace::holds(const Rect& frame) const {
    // An application may settle its size a moment after the move was read back (a toolkit
    // laying out its header bar once more grows the window by a few pixels, or shrinks it
    // back). Its size must be one the application's limits explain: a side it took as asked
    // keeps its length, and one its limits decided stays on the side of the asked length
    // they held it to (a minimum larger, a maximum or size steps smaller), which the user
    // cannot take it past either. A resize of a side taken as asked is the user's.
    auto near = [](double a, double b) { return std::fabs(a - b) <= 1; };
    auto explained = [&](double now, double ended, double wanted) {
        if (near(now, ended)) return true;
        if (ended > wanted + 0.5) return now > wanted + 0.5;
        if (ended < wanted - 0.5) return now < wanted - 0.5;
        return false;
    };
    if (!explained(frame.width(), reached.width(), asked.width()) ||
        !explained(frame.height(), reached.height(), asked.height()))
        return false;
    // And it must sit where the move left it: its top-left corner kept (it grew or shrank in
    // place), or where a move into the asked place puts a window of its size (the window
    // manager kept it on the monitor as it grew). A window the user dragged is at neither.
    const Rect placed = WindowMover::placement(asked, frame.size, within);
    return (near(frame.minX(), reached.minX()) && near(frame.minY(), reached.minY())) ||
           (near(frame.minX(), placed.minX()) && near(frame.minY(), placed.minY()));
}

bool AppModel::moveWindow(const std::string& title, const FocusTracker::Entry& target, const Rect& frame) {
    return performMove(title, target, frame);
}

void AppModel::performWindowAction(WindowAction action) {
    auto target = focus().current();
    if (!target && !focus().history().empty()) target = focus().history().back();
    if (!target) return;
    static const std::map<WindowAction, const char*> titles = {
        {WindowAction::leftHalf, "Left Half"},       {WindowAction::rightHalf, "Right Half"},
        {WindowAction::topHalf, "Top Half"},         {WindowAction::bottomHalf, "Bottom Half"},
        {WindowAction::maximize, "Maximize"},        {WindowAction::center, "Center"},
        {WindowAction::nextDisplay, "Move to Next Display"},
        {WindowAction::previousDisplay, "Move to Previous Display"},
    };
    performMove(titles.at(action), *target, action);
}

bool AppModel::fitShape(const FocusTracker::Entry& target) {
    std::string appName = target.app.localizedName.value_or("App");
    std::optional<AppShape> shape;
    if (target.app.bundleIdentifier) shape = shapes().shape(*target.app.bundleIdentifier);
    if (!shape) {
        lastResult = isolatedName(appName) + " has no shape yet — pick one under Shape in the menu";
        return false;
    }
    // An entry without a window has no frame to read.
    auto frame = target.window ? target.window->frame() : std::nullopt;
    if (!frame) return false;
    const auto current = displays.get();
    Rect screen = Geometry::flipped(*frame, Geometry::primaryHeight(current));
    auto display = Geometry::display(screen, current);
    if (!display) return false;
    ShapeWidths widths = shapes().data.widths;
    // A remembered width stands in for the shape's own width, for this fit only; a canvas
    // takes all the width it can, whatever was remembered.
    if (rememberSizes && *shape != AppShape::canvas) {
        if (auto remembered = sizes().preferredWidth(*target.app.bundleIdentifier, *display))
            widths.setWidth(*shape, *remembered / ShapePlacer::pointsPerMillimetre(*display));
    }
    Rect placed = ShapePlacer::frame(*shape, *display, grids().grid(*display), widths, screen);
    moveWindow(std::string("Fit ") + AppShapes::title(*shape),
               FocusTracker::Entry{target.window, target.app, services_.runLoop->now()}, placed);
    return true;
}

void AppModel::moveToZone(int index, Source source) {
    if (auto action = shortcutaction::fromRawValue("zone" + std::to_string(index + 1))) {
        perform(*action, source);
        return;
    }
    auto target = entry(source);
    if (!target) return;
    // No access check here: without access the controller answers notTrusted.
    performMove("Zone " + std::to_string(index + 1), *target, GridAction::zone(index + 1));
}

RunningApplication AppModel::applicationOf(const AXWindow& window) {
    auto& workspace = *services_.workspace;
    auto app = workspace.application(window.pid());
    if (!app) app = workspace.application(workspace.currentProcessIdentifier());
    if (!app) app = RunningApplication{workspace.currentProcessIdentifier(), std::nullopt, std::string("Quorbelle")};
    return *app;
}

void AppModel::snap(const std::shared_ptr<AXWindow>& window, const Rect& frame,
                    const std::optional<RunningApplication>& app) {
    if (!window) return;
    moveWindow("Snap", FocusTracker::Entry{window, app.value_or(applicationOf(*window)), services_.runLoop->now()}, frame);
}

int AppModel::applyMoves(const std::vector<BatchMove>& moves, const std::string& label, std::function<void()> then) {
    if (moves.empty()) return 0;
    // Access is asked now, so that the caller learns at once that nothing will move.
    const int count = controller().isTrusted() ? int(moves.size()) : 0;
    if (moveUnderWay_ || !queuedMoves_.empty()) {
        std::weak_ptr<AppModel> weak = weak_from_this();
        queuedMoves_.push_back({{}, {}, {}, [weak, moves, label, then] {
                                    if (auto self = weak.lock()) self->startBatch(moves, label, then);
                                }});
        return count;
    }
    startBatch(moves, label, std::move(then));
    return count;
}

void AppModel::startBatch(const std::vector<BatchMove>& moves, const std::string& label, std::function<void()> then) {
    std::vector<WindowMove> pairs;
    pairs.reserve(moves.size());
    for (const auto& m : moves) pairs.push_back({m.window, m.target});
    std::vector<std::string> names;
    for (const auto& m : moves) names.push_back(m.app.localizedName.value_or(""));
    std::weak_ptr<AppModel> weak = weak_from_this();
    moveUnderWay_ = true;
    controller().move(pairs, [weak, names, label, then](std::vector<MoveOutcome> outcomes) {
        auto self = weak.lock();
        if (!self) return;
        self->moveUnderWay_ = false;
        for (size_t i = 0; i < outcomes.size() && i < names.size(); ++i)
            log::info(format("%s on %s → exact=%d", label.c_str(), names[i].c_str(), outcomes[i].isExact() ? 1 : 0));
        self->restorer().takeSnapshotAfterMove("after " + label);
        if (then) then();
        self->runQueuedMoves();
    });
}

void AppModel::captureProject() {
    if (!projectCapture_) projectCapture_ = std::make_unique<ProjectCapture>(*this);
    projectCapture_->capture();
}

// ---- Remembered place and monitor names ------------------------------------------------

void AppModel::rememberPlace(Source source) {
    auto target = entry(source);
    std::optional<Rect> frame;
    if (target && target->app.bundleIdentifier && target->window) frame = target->window->frame();
    if (!frame) {
        lastResult = std::string("No window to remember");
        return;
    }
    const std::string bundleID = *target->app.bundleIdentifier;
    const auto& current = displays.get();
    Rect screen = Geometry::flipped(*frame, Geometry::primaryHeight(current));
    std::string name = target->app.localizedName.value_or(bundleID);
    auto rule = AppRule::make(bundleID, name, screen, current, [this](const Display& d) { return grids().grid(d); },
                              *services_.uuids);
    if (!rule) return;
    // A rule the application had keeps its identity and its launch setting.
    if (auto old = rules().rule(bundleID)) {
        rule->id = old->id;
        rule->onLaunch = old->onLaunch;
    }
    rules().upsert(*rule);
    changed.notify();
    lastResult = isolatedName(name) + " will open in " + ruleDestination(*rule);
    if (auto ruleFrame = rule->frame(current))
        moveWindow("Rule: " + isolatedName(rule->zoneName), FocusTracker::Entry{target->window, target->app, services_.runLoop->now()},
                   *ruleFrame);
}

std::string AppModel::monitorName(const Display& display) {
    if (auto known = watcher().registry().known(display.monitorID)) return known->displayName();
    return display.name;
}

Placement AppModel::defaultPlacement(int index) {
    const auto& current = displays.get();
    if (current.empty()) return Placement{};
    const Display* main = &current.front();
    for (const auto& d : current)
        if (d.isPrimary()) {
            main = &d;
            break;
        }
    GridSpec grid = grids().grid(*main);
    auto zones = grid.zones();
    // A grid without zones has none to offer: the placement names the monitor only.
    if (zones.empty()) {
        Placement p;
        p.monitorID = main->monitorID;
        return p;
    }
    long n = long(zones.size());
    const Zone& zone = zones[size_t(((index % n) + n) % n)];
    return Placement::inZone(grid, zone.cells, zone.name, main->monitorID);
}

} // namespace qb
