#include "Quorbelle/Feedback/Toasts.h"

#include "Quorbelle/AppModel.h"
#include "WindowCore/ShownName.h"

#include <algorithm>
#include <cctype>

namespace qb {

void ToastState::setText(std::string text) {
    text_ = std::move(text);
    notifyChanged();
}

void ToastState::setNotice(bool notice) {
    notice_ = notice;
    notifyChanged();
}

void ToastState::setScale(double scale) {
    if (scale == scale_) return;
    scale_ = scale;
    notifyChanged();
}

void ToastState::setWraps(bool wraps) {
    wraps_ = wraps;
    notifyChanged();
}

void ToastState::setSymbol(std::string symbol) {
    symbol_ = std::move(symbol);
    notifyChanged();
}

PanelSpec Toasts::panelSpec() {
    return PanelSpec::clickThrough(PanelLevel::status, PanelCollection::canJoinAllSpaces | PanelCollection::transient |
                                                           PanelCollection::ignoresCycle |
                                                           PanelCollection::fullScreenAuxiliary);
}

Toasts::Toasts(AppModel& model)
    : model_(model), state_(std::make_shared<ToastState>()), alive_(std::make_shared<Toasts*>(this)) {}

Toasts::~Toasts() {
    if (hide_) hide_->cancel();
}

void Toasts::start() {
    std::weak_ptr<Toasts*> weak = alive_;
    auto runLoop = model_.services().runLoop;
    cancellable_ = model_.lastResult.subscribe([weak, runLoop](const std::optional<std::string>& result) {
        if (!result) return;
        std::string text = *result;
        runLoop->async([weak, text] {
            if (auto self = weak.lock()) (*self)->show(text);
        });
    });
}

std::string Toasts::symbolFor(const std::string& text) {
    // Lower-cased byte by byte: the rules test ASCII words only.
    std::string t = text;
    std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    auto begins = [&](const char* prefix) { return t.rfind(prefix, 0) == 0; };
    auto contains = [&](const char* part) { return t.find(part) != std::string::npos; };
    if (begins("learned")) return "sparkles";
    if (begins("swapped")) return "arrow.left.arrow.right";
    if (begins("arranged") || begins("shuffled") || begins("rotated")) return "square.grid.3x2.fill";
    if (contains("focus mode")) return "circle.lefthalf.filled";
    if (begins("opening") || begins("opened")) return "square.stack.3d.up.fill";
    if (contains("no ") || contains("couldn") || contains("nothing") || contains("not available") ||
        contains("did not"))
        return "exclamationmark.circle";
    return "checkmark.circle.fill";
}

bool Toasts::namesFailure(const std::string& text) {
    std::string t = text;
    std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    // "not enough": the set-up's word for a pick that found too few applications.
    return t.find("couldn") != std::string::npos || t.find("not enough") != std::string::npos;
}

Rect Toasts::area() const {
    const auto& services = model_.services();
    if (services.pointer) {
        const Point at = services.pointer->location();
        for (const auto& d : model_.displays.get())
            if (d.frame.contains(at)) return d.visibleFrame;
    }
    // The main screen: the one the platform lists first, with the menu bar.
    if (services.displays) {
        const auto screens = services.displays->screens();
        if (!screens.empty()) return screens.front().visibleFrame;
    }
    return Rect();
}

bool Toasts::reduceMotion() const {
    const auto& prefs = model_.services().uiPreferences;
    return prefs && prefs->reduceMotion();
}

void Toasts::show(const std::string& text, const std::string& symbol) {
    if (!model_.showToasts.get()) return;
    if (noticeUp_) {
        waiting_ = std::pair{text, symbol};
        return;
    }
    present(text, symbol, false);
}

void Toasts::showNotice(const std::string& text) {
    if (noticeUp_) {
        if (text != state_->text() &&
            std::find(noticesWaiting_.begin(), noticesWaiting_.end(), text) == noticesWaiting_.end())
            noticesWaiting_.push_back(text);
        return;
    }
    waiting_.reset();
    noticeUp_ = true;
    present(text, "exclamationmark.circle", true);
}

void Toasts::expire() {
    if (!noticesWaiting_.empty()) {
        const std::string next = std::move(noticesWaiting_.front());
        noticesWaiting_.pop_front();
        present(next, "exclamationmark.circle", true);
        return;
    }
    noticeUp_ = false;
    if (auto next = std::exchange(waiting_, std::nullopt)) present(next->first, next->second, false);
    else fadeOut();
}

void Toasts::present(const std::string& text, const std::string& symbol, bool notice) {
    state_->setText(shownName(text));  // whatever a name in it held, no line breaks of its own
    state_->setSymbol(symbol.empty() ? symbolFor(text) : symbol);
    state_->setNotice(notice);
    const bool wraps = notice || namesFailure(text);
    state_->setWraps(wraps);
    if (!panel_) {
        panel_ = model_.services().panels->makePanel(panelSpec());
        panel_->setContent(state_);
    }
    // At the scale of the program's own windows where it shows, read anew for every toast.
    const Rect where = area();
    const double scale = model_.services().panels->scaleAt(where);
    state_->setScale(scale);
    panel_->setFrame(frameIn(where, wraps ? kNoticeHeight : kHeight, scale));
    if (!panel_->isVisible()) {
        panel_->setAlpha(0);
        panel_->orderFrontRegardless();
        panel_->fadeAlpha(1, reduceMotion() ? 0 : kFadeIn);
    } else if (fadingOut_) {
        // Shown during a fade-out: that fade's end must not take this toast away.
        fadingOut_ = 0;
        panel_->setAlpha(1);
    }
    if (hide_) hide_->cancel();
    std::weak_ptr<Toasts*> weak = alive_;
    hide_ = model_.services().runLoop->asyncAfter(notice ? kNoticeLifetime : kLifetime, [weak] {
        if (auto self = weak.lock()) (*self)->expire();
    });
}

void Toasts::fadeOut() {
    if (!panel_) return;
    const uint64_t fade = ++fades_;
    fadingOut_ = fade;
    std::weak_ptr<Toasts*> weak = alive_;
    panel_->fadeAlpha(0, reduceMotion() ? 0 : kFadeOut, [weak, fade] {
        auto self = weak.lock();
        if (!self || (*self)->fadingOut_ != fade) return;
        (*self)->fadingOut_ = 0;
        (*self)->panel_->orderOut();
    });
}

void Toasts::snapshot(const std::string& folder) {
    if (!panel_ || !panel_->content()) return;
    panel_->writePNG(folder + "/toast.png");
}

} // namespace qb
