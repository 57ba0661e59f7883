#include "Quorbelle/Tools/DragSnapController.h"

#include "Quorbelle/Tools/ArrangeController.h"

#include "Quorbelle/AppModel.h"
#include "WindowCore/DragSnap.h"
#include "WindowCore/Geometry.h"
#include "WindowCore/WindowInventory.h"
#include "WindowCore/ShownName.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace qb {

namespace {
// While the pointer is over a window of the last arrangement the target holds this
// placeholder range; a swap never reads it.
const CellRange kSwapPlaceholder{0, 0, 1, 1};

} // namespace

DragSnapController::DragSnapController(AppModel& model)
    : planWindows([&model] {
          std::vector<std::shared_ptr<AXWindow>> windows;
          if (const auto& plan = model.arranger().plan)
              for (const auto& item : plan->shown) windows.push_back(item.window);
          return windows;
      }),
      model_(model),
      alive_(std::make_shared<DragSnapController*>(this)) {}

DragSnapController::~DragSnapController() = default;

void DragSnapController::start() {
    if (!monitors_.empty()) return;
    auto events = model_.services().inputEvents;
    if (!events) return;
    std::weak_ptr<DragSnapController*> weak = alive_;
    monitors_.push_back(events->addGlobalMonitor(kEventMask, [weak](const InputEvent& event) {
        if (auto self = weak.lock()) (*self)->handle(event);
    }));
}

bool DragSnapController::keyHeld(uint64_t flags) const {
    return (flags & dragkey::modifierFlag(model_.dragKey.get())) != 0;
}

void DragSnapController::handle(const InputEvent& event) {
    if (!model_.dragSnapEnabled.get()) return;
    switch (event.type) {
    case InputEventType::leftMouseDown:
        reset();
        downAt_ = model_.services().pointer->location();
        pressed();
        break;
    case InputEventType::leftMouseDragged: dragged(event.modifierFlags); break;
    case InputEventType::flagsChanged:
        if (moving_ && (event.pressedButtons & kLeftMouseButton)) update(event.modifierFlags);
        break;
    case InputEventType::leftMouseUp: drop(event.modifierFlags); break;
    default: break;
    }
}

void DragSnapController::clearTarget() {
    if (target_) model_.overlay().hide();
    target_.reset();
}

void DragSnapController::reset() {
    clearTarget();
    downAt_.reset();
    lookedUp_ = false;
    window_.reset();
    startFrame_.reset();
    moving_ = false;
    anchor_.reset();
    others_.reset();
    occupant_.reset();
    swapFrame_.reset();
}

void DragSnapController::pressed() {
    // Looked up as the button goes down: by the first drag event the window server has
    // already carried the window along, and a drag downwards leaves the press point above
    // the window's top edge.
    lookedUp_ = true;
    const double h = Geometry::primaryHeight(model_.displays.get());
    window_ = AXWindow::atPoint(model_.services().accessibility, Point{downAt_->x, h - downAt_->y});
    if (window_) startFrame_ = window_->frame();
}

void DragSnapController::dragged(uint64_t flags) {
    if (!window_ || !startFrame_) return;
    if (moving_) {
        update(flags);
        return;
    }
    const Date now = model_.services().runLoop->now();
    if (now.timeIntervalSince(lastCheck_) <= kCheckInterval) return;
    lastCheck_ = now;
    auto frame = window_->frame();
    if (!frame) return;
    const bool shifted = std::fabs(frame->minX() - startFrame_->minX()) > kMoveThreshold ||
                         std::fabs(frame->minY() - startFrame_->minY()) > kMoveThreshold;
    const bool sameSize = std::fabs(frame->width() - startFrame_->width()) <= kSizeSlack &&
                          std::fabs(frame->height() - startFrame_->height()) <= kSizeSlack;
    if (shifted && sameSize) {
        moving_ = true;
        update(flags);
    }
}

void DragSnapController::update(uint64_t flags) {
    if (!keyHeld(flags)) {
        clearTarget();
        anchor_.reset();
        return;
    }
    const Point p = model_.services().pointer->location();
    const auto displays = model_.displays.get();
    auto d = std::find_if(displays.begin(), displays.end(), [&](const Display& x) { return x.frame.contains(p); });
    if (d == displays.end()) return;
    const Display display = *d;
    const GridSpec grid = model_.grids().grid(display);
    otherWindows();

    // Over a window of the last arrangement the drop swaps with it, whatever zone it fills.
    const auto planned = planWindows ? planWindows() : std::vector<std::shared_ptr<AXWindow>>{};
    for (const auto& other : *others_) {
        if (!other.frame.contains(p)) continue;
        const bool inPlan = std::any_of(planned.begin(), planned.end(),
                                        [&](const auto& w) { return w && w->isSame(*other.window); });
        if (!inPlan) continue;
        const bool sameDisplay = target_ && target_->display.monitorID == display.monitorID;
        const bool fresh = !(swapFrame_ && *swapFrame_ == other.frame && sameDisplay);
        if (!sameDisplay) model_.overlay().hide();
        occupant_ = Occupant{other.window, other.app};
        swapFrame_ = other.frame;
        anchor_.reset();
        target_ = Target{display, kSwapPlaceholder};
        if (fresh) {
            ZoneOverlay::Content content = ZoneOverlay::Content::of(grid);
            content.style = ZoneOverlay::Style::dragging;
            content.hint = std::string("Drop to swap");
            content.targetRect = other.frame;
            content.targetTitle = "Swap with " + isolatedName(other.app.localizedName.value_or("this window"));
            model_.overlay().show(content, display);
        }
        return;
    }
    if (swapFrame_) {
        swapFrame_.reset();
        // The swap's overlay must not outlive its target: a pointer that now leaves every
        // zone (the menu bar, the Dock) would otherwise keep "Drop to swap" up after the drag.
        clearTarget();
    }

    const auto cells = DragSnap::zoneAt(grid, p, display.visibleFrame);
    if (!cells) return;
    const DragKey key = model_.dragKey.get();
    const bool spanning = (flags & dragkey::spanKeyFlag(key)) != 0;
    if (spanning) {
        if (!anchor_ || anchor_->monitorID != display.monitorID) anchor_ = Anchor{display.monitorID, *cells};
    } else {
        anchor_.reset();
    }
    const CellRange range =
        DragSnap::span(anchor_ ? std::optional<CellRange>(anchor_->cells) : std::nullopt, *cells);
    const bool otherDisplay = !target_ || target_->display.monitorID != display.monitorID;
    if (otherDisplay) model_.overlay().hide();
    const bool changed = otherDisplay || target_->cells != range;
    target_ = Target{display, range};
    if (!changed) return;

    const Rect frame = GridLayout::frame(range, grid, display.visibleFrame);
    occupant_ = occupantFor(frame);
    std::string hint;
    if (occupant_)
        hint = "Drop to swap with " + isolatedName(occupant_->app.localizedName.value_or("that window"));
    else if (spanning)
        hint = "Spanning — release " + model_.words().spanKey(key) + " for one zone";
    else
        hint = "Hold " + model_.words().spanKey(key) + " too to span zones";
    ZoneOverlay::Content content = ZoneOverlay::Content::of(grid);
    content.style = ZoneOverlay::Style::dragging;
    content.target = range;
    content.hint = hint;
    model_.overlay().show(content, display);
}

std::optional<DragSnapController::Occupant> DragSnapController::occupantFor(const Rect& frame) {
    otherWindows();
    std::vector<Rect> frames;
    frames.reserve(others_->size());
    for (const auto& o : *others_) frames.push_back(o.frame);
    auto index = DragSnap::frameIndex(frames, frame, kOccupantTolerance);
    if (!index) return std::nullopt;
    return Occupant{(*others_)[*index].window, (*others_)[*index].app};
}

void DragSnapController::otherWindows() {
    if (others_) return;
    const auto& services = model_.services();
    const double h = Geometry::primaryHeight(model_.displays.get());
    std::map<uint32_t, size_t> position;
    for (uint32_t number : WindowInventory::onScreenOrder(*services.windowServer))
        position.emplace(number, position.size());
    auto live = WindowInventory::windows(services.accessibility, WindowInventory::regularApps(*services.workspace));
    auto rank = [&](const LiveWindow& w) {
        if (!w.descriptor.windowNumber) return position.size();
        auto it = position.find(*w.descriptor.windowNumber);
        return it == position.end() ? position.size() : it->second;
    };
    std::stable_sort(live.begin(), live.end(), [&](const auto& a, const auto& b) { return rank(a) < rank(b); });
    std::vector<Other> list;
    for (const auto& w : live) {
        if (w.descriptor.isMinimized || w.descriptor.isFullscreen || !w.window) continue;
        if (window_ && w.window->isSame(*window_)) continue;
        auto app = services.workspace->application(w.window->pid());
        if (!app) continue;
        list.push_back(Other{w.window, *app, Geometry::flipped(w.descriptor.frame, h)});
    }
    others_ = std::move(list);
}

void DragSnapController::drop(uint64_t flags) {
    if (moving_ && window_ && target_ && keyHeld(flags)) {
        Rect destination;
        if (swapFrame_) {
            destination = *swapFrame_;
        } else {
            const GridSpec grid = model_.grids().grid(target_->display);
            destination = GridLayout::frame(target_->cells, grid, target_->display.visibleFrame);
        }
        const Rect start = Geometry::flipped(*startFrame_, Geometry::primaryHeight(model_.displays.get()));
        std::weak_ptr<DragSnapController*> weak = alive_;
        model_.services().runLoop->asyncAfter(
            kDropDelay, [weak, window = window_, occupant = occupant_, start, destination] {
                if (auto self = weak.lock()) (*self)->applyDrop(window, occupant, start, destination);
            });
    }
    reset();
}

void DragSnapController::applyDrop(const std::shared_ptr<AXWindow>& window, const std::optional<Occupant>& occupant,
                                   const Rect& start, const Rect& destination) {
    if (!occupant) {
        model_.snap(window, destination);
        return;
    }
    model_.applyMoves({{window, model_.applicationOf(*window), destination}, {occupant->window, occupant->app, start}}, "Swap");
    model_.lastResult = "Swapped with " + isolatedName(occupant->app.localizedName.value_or("window"));
}

} // namespace qb
