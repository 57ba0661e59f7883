#pragma once
// The look of every lit zone edge: a style preset, four strengths, the line width in device
// pixels and the colour (the accent colour or a chosen one). Stored in the user defaults
// under "highlight" as compact JSON data. The application holds one instance for the whole
// process and hands it to whatever draws edges; tests make their own.
#include "Platform/Types.h"
#include "Platform/UIPreferences.h"
#include "Platform/UserDefaults.h"
#include "Quorbelle/Published.h"

#include <array>
#include <memory>
#include <optional>
#include <string>

namespace qb {

class HighlightSettings {
public:
    enum class Style { cinematic, soft, crisp, solid };
    static constexpr std::array<Style, 4> kAllStyles = {Style::cinematic, Style::soft, Style::crisp, Style::solid};
    static std::string rawValue(Style style);
    // None for any text that names no style.
    static std::optional<Style> style(const std::string& rawValue);

    struct Values {
        Style style = Style::cinematic;
        double burn = 1.0;    // opacity factor of the glows, the bloom and the hot line
        double depth = 1.0;   // width and blur of the inner glow, on the caller's glow
        double fringe = 0.7;  // strength of the colour fringes; 0 hides them
        bool bloom = true;    // the soft outer bloom
        int64_t linePixels = 1;
        bool useAccent = true;  // the accent colour instead of red, green, blue
        double red = 0.35;
        double green = 0.6;
        double blue = 1.0;
        bool operator==(const Values&) const = default;
    };

    // The user-defaults key.
    static constexpr const char* kKey = "highlight";

    // Reads the stored look; without one, or with one that does not decode, the defaults.
    // Nothing is logged and nothing written back.
    HighlightSettings(std::shared_ptr<UserDefaults> defaults, std::shared_ptr<UIPreferences> preferences);

    // The current look; every assignment publishes (views redraw).
    Published<Values> v;

    // Stores `v` under "highlight".
    void save();
    // The colour of lit edges: the accent colour, or the chosen sRGB colour at opacity 1.
    Color color() const;
    // The preset's style and strengths, keeping the width and the colour; one publish, then
    // a save.
    void applyStyle(Style style);
    // The defaults in one publish, then a save.
    void reset();

    // The preset strengths of a style (style and the four strengths; the rest default).
    static Values preset(Style style);
    // The stored form: compact JSON, the ten keys in field order.
    static std::string encode(const Values& values);
    // None unless every key is there with its type and the style is known.
    static std::optional<Values> decode(const std::string& data);

private:
    std::shared_ptr<UserDefaults> defaults_;
    std::shared_ptr<UIPreferences> preferences_;
};

} // namespace qb
