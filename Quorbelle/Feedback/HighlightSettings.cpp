#include "Quorbelle/Feedback/HighlightSettings.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace qb {

std::string HighlightSettings::rawValue(Style style) {
    switch (style) {
    case Style::cinematic: return "cinematic";
    case Style::soft: return "soft";
    case Style::crisp: return "crisp";
    case Style::solid: return "solid";
    }
    return "cinematic";
}

std::optional<HighlightSettings::Style> HighlightSettings::style(const std::string& raw) {
    for (auto s : kAllStyles)
        if (rawValue(s) == raw) return s;
    return std::nullopt;
}

HighlightSettings::Values HighlightSettings::preset(Style style) {
    Values v;
    v.style = style;
    switch (style) {
    case Style::cinematic: v.burn = 1.0, v.depth = 1.0, v.fringe = 0.7, v.bloom = true; break;
    case Style::soft: v.burn = 0.6, v.depth = 1.5, v.fringe = 0.3, v.bloom = true; break;
    case Style::crisp: v.burn = 1.2, v.depth = 0.45, v.fringe = 0.5, v.bloom = false; break;
    case Style::solid: v.burn = 1.0, v.depth = 0.4, v.fringe = 0.0, v.bloom = false; break;
    }
    return v;
}

std::string HighlightSettings::encode(const Values& v) {
    nlohmann::ordered_json j;
    j["style"] = rawValue(v.style);
    j["burn"] = v.burn;
    j["depth"] = v.depth;
    j["fringe"] = v.fringe;
    j["bloom"] = v.bloom;
    j["linePixels"] = v.linePixels;
    j["useAccent"] = v.useAccent;
    j["red"] = v.red;
    j["green"] = v.green;
    j["blue"] = v.blue;
    return j.dump();
}

std::optional<HighlightSettings::Values> HighlightSettings::decode(const std::string& data) {
    auto j = nlohmann::json::parse(data, nullptr, /*allow_exceptions=*/false);
    if (!j.is_object()) return std::nullopt;
    auto has = [&](const char* key, bool (nlohmann::json::*is)() const noexcept) {
        auto it = j.find(key);
        return it != j.end() && ((*it).*is)();
    };
    using J = nlohmann::json;
    if (!has("style", &J::is_string) || !has("bloom", &J::is_boolean) || !has("useAccent", &J::is_boolean) ||
        !has("linePixels", &J::is_number_integer))
        return std::nullopt;
    for (const char* key : {"burn", "depth", "fringe", "red", "green", "blue"})
        if (!has(key, &J::is_number)) return std::nullopt;
    auto style = HighlightSettings::style(j["style"].get<std::string>());
    if (!style) return std::nullopt;
    Values v;
    v.style = *style;
    v.burn = j["burn"].get<double>();
    v.depth = j["depth"].get<double>();
    v.fringe = j["fringe"].get<double>();
    v.bloom = j["bloom"].get<bool>();
    // A count too large for the field does not decode either.
    if (j["linePixels"].is_number_unsigned() && j["linePixels"].get<uint64_t>() > uint64_t(INT64_MAX))
        return std::nullopt;
    v.linePixels = j["linePixels"].get<int64_t>();
    v.useAccent = j["useAccent"].get<bool>();
    v.red = j["red"].get<double>();
    v.green = j["green"].get<double>();
    v.blue = j["blue"].get<double>();
    return v;
}

namespace {

// A stored look is outside input, but every number the drawing handles stays as stored,
// beyond the section's sliders too (a burn of 0 draws no glow). Only what cannot be drawn
// is brought into range: below 0, not a number, or so large that it changes nothing more
// (burn past 6.25 and fringe past 4/3 leave every glow and fringe opaque) or swamps the
// screen (depth past 10, five times the section's most); colours stay within 0 … 1 and the
// line within 1 … 8 pixels.
HighlightSettings::Values bounded(HighlightSettings::Values v) {
    // A value that is no number at all takes the default's place.
    const HighlightSettings::Values d;
    auto within = [](double x, double low, double high, double fallback) {
        return std::isnan(x) ? fallback : std::clamp(x, low, high);
    };
    v.burn = within(v.burn, 0.0, 1 / 0.16, d.burn);
    v.depth = within(v.depth, 0.0, 10.0, d.depth);
    v.fringe = within(v.fringe, 0.0, 1 / 0.75, d.fringe);
    v.red = within(v.red, 0.0, 1.0, d.red);
    v.green = within(v.green, 0.0, 1.0, d.green);
    v.blue = within(v.blue, 0.0, 1.0, d.blue);
    // The section offers 1 and 2 pixels; a few more are kept, a line that would swallow
    // the edge is not.
    v.linePixels = std::clamp<int64_t>(v.linePixels, 1, 8);
    return v;
}

} // namespace

HighlightSettings::HighlightSettings(std::shared_ptr<UserDefaults> defaults, std::shared_ptr<UIPreferences> preferences)
    : defaults_(std::move(defaults)), preferences_(std::move(preferences)) {
    std::optional<Values> stored;
    if (defaults_) {
        if (auto value = defaults_->object(kKey)) {
            if (auto data = std::get_if<DefaultsData>(&value->v))
                if (auto decoded = decode(data->bytes)) stored = bounded(*decoded);
        }
    }
    v.set(stored.value_or(Values{}));
}

void HighlightSettings::save() {
    const Values& now = v.get();
    // A number JSON cannot hold leaves the stored value as it is.
    for (double d : {now.burn, now.depth, now.fringe, now.red, now.green, now.blue})
        if (!std::isfinite(d)) return;
    if (defaults_) defaults_->set(kKey, DefaultsValue(DefaultsData{encode(now)}));
}

Color HighlightSettings::color() const {
    const Values& now = v.get();
    if (now.useAccent) return preferences_ ? preferences_->accentColor() : Color{0.0, 0.478, 1.0, 1.0};
    return Color{now.red, now.green, now.blue, 1.0};
}

void HighlightSettings::applyStyle(Style style) {
    Values next = v.get();
    const Values p = preset(style);
    next.style = p.style;
    next.burn = p.burn;
    next.depth = p.depth;
    next.fringe = p.fringe;
    next.bloom = p.bloom;
    v.set(next);
    save();
}

void HighlightSettings::reset() {
    v.set(Values{});
    save();
}

} // namespace qb
