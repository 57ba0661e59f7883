#include "Quorbelle/Tools/RadialMenuController.h"

#include "Quorbelle/AppModel.h"
#include "Quorbelle/Tools/DensePanelScale.h"
#include "WindowCore/Format.h"
#include "WindowCore/Geometry.h"
#include "WindowCore/Logger.h"

#include <algorithm>
#include <cmath>

namespace qb {

namespace {
// The family flag of a modifier key, by virtual key code; 0 for keys without one.
uint64_t familyFlag(uint32_t keyCode) {
    switch (keyCode) {
    case 56:
    case 60: return kEventFlagShift;
    case 59:
    case 62: return kEventFlagControl;
    case 58:
    case 61: return kEventFlagOption;
    case 55:
    case 54: return kEventFlagCommand;
    case 63: return kEventFlagFunction;
    default: return 0;
    }
}

std::string rectText(const Rect& r) {
    return format("{{%g, %g}, {%g, %g}}", r.origin.x, r.origin.y, r.size.width, r.size.height);
}
} // namespace

RadialMenuController::TriggerKey RadialMenuController::triggerKey(RadialTrigger trigger) {
    switch (trigger) {
    case RadialTrigger::off: return {std::nullopt, 0};
    case RadialTrigger::rightOption: return {61, kEventFlagOption};
    case RadialTrigger::rightCommand: return {54, kEventFlagCommand};
    case RadialTrigger::rightControl: return {62, kEventFlagControl};
    case RadialTrigger::fn: return {63, kEventFlagFunction};
    }
    return {};
}

RadialMenuController::RadialMenuController(AppModel& model)
    : model_(model), state_(std::make_shared<RadialState>()), alive_(std::make_shared<RadialMenuController*>(this)) {
    state_->animation = std::make_shared<RingAnimation>(model.services().runLoop, model.services().uiPreferences);
    std::weak_ptr<AppModel> weakModel = model.weak_from_this();
    state_->combo = [weakModel](int index) -> std::optional<std::string> {
        auto m = weakModel.lock();
        if (!m || index < 0 || index >= 9) return std::nullopt;
        auto action = shortcutaction::fromRawValue("zone" + std::to_string(index + 1));
        if (!action) return std::nullopt;
        auto combo = m->shortcuts().effectiveCombo(*action);
        if (!combo) return std::nullopt;
        return m->words().combo(*combo);
    };
    state_->edgeLook = [weakModel]() -> std::optional<RadialState::EdgeLook> {
        auto m = weakModel.lock();
        if (!m) return std::nullopt;
        return RadialState::EdgeLook{m->highlight().v.get(), m->highlight().color()};
    };
}

RadialMenuController::~RadialMenuController() {
    if (tracking_) tracking_->cancel();
    if (armTask_) armTask_->cancel();
}

void RadialMenuController::start() {
    if (!monitors_.empty()) return;
    auto events = model_.services().inputEvents;
    if (!events) return;
    std::weak_ptr<RadialMenuController*> weak = alive_;
    monitors_.push_back(events->addGlobalMonitor(kGlobalMask, [weak](const InputEvent& event) {
        if (auto self = weak.lock()) (*self)->handleEvent(event);
    }));
    monitors_.push_back(events->addLocalMonitor(kLocalMask, [weak](const InputEvent& event) {
        auto self = weak.lock();
        return self && (*self)->handleEvent(event);
    }));
}

void RadialMenuController::spoil() {
    spoiled_ = true;
    if (armTask_) armTask_->cancel();
}

bool RadialMenuController::handleEvent(const InputEvent& event) {
    const RadialTrigger trigger = model_.radialTrigger.get();
    if (trigger == RadialTrigger::off) return false;
    const TriggerKey key = triggerKey(trigger);
    switch (event.type) {
    case InputEventType::flagsChanged:
        if (event.keyCode == key.keyCode) {
            if (event.modifierFlags & key.flag)
                triggerDown();
            else
                triggerUp();
        } else if (const uint64_t family = familyFlag(event.keyCode);
                   othersDown_.erase(event.keyCode) == 0 && (!family || (event.modifierFlags & family))) {
            // Another modifier going down with the trigger held makes a chord; one coming
            // up (held since before the trigger, as key-sending tools hold a side of the
            // same family) is no part of one.
            othersDown_.insert(event.keyCode);
            if (heldSince_ && !isOpen_) spoil();
        }
        return false;
    case InputEventType::keyDown:
        if (isOpen_) {
            switch (event.keyCode) {
            case kTabKey:
            case kRightArrowKey: switchDisplay(+1); break;
            case kLeftArrowKey: switchDisplay(-1); break;
            case kEscapeKey: close(false); break;
            default: break;
            }
            return true;
        }
        if (heldSince_) spoil();
        return false;
    case InputEventType::leftMouseDown:
        if (heldSince_ && !isOpen_) spoil();
        return false;
    default: return false;
    }
}

void RadialMenuController::triggerDown() {
    if (heldSince_) return;
    log::info(format("radial: %s down", model_.words().triggerName(model_.radialTrigger.get()).c_str()));
    auto& loop = *model_.services().runLoop;
    heldSince_ = loop.now();
    spoiled_ = false;
    std::weak_ptr<RadialMenuController*> weak = alive_;
    armTask_ = loop.asyncAfter(kArmDelay, [weak] {
        if (auto self = weak.lock()) (*self)->arm();
    });
}

void RadialMenuController::triggerUp() {
    if (heldSince_)
        log::info(format("radial: %s up (open=%d, spoiled=%d)", model_.words().triggerName(model_.radialTrigger.get()).c_str(),
                         isOpen_ ? 1 : 0, spoiled_ ? 1 : 0));
    if (armTask_) armTask_->cancel();
    armTask_.reset();
    heldSince_.reset();
    if (isOpen_) {
        // The zone the pointer points at as the key comes up, not the one the last tick lit:
        // a busy loop (the first drawing of the ring loads the fonts) may not have ticked since
        // the pointer moved.
        updatePointer(false);
        close(true);
    }
}

void RadialMenuController::arm() {
    if (heldSince_ && !spoiled_) open();
}

void RadialMenuController::open() {
    auto entry = model_.isTrusted.get() ? model_.focus().current() : std::nullopt;
    if (!entry) {
        log::info("radial: not opened — no focused window (or no permission)");
        return;
    }
    const auto& services = model_.services();
    target_ = entry;
    displays_ = Geometry::sortedDisplays(model_.displays.get());
    const double h = Geometry::primaryHeight(displays_);
    displayIndex_ = 0;
    if (auto frame = entry->window ? entry->window->frame() : std::nullopt) {
        if (auto w = Geometry::display(Geometry::flipped(*frame, h), displays_)) {
            auto it = std::find_if(displays_.begin(), displays_.end(),
                                   [&](const Display& d) { return d.monitorID == w->monitorID; });
            if (it != displays_.end()) displayIndex_ = int(it - displays_.begin());
        }
    }
    origin_ = services.pointer->location();
    state_->appName = entry->app.localizedName.value_or("");
    state_->monitorCount = int(displays_.size());
    state_->otherMonitorHint = model_.words().keysIn("⇥ other monitor");
    state_->cancelHint = model_.words().keysIn("⎋ cancel");
    configure();

    if (!panel_) panel_ = services.panels->makePanel(PanelSpec::keyable());
    if (panel_->content() != state_) panel_->setContent(state_);

    // Scaled for the monitor under the pointer, which need not be the window's.
    const Display* under = nullptr;
    for (const auto& d : displays_)
        if (d.frame.contains(origin_)) {
            under = &d;
            break;
        }
    double s = 1;
    if (under) s = densePanelScale(*under, services.panels->scaleAt(under->frame));
    state_->scale = s;
    const double w = kPanelWidth * s, hh = kPanelHeight * s;
    Rect v;
    if (under) {
        v = under->visibleFrame;
    } else if (!displays_.empty()) {
        const Display* main = &displays_.front();
        for (const auto& d : displays_)
            if (d.isPrimary()) main = &d;
        v = main->visibleFrame;
    }
    const double x = std::min(v.maxX() - w, std::max(v.minX(), origin_.x - w / 2));
    const double y = std::min(v.maxY() - hh, std::max(v.minY(), origin_.y - hh / 2 - kDropBelowPointer * s));
    panel_->setFrame(Rect(x, y, w, hh));
    panel_->setAlpha(0);
    panel_->makeKeyAndOrderFront();
    panel_->fadeAlpha(1, services.uiPreferences && services.uiPreferences->reduceMotion() ? 0 : kFadeIn);

    isOpen_ = true;
    std::weak_ptr<RadialMenuController*> weak = alive_;
    // A second open (two diagnostics may open the ring at once) replaces the tracking timer:
    // the old one must not run on after the ring closes.
    if (tracking_) tracking_->cancel();
    tracking_ = services.runLoop->scheduleRepeating(kTrackInterval, 0, [weak] {
        if (auto self = weak.lock()) (*self)->updatePointer(false);
    });
    // The ring shows now and the tracking's first tick lights and previews the zone under the
    // pointer, a frame later while the ring fades in: its first frame and the overlay's are
    // painted in turns of the loop apart, and a key pressed meanwhile waits for neither whole.
    state_->publish();
}

void RadialMenuController::configure() {
    if (displayIndex_ < 0 || displayIndex_ >= int(displays_.size())) return;
    const Display& d = displays_[size_t(displayIndex_)];
    GridSpec grid = model_.grids().grid(d);
    state_->layout = RadialLayout::make(grid, d.visibleFrame);
    state_->spec = std::move(grid);
    state_->monitorName = model_.monitorName(d);
    state_->highlighted.reset();
    state_->publish();
}

void RadialMenuController::updatePointer(bool force) {
    const Point p = model_.services().pointer->location();
    const double dx = p.x - origin_.x, dy = p.y - origin_.y;
    const double dist = std::hypot(dx, dy);
    bool changed = false;
    if (dist >= kDeadRadius) {
        const double a = std::atan2(dy, dx) * 180 / M_PI;
        double delta = std::fmod(a - state_->pointerAngle, 360);
        if (delta > 180) delta -= 360;
        if (delta < -180) delta += 360;
        if (std::fabs(delta) > kAngleStep) {
            state_->pointerAngle += delta;
            changed = true;
        }
    }
    if ((dist >= kDeadRadius) != state_->pointerOut) {
        state_->pointerOut = dist >= kDeadRadius;
        changed = true;
    }
    const auto hit = RadialLayout::slotAt(state_->layout, {dx, dy}, kDeadRadius);
    if (!force && hit == state_->highlighted) {
        // A spring still under way needs drawing even when the pointer rests.
        if (changed || state_->animation->isAnimating()) state_->publish();
        return;
    }
    state_->highlighted = hit;
    state_->publish();
    if (hit && state_->spec && displayIndex_ >= 0 && displayIndex_ < int(displays_.size()) &&
        size_t(*hit) < state_->spec->zones().size()) {
        ZoneOverlay::Content content = ZoneOverlay::Content::of(*state_->spec);
        content.style = ZoneOverlay::Style::dragging;
        content.target = state_->spec->zones()[size_t(*hit)].cells;
        if (panel_) content.labelClearOf = panel_->frame();  // the preview's label never under the ring
        model_.overlay().show(content, displays_[size_t(displayIndex_)]);
    } else {
        model_.overlay().hide();
    }
}

void RadialMenuController::switchDisplay(int delta) {
    const int count = int(displays_.size());
    if (count < 2) return;
    model_.overlay().hide();
    displayIndex_ = (displayIndex_ + delta + count) % count;
    configure();
    updatePointer(true);
}

bool RadialMenuController::appIsActive() {
    auto& workspace = *model_.services().workspace;
    auto front = workspace.frontmostApplication();
    return front && front->pid == workspace.currentProcessIdentifier();
}

void RadialMenuController::close(bool commit) {
    if (tracking_) tracking_->cancel();
    tracking_.reset();
    isOpen_ = false;
    heldSince_.reset();
    if (panel_) panel_->orderOut();
    model_.overlay().hide();
    auto& workspace = *model_.services().workspace;
    const std::optional<int> remembered = target_ ? std::optional<int>(target_->app.pid) : std::nullopt;
    if (commit && target_ && state_->highlighted && state_->spec && displayIndex_ >= 0 &&
        displayIndex_ < int(displays_.size()) && *state_->highlighted >= 0 &&
        size_t(*state_->highlighted) < state_->spec->zones().size()) {
        const Display& d = displays_[size_t(displayIndex_)];
        const Rect frame =
            GridLayout::frame(state_->spec->zones()[size_t(*state_->highlighted)].cells, *state_->spec, d.visibleFrame);
        model_.snap(target_->window, frame, target_->app);
        workspace.activate(target_->app.pid);
    }
    // The key panel may have made this program active: hand the focus back.
    if (remembered && appIsActive()) workspace.activate(*remembered);
    target_.reset();
    state_->highlighted.reset();
    state_->publish();
}

void RadialMenuController::snapshotTest(const std::string& folder) {
    open();
    if (!state_->layout.slots.empty()) {
        state_->highlighted = state_->layout.slots.front().zone;
        state_->publish();
    }
    std::weak_ptr<RadialMenuController*> weak = alive_;
    model_.services().runLoop->asyncAfter(0.8, [weak, folder] {
        auto self = weak.lock();
        if (!self) return;
        if ((*self)->panel_ && (*self)->panel_->content()) (*self)->panel_->writePNG(folder + "/radial.png");
        (*self)->close(false);
    });
}

void RadialMenuController::renderImage(const std::string& path) {
    if (const auto& write = model_.services().writeRadialImage) write(path);
}

void RadialMenuController::logTest(double seconds) {
    open();
    const auto& s = *state_;
    std::string hub = "none";
    if (s.layout.hub) hub = s.spec && size_t(*s.layout.hub) < s.spec->zones().size() ? s.spec->zones()[size_t(*s.layout.hub)].name : "";
    std::string slots = "[";
    for (size_t i = 0; i < s.layout.slots.size(); ++i) {
        const auto& slot = s.layout.slots[i];
        std::string name = s.spec && size_t(slot.zone) < s.spec->zones().size() ? s.spec->zones()[size_t(slot.zone)].name : "";
        if (i) slots += ", ";
        slots += "\"" + std::to_string(int(slot.angle)) + "°:" + name + "\"";
    }
    slots += "]";
    log::info(format("radialtest: open=%d monitor=%s hub=%s slots=%s panel=%s key=%d scale=%f appActive=%d", isOpen_ ? 1 : 0,
                     s.monitorName.c_str(), hub.c_str(), slots.c_str(), panel_ ? rectText(panel_->frame()).c_str() : "-",
                     panel_ && panel_->isKey() ? 1 : 0, s.scale, appIsActive() ? 1 : 0));
    std::weak_ptr<RadialMenuController*> weak = alive_;
    model_.services().runLoop->asyncAfter(seconds, [weak] {
        if (auto self = weak.lock()) (*self)->close(false);
    });
}

} // namespace qb
