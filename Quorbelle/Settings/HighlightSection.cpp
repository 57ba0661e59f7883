#include "Quorbelle/Settings/HighlightSection.h"

#include "Platform/Alerts.h"

#include <algorithm>

namespace qb {

const std::vector<HighlightSection::Option<HighlightSection::Style>>& HighlightSection::styleOptions() {
    static const std::vector<Option<Style>> options = {
        {"Cinematic", Style::cinematic},
        {"Soft", Style::soft},
        {"Crisp", Style::crisp},
        {"Solid", Style::solid},
    };
    return options;
}

const std::vector<HighlightSection::Option<int64_t>>& HighlightSection::lineOptions() {
    static const std::vector<Option<int64_t>> options = {{"1 px", 1}, {"2 px", 2}};
    return options;
}

const std::vector<HighlightSection::Slider>& HighlightSection::sliders() {
    static const std::vector<Slider> all = {
        {"Burn", "How hot the edge burns", 0.3, 1.6, &Values::burn},
        {"Glow depth", "How far the light reaches inward", 0.4, 2.0, &Values::depth},
        {"Colour fringe", "Cyan / pink lens fringing at the line", 0.0, 1.0, &Values::fringe},
    };
    return all;
}

std::vector<HighlightSection::PreviewPanel> HighlightSection::previewLayout(double width) {
    const double panelWidth = std::max(0.0, (width - Preview::kSpacing) / 2);
    std::vector<PreviewPanel> panels;
    for (bool light : {false, true}) {
        PreviewPanel p;
        p.light = light;
        p.frame = Rect(light ? panelWidth + Preview::kSpacing : 0, 0, panelWidth, Preview::kHeight);
        const Rect inner = p.frame.insetBy(Preview::kInset, Preview::kInset);
        const double inside = std::max(0.0, inner.width());
        const double quiet = inside * kQuietShare;
        p.quietLeading = Rect(inner.minX(), inner.minY(), quiet, inner.height());
        p.lit = Rect(inner.minX() + quiet, inner.minY(), inside - 2 * quiet, inner.height());
        p.quietTrailing = Rect(inner.minX() + inside - quiet, inner.minY(), quiet, inner.height());
        panels.push_back(p);
    }
    return panels;
}

Color HighlightSection::colour() const { return Color{values().red, values().green, values().blue, 1.0}; }

template <class F>
void HighlightSection::assign(F Values::*field, F value) {
    Values next = h_.v.get();
    next.*field = value;
    h_.v.set(next);
    h_.save();
}

void HighlightSection::chooseStyle(Style style) { h_.applyStyle(style); }

void HighlightSection::setSlider(const Slider& slider, double value) {
    assign(slider.field, std::clamp(value, slider.minimum, slider.maximum));
}

void HighlightSection::setBloom(bool on) { assign(&Values::bloom, on); }
void HighlightSection::setLinePixels(int64_t pixels) { assign(&Values::linePixels, pixels); }
void HighlightSection::setUseAccent(bool on) { assign(&Values::useAccent, on); }

void HighlightSection::setColour(const Color& c) {
    assign(&Values::red, c.red);
    assign(&Values::green, c.green);
    assign(&Values::blue, c.blue);
}

void HighlightSection::pickColour() {
    if (!alerts_) return;
    std::weak_ptr<bool> alive = alive_;
    alerts_->runColorDialog(ColorDialog{kColour, colour()}, [this, alive](std::optional<Color> picked) {
        if (picked && alive.lock()) setColour(*picked);
    });
}

void HighlightSection::reset() { h_.reset(); }

} // namespace qb
