#include "Quorbelle/Tools/FocusMode.h"

#include "Quorbelle/AppModel.h"
#include "WindowCore/FocusLayout.h"
#include "WindowCore/Geometry.h"

#include <algorithm>

namespace qb {

// ---- FocusDim ------------------------------------------------------------------------------

void FocusDim::draw(Size size, std::optional<Rect> hole, double alpha) {
    size_ = size;
    hole_ = hole;
    alpha_ = alpha;
    notifyChanged();
}

void FocusDim::setAlpha(double alpha) {
    alpha_ = alpha;
    notifyChanged();
}

std::optional<Rect> FocusDim::holeInPanel() const {
    if (!hole_) return std::nullopt;
    return Rect(hole_->minX(), size_.height - hole_->maxY(), hole_->width(), hole_->height());
}

// ---- FocusMode -----------------------------------------------------------------------------

PanelSpec FocusMode::panelSpec() {
    return PanelSpec::clickThrough(PanelLevel::floatingDim, PanelCollection::canJoinAllSpaces |
                                                                PanelCollection::stationary |
                                                                PanelCollection::ignoresCycle |
                                                                PanelCollection::fullScreenNone);
}

double FocusMode::readingWidth(std::optional<AppShape> shape, const ShapeWidths& widths) {
    if (!shape) return widths.browser;
    switch (*shape) {
    case AppShape::list: return widths.list;
    case AppShape::document: return widths.document;
    case AppShape::browser: return widths.browser;
    case AppShape::utility: return widths.utility;
    case AppShape::canvas: return kCanvasReadingWidth;
    }
    return widths.browser;
}

FocusMode::FocusMode(AppModel& model) : model(model), alive_(std::make_shared<FocusMode*>(this)) {}

FocusMode::~FocusMode() {
    if (timer_) timer_->cancel();
}

bool FocusMode::reduceMotion() const {
    const auto& prefs = model.services().uiPreferences;
    return prefs && prefs->reduceMotion();
}

std::optional<Rect> FocusMode::focusedFrame() const {
    auto current = model.focus().current();
    if (!current || !current->window) return std::nullopt;
    auto frame = current->window->frame();
    if (!frame) return std::nullopt;
    return Geometry::flipped(*frame, Geometry::primaryHeight(model.displays.get()));
}

void FocusMode::turnOn() {
    if (isOn_) return;
    isOn_ = true;
    lastFrame_.reset();
    centreReadingWidth();
    // Shown once each, below, from nothing: a dim shown whole first and hidden again in the
    // same turn is two more trips to the window system per display.
    update(true, false);
    const double seconds = reduceMotion() ? 0 : kFade;
    for (auto& [id, dim] : panels_) {
        dim.panel->setAlpha(0);
        dim.panel->orderFrontRegardless();
        dim.panel->fadeAlpha(1, seconds);
    }
    if (timer_) timer_->cancel();
    std::weak_ptr<FocusMode*> weak = alive_;
    timer_ = model.services().runLoop->scheduleRepeating(kTrackInterval, 0, [weak] {
        if (auto self = weak.lock()) (*self)->update(false);
    });
    model.lastResult = model.words().keysIn(kOnText);
}

void FocusMode::turnOff() {
    if (!isOn_) return;
    isOn_ = false;
    if (timer_) timer_->cancel();
    timer_.reset();
    const uint64_t off = ++offs_;
    const double seconds = reduceMotion() ? 0 : kFade;
    std::weak_ptr<FocusMode*> weak = alive_;
    for (auto& [id, dim] : panels_) {
        std::weak_ptr<Panel> panel = dim.panel;
        dim.panel->fadeAlpha(0, seconds, [weak, panel, off] {
            // Turned on again (or off once more) before the fade ended: the panel belongs to
            // that later turn, which shows it or hides it itself.
            auto self = weak.lock();
            if (!self || (*self)->isOn_ || (*self)->offs_ != off) return;
            if (auto p = panel.lock()) p->orderOut();
        });
    }
    if (centred_) {
        Centred back = *centred_;
        centred_.reset();
        model.applyMoves({AppModel::BatchMove{back.window, back.app, back.frame}}, kMoveBackLabel);
    }
    model.lastResult = std::string(kOffText);
}

void FocusMode::refreshDim() {
    const double alpha = model.focusDim.get();
    for (auto& [id, dim] : panels_) dim.layer->setAlpha(alpha);
}

void FocusMode::update(bool force, bool showNew) {
    if (!isOn_) return;
    const std::optional<Rect> frame = focusedFrame();
    const auto& displays = model.displays.get();
    std::vector<std::string> ids;
    ids.reserve(displays.size());
    for (const auto& d : displays) ids.push_back(d.monitorID);
    if (!force && frame == lastFrame_ && ids == lastDisplays_) return;
    lastFrame_ = frame;
    lastDisplays_ = ids;

    const double alpha = model.focusDim.get();
    for (const auto& d : displays) {
        DimPanel dim;
        if (auto it = panels_.find(d.monitorID); it != panels_.end()) {
            dim = it->second;
        } else {
            dim.panel = model.services().panels->makePanel(panelSpec());
            dim.layer = std::make_shared<FocusDim>();
            dim.panel->setContent(dim.layer);
        }
        panels_[d.monitorID] = dim;
        if (dim.panel->frame() != d.frame) dim.panel->setFrame(d.frame);
        std::optional<Rect> hole;
        if (frame) hole = FocusLayout::holeRect(d, *frame, kHoleGrowth);
        dim.layer->draw(Size{d.frame.width(), d.frame.height()}, hole, alpha);
        // A display connected while the mode is on is dimmed at once, without a fade.
        if (showNew && !dim.panel->isVisible()) {
            dim.panel->setAlpha(1);
            dim.panel->orderFrontRegardless();
        }
    }
    for (auto it = panels_.begin(); it != panels_.end();) {
        if (std::find(ids.begin(), ids.end(), it->first) == ids.end()) {
            it->second.panel->orderOut();
            it = panels_.erase(it);
        } else {
            ++it;
        }
    }
}

void FocusMode::centreReadingWidth() {
    if (!model.focusCentre.get()) return;
    auto current = model.focus().current();
    if (!current || !current->window) return;
    auto frame = current->window->frame();
    if (!frame) return;
    const auto& displays = model.displays.get();
    const Rect screen = Geometry::flipped(*frame, Geometry::primaryHeight(displays));
    auto display = Geometry::display(screen, displays);
    if (!display || !FocusLayout::isUltrawide(*display)) return;
    const auto& bundleID = current->app.bundleIdentifier;
    const std::optional<AppShape> shape = bundleID ? model.shapes().shape(*bundleID) : std::nullopt;
    const double millimetres = std::max(kMinimumReadingWidth, readingWidth(shape, model.shapes().data.widths));
    const Rect target = FocusLayout::readingFrame(*display, millimetres, kReadingMargin);
    centred_ = Centred{current->window, current->app, screen};
    model.applyMoves({AppModel::BatchMove{current->window, current->app, target}}, kReadingWidthLabel);
}

} // namespace qb
