#include "Platform/Support/BasicPanelHost.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace qb {

namespace {
std::string numberText(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", v);
    return buffer;
}
std::string rectText(const Rect& r) {
    return "(" + numberText(r.x()) + ", " + numberText(r.y()) + ", " + numberText(r.width()) + ", " + numberText(r.height()) + ")";
}
} // namespace

double BasicPanelHost::scaleAt(const Rect& area) const {
    if (!scaleSource_) return 1;
    const double scale = scaleSource_(area);
    // A source that knows no scale there (no screen, a value not a number) leaves points as they are.
    return std::isfinite(scale) && scale > 0 ? scale : 1;
}

// ---- BasicPanel ------------------------------------------------------------------------

BasicPanel::BasicPanel(std::weak_ptr<BasicPanelHost> host, int number, PanelSpec spec)
    : host_(std::move(host)), number_(number), spec_(spec) {}

void BasicPanel::changed() const {
    if (auto host = host_.lock()) host->postChange();
}

void BasicPanel::record(const std::string& call) const {
    if (auto host = host_.lock()) host->record(*this, call);
}

double BasicPanel::now() const {
    auto host = host_.lock();
    return host ? host->runLoop().monotonic() : 0;
}

void BasicPanel::setFrame(const Rect& frame) {
    record("setFrame " + rectText(frame));
    frame_ = frame;
    if (visible_) changed();
}

void BasicPanel::orderFrontRegardless() {
    record("orderFront");
    auto host = host_.lock();
    visible_ = true;
    if (host) stacking_ = host->nextStacking_++;
    changed();
}

void BasicPanel::orderOut() {
    record("orderOut");
    const bool wasVisible = visible_;
    visible_ = false;
    if (isKey()) resignKeyNow();
    if (wasVisible) changed();
}

double BasicPanel::alpha() const {
    if (!fade_) return alpha_;
    const double t = fade_->seconds > 0 ? std::clamp((now() - fade_->start) / fade_->seconds, 0.0, 1.0) : 1.0;
    return fade_->from + (fade_->to - fade_->from) * t;
}

void BasicPanel::setAlpha(double alpha) {
    record("setAlpha " + numberText(alpha));
    const bool wasFading = fade_.has_value();
    fade_.reset();
    alpha_ = alpha;
    if (auto host = host_.lock(); host && wasFading) host->fadesChanged();
    if (visible_) changed();
}

void BasicPanel::fadeAlpha(double to, double seconds, std::function<void()> completion) {
    record("fade " + numberText(to) + " " + numberText(seconds));
    auto host = host_.lock();
    const double from = alpha();
    const uint64_t id = nextFade_++;
    if (seconds > 0 && host) {
        // The first frame drawn shows the fade's first step: drawn at its starting value, a
        // panel faded in as it is shown would show nothing for a frame. It ends when asked.
        const double lead = std::min(host->frameInterval_, seconds);
        fade_ = Fade{from, to, now() - lead, seconds + lead, id};
    } else {
        fade_.reset();
        alpha_ = to;
    }
    if (visible_) changed();
    if (!host) return;
    host->fadesChanged();
    // The end of this fade: its opacity stays unless something took over since, and the
    // completion runs either way.
    std::weak_ptr<BasicPanel> weak = weak_from_this();
    host->runLoop().asyncAfter(std::max(0.0, seconds), [weak, id, completion = std::move(completion)] {
        if (auto self = weak.lock(); self && self->fade_ && self->fade_->id == id) {
            self->alpha_ = self->fade_->to;
            self->fade_.reset();
            if (auto h = self->host_.lock()) h->fadesChanged();
            if (self->visible_) self->changed();
        }
        if (completion) completion();
    });
}

void BasicPanel::makeKeyAndOrderFront() {
    record("makeKeyAndOrderFront");
    auto host = host_.lock();
    if (host && spec_.canBecomeKey) {
        auto previous = host->key_.lock();
        if (previous.get() != this) {
            host->key_ = weak_from_this();
            if (previous) previous->resign_.post();
        }
    }
    visible_ = true;
    if (host) stacking_ = host->nextStacking_++;
    changed();
}

bool BasicPanel::isKey() const {
    auto host = host_.lock();
    return host && host->key_.lock().get() == this;
}

void BasicPanel::resignKeyNow() {
    if (auto host = host_.lock()) host->key_.reset();
    resign_.post();
    changed();
}

void BasicPanel::setContent(std::shared_ptr<PanelContent> content) {
    record("setContent");
    content_ = std::move(content);
    contentChanges_.reset();
    if (content_) {
        std::weak_ptr<BasicPanel> weak = weak_from_this();
        contentChanges_ = content_->observeChanges([weak] {
            if (auto self = weak.lock(); self && self->visible_) self->changed();
        });
    }
    if (visible_) changed();
}

bool BasicPanel::writePNG(const std::string& path) {
    record("writePNG " + path);
    auto host = host_.lock();
    if (!host || !content_) return false;
    return host->renderPNG(*this, path);
}

std::optional<double> BasicPanel::fadeTarget() const {
    if (!fade_) return std::nullopt;
    return fade_->to;
}

// ---- BasicPanelHost --------------------------------------------------------------------

BasicPanelHost::~BasicPanelHost() {
    if (ticker_) ticker_->cancel();
}

std::shared_ptr<Panel> BasicPanelHost::makePanel(const PanelSpec& spec) {
    auto panel = std::make_shared<BasicPanel>(weak_from_this(), ++made_, spec);
    panels_.push_back(panel);
    char buffer[160];
    std::snprintf(buffer, sizeof buffer,
                  "make level=%d nonActivating=%d canBecomeKey=%d ignoresMouse=%d collection=0x%x clear=%d shadow=%d",
                  spec.level, int(spec.nonActivating), int(spec.canBecomeKey), int(spec.ignoresMouse),
                  unsigned(spec.collectionBehavior), int(spec.clear), int(spec.hasShadow));
    record(*panel, buffer);
    return panel;
}

std::vector<std::shared_ptr<BasicPanel>> BasicPanelHost::panels() const {
    std::vector<std::shared_ptr<BasicPanel>> out;
    for (const auto& weak : panels_)
        if (auto p = weak.lock()) out.push_back(p);
    return out;
}

std::vector<std::shared_ptr<BasicPanel>> BasicPanelHost::visiblePanelsBackToFront() const {
    auto out = panels();
    std::erase_if(out, [](const auto& p) { return !p->isVisible(); });
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
        if (a->spec().level != b->spec().level) return a->spec().level < b->spec().level;
        return a->stacking_ < b->stacking_;
    });
    return out;
}

std::optional<std::pair<std::shared_ptr<BasicPanel>, Point>> BasicPanelHost::panelAt(Point screen) const {
    auto stack = visiblePanelsBackToFront();
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        const auto& p = *it;
        if (p->spec().ignoresMouse || !p->frame().contains(screen)) continue;
        return std::make_pair(p, toPanel(p->frame(), screen));
    }
    return std::nullopt;
}

bool BasicPanelHost::mouseDown(Point screen) {
    auto hit = panelAt(screen);
    if (!hit) {
        pressed_.reset();
        resignKey();
        return false;
    }
    auto& [panel, at] = *hit;
    pressed_ = panel;
    if (panel->spec().canBecomeKey && !panel->isKey()) panel->makeKeyAndOrderFront();
    if (auto content = panel->content()) content->mouseDown(at);
    return true;
}

bool BasicPanelHost::mouseUp(Point screen) {
    auto panel = pressed_.lock();
    pressed_.reset();
    if (!panel) return false;
    if (auto content = panel->content()) content->mouseUp(toPanel(panel->frame(), screen));
    return true;
}

void BasicPanelHost::mouseMoved(Point screen) {
    auto hit = panelAt(screen);
    auto previous = hovered_.lock();
    std::shared_ptr<BasicPanel> now = hit ? hit->first : nullptr;
    if (previous && previous != now) {
        if (auto content = previous->content()) content->mouseMoved(std::nullopt);
    }
    hovered_ = now;
    if (now) {
        if (auto content = now->content()) content->mouseMoved(hit->second);
    }
}

bool BasicPanelHost::keyDown(uint16_t keyCode, uint64_t modifierFlags) {
    auto key = key_.lock();
    if (!key || !key->isVisible()) return false;
    auto content = key->content();
    return content && content->keyDown(keyCode, modifierFlags);
}

void BasicPanelHost::resignKey() {
    if (auto key = key_.lock()) key->resignKeyNow();
}

void BasicPanelHost::postChange() { changes_.post(); }

void BasicPanelHost::fadesChanged() {
    if (frameInterval_ <= 0) return;
    bool anyFading = false;
    for (const auto& p : panels()) anyFading |= p->isFading();
    if (anyFading && !ticker_) {
        std::weak_ptr<BasicPanelHost> weak = weak_from_this();
        ticker_ = runLoop_->scheduleRepeating(frameInterval_, 0, [weak] {
            if (auto self = weak.lock()) self->postChange();
        });
    } else if (!anyFading && ticker_) {
        ticker_->cancel();
        ticker_ = nullptr;
    }
}

} // namespace qb
