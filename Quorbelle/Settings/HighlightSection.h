#pragma once
// The "Highlight" section of the General pane: edits the one shared look of every zone
// highlight. Every change is assigned to the settings at once (one publish) and saved at
// once; the section keeps nothing and reads the settings anew whenever it is asked.
#include "Platform/Types.h"
#include "Quorbelle/Feedback/HighlightSettings.h"
#include "Quorbelle/Settings/PickerOption.h"

#include <memory>
#include <string>
#include <vector>

namespace qb {

class Alerts;

class HighlightSection {
public:
    using Style = HighlightSettings::Style;
    using Values = HighlightSettings::Values;

    static constexpr const char* kHeader = "Highlight";
    static constexpr const char* kFooter =
        "Used wherever a zone lights up: drag to snap, radial menu, Arrange, swapping and the grid editor. Changes "
        "apply live.";
    static constexpr const char* kStyle = "Style";
    static constexpr const char* kBloom = "Bloom outside the edge";
    static constexpr const char* kLine = "Line";
    static constexpr const char* kUseAccent = "Use my accent colour";
    static constexpr const char* kColour = "Colour";
    static constexpr const char* kReset = "Reset to Cinematic";

    // The preview: a dark and a light panel side by side, each a lit zone between two
    // unlit edges.
    struct Preview {
        static constexpr double kHeight = 130;
        static constexpr double kPadding = 4;  // above and below
        static constexpr double kSpacing = 12;
        static constexpr double kPanelCornerRadius = 10;
        static constexpr double kInset = 8;
        static constexpr double kEdgeCornerRadius = 8;
        static constexpr double kQuietOpacity = 0.55;
        static constexpr double kGlow = 22;
        static constexpr double kFill = 0.1;
        static constexpr Color kDarkFrom{0.12, 0.16, 0.24, 1};
        static constexpr Color kDarkTo{0.30, 0.20, 0.30, 1};
        static constexpr Color kLightFrom{0.97, 0.97, 0.97, 1};
        static constexpr Color kLightTo{0.86, 0.86, 0.86, 1};
    };

    // Where the preview draws, in a row of the width offered and the preview's height: the
    // dark panel, then the light one. The lit zone takes the width first; each unlit edge
    // keeps a narrow strip of it so that the row reads as zones side by side.
    struct PreviewPanel {
        bool light = false;
        Rect frame;
        Rect quietLeading, lit, quietTrailing;
    };
    static constexpr double kQuietShare = 0.2;
    static std::vector<PreviewPanel> previewLayout(double width);

    template <class Value>
    using Option = PickerOption<Value>;

    // A strength slider: its label, its caption, its closed range and the field it edits.
    struct Slider {
        std::string label;
        std::string caption;
        double minimum = 0;
        double maximum = 1;
        double Values::*field = nullptr;
    };
    // The widget's sliders work in hundredths.
    static constexpr int kSliderScale = 100;
    static constexpr double kSliderLabelWidth = 110;

    static const std::vector<Option<Style>>& styleOptions();
    static const std::vector<Option<int64_t>>& lineOptions();
    // "Burn", "Glow depth", "Colour fringe", in that order.
    static const std::vector<Slider>& sliders();

    // `alerts` runs the colour picker.
    HighlightSection(HighlightSettings& h, std::shared_ptr<Alerts> alerts) : h_(h), alerts_(std::move(alerts)) {}
    // The picker answers later, through a token that goes with this section: not copied.
    HighlightSection(const HighlightSection&) = delete;
    HighlightSection& operator=(const HighlightSection&) = delete;

    HighlightSettings& settings() const { return h_; }
    const Values& values() const { return h_.v.get(); }

    // The three sliders and the bloom toggle show for every style but solid.
    bool showsStrengths() const { return values().style != Style::solid; }
    // The colour well shows while the accent colour is not used.
    bool showsColourWell() const { return !values().useAccent; }
    // The colour the well shows: the stored one, opaque.
    Color colour() const;

    // A segment of "Style": the style with its preset strengths, keeping width and colour.
    void chooseStyle(Style style);
    // One field: a changed copy assigned (one publish), then saved. Slider values are kept
    // within the slider's range.
    void setSlider(const Slider& slider, double value);
    void setBloom(bool on);
    void setLinePixels(int64_t pixels);
    void setUseAccent(bool on);
    // The colour the user picked: red, green and blue each assigned and saved, in that
    // order.
    void setColour(const Color& colour);
    // The colour well: the picker, starting at the stored colour; a cancel changes nothing.
    void pickColour();
    // "Reset to Cinematic".
    void reset();

private:
    template <class F>
    void assign(F Values::*field, F value);

    HighlightSettings& h_;
    std::shared_ptr<Alerts> alerts_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace qb
