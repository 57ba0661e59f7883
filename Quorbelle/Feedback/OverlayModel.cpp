#include "Quorbelle/Feedback/OverlayModel.h"

#include "Quorbelle/Feedback/HighlightSettings.h"

namespace qb {

namespace {
// A drop target: dragging with cells and no swap target.
std::optional<CellRange> dropTarget(const std::optional<ZoneOverlay::Content>& c) {
    if (!c || c->style != ZoneOverlay::Style::dragging || c->targetRect) return std::nullopt;
    return c->target;
}
} // namespace

OverlayModel::OverlayModel(std::shared_ptr<RunLoop> runLoop, std::shared_ptr<UIPreferences> preferences,
                           HighlightSettings& highlight, double radius)
    : runLoop_(std::move(runLoop)), preferences_(std::move(preferences)), highlight_(highlight), radius_(radius) {
    highlightChanges_ = highlight_.v.subscribe([this](const HighlightSettings::Values&) { notifyChanged(); });
}

OverlayModel::~OverlayModel() {
    if (ticker_) ticker_->cancel();
}

void OverlayModel::setContent(std::optional<ZoneOverlay::Content> content) {
    const auto shownBefore = dropTargetFrame();
    const auto before = dropTarget(content_);
    content_ = std::move(content);
    const auto after = dropTarget(content_);
    // Reduce Motion is read at each change, as the drawing is rebuilt.
    const bool animate = !(preferences_ && preferences_->reduceMotion());
    if (before && after && *before != *after && shownBefore && animate) {
        motion_ = Motion{*shownBefore, runLoop_->monotonic()};
        if (!ticker_) {
            std::weak_ptr<OverlayModel> weak = weak_from_this();
            ticker_ = runLoop_->scheduleRepeating(kFrameInterval, 0, [weak] {
                if (auto self = weak.lock()) self->tick();
            });
        }
    } else if (!after || !animate) {
        motion_.reset();
    }
    notifyChanged();
}

void OverlayModel::setDisplay(std::optional<Display> display) {
    display_ = std::move(display);
    notifyChanged();
}

std::optional<Rect> OverlayModel::targetCellsFrame() const {
    auto target = dropTarget(content_);
    if (!target || !display_) return std::nullopt;
    return GridLayout::frame(*target, content_->spec, display_->visibleFrame);
}

std::optional<Rect> OverlayModel::dropTargetFrame() const {
    auto to = targetCellsFrame();
    if (!to || !motion_) return to;
    return kTargetSpring.at(motion_->from, *to, runLoop_->monotonic() - motion_->start);
}

bool OverlayModel::isSpringing() const {
    return motion_ && runLoop_->monotonic() - motion_->start < kTargetSpring.settlingTime();
}

void OverlayModel::tick() {
    if (!isSpringing()) {
        motion_.reset();
        if (ticker_) ticker_->cancel();
        ticker_ = nullptr;
    }
    notifyChanged();
}

} // namespace qb
