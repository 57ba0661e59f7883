#include "Quorbelle/Tools/SetupPromptView.h"

namespace qb {

SetupPromptView::SetupPromptView(SetupPromptState& state)
    : state_(state), changes_(state.changed.subscribe([this] { notifyChanged(); })) {}

namespace {
SetupPromptLayout::TextWidth& measure() {
    static SetupPromptLayout::TextWidth installed;
    return installed;
}
} // namespace

SetupPromptLayout SetupPromptView::layout() const {
    return SetupPromptLayout::make(state_.hasLayout.get(), textWidth, state_.title.get(), state_.maxWidth.get());
}

double SetupPromptView::textWidth(const std::string& text, double size, bool bold) {
    if (measure()) return measure()(text, size, bold);
    size_t characters = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++characters;  // UTF-8 lead bytes only
    return (bold ? 0.65 : 0.6) * size * double(characters);
}

void SetupPromptView::setTextWidth(SetupPromptLayout::TextWidth width) { measure() = std::move(width); }

namespace {
// A point of the panel in the layout's points.
Point inPoints(Point at, double scale) { return scale > 0 ? Point{at.x / scale, at.y / scale} : at; }
} // namespace

void SetupPromptView::mouseDown(Point at) {
    pressed_ = layout().answerAt(inPoints(at, state_.scale.get()));
    notifyChanged();
}

void SetupPromptView::mouseUp(Point at) {
    auto pressed = pressed_;
    pressed_.reset();
    notifyChanged();
    if (!pressed || layout().answerAt(inPoints(at, state_.scale.get())) != pressed) return;
    // The answer may show the prompt again or hide it; take the action before running it.
    std::function<void()> action;
    switch (*pressed) {
    case SetupPromptLayout::Answer::apply: action = state_.apply; break;
    case SetupPromptLayout::Answer::restore: action = state_.restore; break;
    case SetupPromptLayout::Answer::ignore: action = state_.ignore; break;
    }
    if (action) action();
}

} // namespace qb
