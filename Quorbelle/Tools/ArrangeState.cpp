#include "Quorbelle/Tools/ArrangeState.h"

#include "Quorbelle/Tools/ArrangeLayout.h"

namespace qb {

ArrangeState::ArrangeState(std::shared_ptr<RunLoop> runLoop, std::shared_ptr<UIPreferences> preferences,
                           const HighlightSettings* highlight)
    : runLoop_(std::move(runLoop)), preferences_(std::move(preferences)), highlight_(highlight), lastSelected_(selected) {
    // The selection is noted before the redraw that the change notification brings.
    selection_ = selected.subscribe([this](const int& now) { selectionChanged(now); });
    redraw_ = changed.subscribe([this] { notifyChanged(); });
}

ArrangeState::~ArrangeState() {
    if (ticker_) ticker_->cancel();
}

void ArrangeState::selectionChanged(int now) {
    const int from = lastSelected_;
    lastSelected_ = now;
    const bool animate = runLoop_ && !(preferences_ && preferences_->reduceMotion());
    if (!animate || from == now) {
        motion_.reset();
        return;
    }
    motion_ = Motion{from, runLoop_->monotonic()};
    if (!ticker_) {
        std::weak_ptr<ArrangeState> weak = weak_from_this();
        ticker_ = runLoop_->scheduleRepeating(kFrameInterval, 0, [weak] {
            if (auto self = weak.lock()) self->tick();
        });
    }
}

double ArrangeState::selectionProgress() const {
    if (!motion_) return 1;
    return 1 - kSelectionSpring.remaining(runLoop_->monotonic() - motion_->start);
}

std::optional<int> ArrangeState::previousSelected() const {
    if (!motion_) return std::nullopt;
    return motion_->from;
}

void ArrangeState::tick() {
    if (motion_ && runLoop_->monotonic() - motion_->start >= kSelectionSpring.settlingTime()) motion_.reset();
    if (!motion_ && ticker_) {
        ticker_->cancel();
        ticker_ = nullptr;
    }
    notifyChanged();
}

std::optional<int> ArrangeState::cardAt(Point at) const {
    return ArrangeLayout::cardAt(at, int(suggestions->size()), scale);
}

void ArrangeState::mouseMoved(std::optional<Point> at) {
    std::optional<int> card = at ? cardAt(*at) : std::nullopt;
    if (card == hovered_) return;
    hovered_ = card;
    if (card) {
        auto hover = onHover;  // the callback may replace itself
        hover(*card);
    }
}

void ArrangeState::mouseDown(Point at) { pressed_ = cardAt(at); }

void ArrangeState::mouseUp(Point at) {
    auto pressed = pressed_;
    pressed_.reset();
    auto card = cardAt(at);
    if (card && card == pressed) {
        auto pick = onPick;
        pick(*card);
    }
}

std::string suggestionSubtitle(const LayoutSuggester::Suggestion& suggestion, const ArrangeState& state) {
    const long placed = long(suggestion.frames.size());
    const long total = state.total;
    std::string text = state.beyondLimit ? std::to_string(placed) + " front windows · the rest stay behind"
                       : total - placed < 1
                           ? "All " + std::to_string(placed) + " windows"
                           : std::to_string(placed) + " front windows · " + std::to_string(total - placed) + " stay behind";
    if (suggestion.usesLearned) text += " · learned";
    return text;
}

} // namespace qb
