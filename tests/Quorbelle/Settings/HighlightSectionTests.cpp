#include "Platform/Sim/SimAlerts.h"
#include "Platform/Sim/SimUIPreferences.h"
#include "Platform/Sim/SimUserDefaults.h"
#include "Quorbelle/Settings/HighlightSection.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qb {
namespace {

using Style = HighlightSettings::Style;
using Values = HighlightSettings::Values;

class HighlightSectionTest : public ::testing::Test {
protected:
    std::optional<Values> storedValues() const {
        auto all = defaults->stored();
        auto it = all.find("highlight");
        if (it == all.end()) return std::nullopt;
        auto data = std::get_if<DefaultsData>(&it->second.v);
        return data ? HighlightSettings::decode(data->bytes) : std::nullopt;
    }
    const HighlightSection::Slider& slider(const std::string& label) {
        for (const auto& s : HighlightSection::sliders())
            if (s.label == label) return s;
        throw std::runtime_error("no slider " + label);
    }

    std::shared_ptr<SimUserDefaults> defaults = std::make_shared<SimUserDefaults>();
    std::shared_ptr<SimUIPreferences> preferences = std::make_shared<SimUIPreferences>();
    std::shared_ptr<SimAlerts> alerts = std::make_shared<SimAlerts>();
    HighlightSettings h{defaults, preferences};
    HighlightSection section{h, alerts};
};

TEST(HighlightSectionRows, LabelsRangesAndCaptions) {
    std::vector<std::string> styles;
    for (const auto& o : HighlightSection::styleOptions()) styles.push_back(o.label);
    EXPECT_EQ(styles, (std::vector<std::string>{"Cinematic", "Soft", "Crisp", "Solid"}));
    EXPECT_EQ(HighlightSection::styleOptions()[3].value, Style::solid);
    EXPECT_EQ(HighlightSection::lineOptions(),
              (std::vector<HighlightSection::Option<int64_t>>{{"1 px", 1}, {"2 px", 2}}));
    const auto& sliders = HighlightSection::sliders();
    ASSERT_EQ(sliders.size(), 3u);
    const struct {
        const char* label;
        const char* caption;
        double minimum, maximum;
        double Values::*field;
    } expected[] = {{"Burn", "How hot the edge burns", 0.3, 1.6, &Values::burn},
                    {"Glow depth", "How far the light reaches inward", 0.4, 2.0, &Values::depth},
                    {"Colour fringe", "Cyan / pink lens fringing at the line", 0.0, 1.0, &Values::fringe}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(sliders[i].label, expected[i].label);
        EXPECT_EQ(sliders[i].caption, expected[i].caption);
        EXPECT_EQ(sliders[i].minimum, expected[i].minimum);
        EXPECT_EQ(sliders[i].maximum, expected[i].maximum);
        EXPECT_EQ(sliders[i].field, expected[i].field);
    }
}

TEST_F(HighlightSectionTest, EachStyleSetsItsPresetAndShowsOrHidesTheStrengths) {
    const struct {
        Style style;
        double burn, depth, fringe;
        bool bloom, showsStrengths;
    } cases[] = {
        {Style::solid, 1.0, 0.4, 0.0, false, false},
        {Style::soft, 0.6, 1.5, 0.3, true, true},
        {Style::crisp, 1.2, 0.45, 0.5, false, true},
        {Style::cinematic, 1.0, 1.0, 0.7, true, true},
    };
    for (const auto& c : cases) {
        section.chooseStyle(c.style);
        const auto& v = section.values();
        EXPECT_EQ(v.style, c.style);
        EXPECT_EQ(v.burn, c.burn);
        EXPECT_EQ(v.depth, c.depth);
        EXPECT_EQ(v.fringe, c.fringe);
        EXPECT_EQ(v.bloom, c.bloom);
        EXPECT_EQ(section.showsStrengths(), c.showsStrengths) << HighlightSettings::rawValue(c.style);
        EXPECT_EQ(storedValues(), v);
    }
}

TEST_F(HighlightSectionTest, AStyleKeepsTheLineWidthAndTheColour) {
    section.setLinePixels(2);
    section.setUseAccent(false);
    section.setColour(Color{0.1, 0.2, 0.3, 1});
    section.chooseStyle(Style::crisp);
    const auto& v = section.values();
    EXPECT_EQ(v.linePixels, 2);
    EXPECT_FALSE(v.useAccent);
    EXPECT_EQ(section.colour(), (Color{0.1, 0.2, 0.3, 1}));
}

TEST_F(HighlightSectionTest, TheAccentSwitchShowsAndHidesTheWellWithTheStoredColour) {
    EXPECT_FALSE(section.showsColourWell());
    section.setUseAccent(false);
    EXPECT_TRUE(section.showsColourWell());
    EXPECT_EQ(section.colour(), (Color{0.35, 0.6, 1.0, 1}));
    section.setColour(Color{0.8, 0.1, 0.2, 1});
    section.setUseAccent(true);
    EXPECT_FALSE(section.showsColourWell());
    EXPECT_EQ(section.colour(), (Color{0.8, 0.1, 0.2, 1})) << "the stored colour is kept";
    EXPECT_EQ(storedValues()->red, 0.8);
}

TEST_F(HighlightSectionTest, ResetRestoresAllTenFields) {
    section.chooseStyle(Style::solid);
    section.setSlider(slider("Burn"), 0.5);
    section.setSlider(slider("Glow depth"), 1.9);
    section.setSlider(slider("Colour fringe"), 0.9);
    section.setBloom(true);
    section.setLinePixels(2);
    section.setUseAccent(false);
    section.setColour(Color{0.9, 0.8, 0.7, 1});
    ASSERT_NE(section.values(), Values{});
    section.reset();
    EXPECT_EQ(section.values(), Values{});
    EXPECT_FALSE(section.showsColourWell());
    EXPECT_TRUE(section.showsStrengths());
    EXPECT_EQ(storedValues(), Values{});
}

// Every control assigns once and saves at once: the stored look always equals the shown one,
// and a new settings object (the next start) reads it back.
TEST_F(HighlightSectionTest, EveryChangeIsStoredAtOnce) {
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"style", [&] { section.chooseStyle(Style::soft); }},
        {"burn", [&] { section.setSlider(slider("Burn"), 1.25); }},
        {"depth", [&] { section.setSlider(slider("Glow depth"), 0.75); }},
        {"fringe", [&] { section.setSlider(slider("Colour fringe"), 0.05); }},
        {"bloom", [&] { section.setBloom(false); }},
        {"line", [&] { section.setLinePixels(2); }},
        {"accent", [&] { section.setUseAccent(false); }},
        {"colour", [&] { section.setColour(Color{0.2, 0.4, 0.6, 1}); }},
    };
    for (const auto& [name, change] : changes) {
        int published = 0;
        auto token = h.v.subscribe([&](const Values&) { ++published; });
        const Values before = section.values();
        change();
        EXPECT_NE(section.values(), before) << name;
        EXPECT_EQ(storedValues(), section.values()) << name;
        EXPECT_EQ(published, std::string(name) == "colour" ? 3 : 1) << name;
    }
    HighlightSettings next(defaults, preferences);
    EXPECT_EQ(next.v.get(), section.values());
}

TEST_F(HighlightSectionTest, SlidersStopAtTheEndsOfTheirRanges) {
    section.setSlider(slider("Burn"), 2.5);
    EXPECT_EQ(section.values().burn, 1.6);
    section.setSlider(slider("Glow depth"), 0.1);
    EXPECT_EQ(section.values().depth, 0.4);
    section.setSlider(slider("Colour fringe"), -1);
    EXPECT_EQ(section.values().fringe, 0.0);
}

// Each component is assigned and saved on its own, red first: what was stored when each
// assignment was published shows the save of the one before.
TEST_F(HighlightSectionTest, APickedColourIsThreeAssignmentsAndSavesRedGreenBlue) {
    section.setUseAccent(false);
    struct Seen {
        Color shown;
        Color stored;
    };
    std::vector<Seen> seen;
    auto token = h.v.subscribe([&](const Values& v) {
        const auto s = storedValues();
        seen.push_back({Color{v.red, v.green, v.blue, 1}, Color{s->red, s->green, s->blue, 1}});
    });
    alerts->scriptColor(Color{0.9, 0.5, 0.1, 1});
    section.pickColour();
    ASSERT_EQ(alerts->colorDialogs.size(), 1u);
    EXPECT_EQ(alerts->colorDialogs[0].initial, (Color{0.35, 0.6, 1.0, 1})) << "the picker starts at the stored colour";
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].shown, (Color{0.9, 0.6, 1.0, 1}));
    EXPECT_EQ(seen[0].stored, (Color{0.35, 0.6, 1.0, 1}));
    EXPECT_EQ(seen[1].shown, (Color{0.9, 0.5, 1.0, 1}));
    EXPECT_EQ(seen[1].stored, seen[0].shown);
    EXPECT_EQ(seen[2].shown, (Color{0.9, 0.5, 0.1, 1}));
    EXPECT_EQ(seen[2].stored, seen[1].shown);
    EXPECT_EQ(storedValues(), section.values());
    EXPECT_EQ(h.color(), (Color{0.9, 0.5, 0.1, 1}));
}

TEST_F(HighlightSectionTest, ACancelledPickerChangesNothing) {
    section.setUseAccent(false);
    const Values before = section.values();
    defaults->clearWrites();
    section.pickColour();  // nothing scripted: the user cancels
    EXPECT_EQ(alerts->colorDialogs.size(), 1u);
    EXPECT_EQ(section.values(), before);
    EXPECT_TRUE(defaults->writes().empty());
}

TEST(HighlightPreviewLayout, TwoPanelsWithALitZoneBetweenUnlitEdges) {
    const auto panels = HighlightSection::previewLayout(412);
    ASSERT_EQ(panels.size(), 2u);
    EXPECT_FALSE(panels[0].light);
    EXPECT_TRUE(panels[1].light);
    EXPECT_EQ(panels[0].frame, Rect(0, 0, 200, 130));
    EXPECT_EQ(panels[1].frame, Rect(212, 0, 200, 130));
    for (const auto& p : panels) {
        // 8 inside the panel: 184 wide, of which each unlit edge keeps a fifth.
        EXPECT_DOUBLE_EQ(p.quietLeading.minX(), p.frame.minX() + 8);
        EXPECT_DOUBLE_EQ(p.quietLeading.width(), 36.8);
        EXPECT_DOUBLE_EQ(p.lit.minX(), p.quietLeading.maxX());
        EXPECT_DOUBLE_EQ(p.lit.width(), 110.4);
        EXPECT_DOUBLE_EQ(p.quietTrailing.minX(), p.lit.maxX());
        EXPECT_DOUBLE_EQ(p.quietTrailing.maxX(), p.frame.maxX() - 8);
        EXPECT_EQ(p.lit.minY(), 8);
        EXPECT_EQ(p.lit.height(), 114);
    }
}

} // namespace
} // namespace qb
