#include "Platform/Sim/SimUIPreferences.h"
#include "Platform/Sim/SimUserDefaults.h"
#include "Quorbelle/Feedback/HighlightSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>

namespace qb {
namespace {

using Style = HighlightSettings::Style;
using Values = HighlightSettings::Values;

// A valid stored look that differs from the defaults in every field.
const std::string kCustom = R"({"style":"soft","burn":0.5,"depth":2,"fringe":0.1,"bloom":false,"linePixels":3,)"
                            R"("useAccent":false,"red":0.9,"green":0.1,"blue":0.2})";

class HighlightSettingsTests : public ::testing::Test {
protected:
    std::unique_ptr<HighlightSettings> load() { return std::make_unique<HighlightSettings>(defaults, preferences); }
    std::optional<std::string> storedText() const {
        auto stored = defaults->stored();
        auto it = stored.find("highlight");
        if (it == stored.end()) return std::nullopt;
        auto data = std::get_if<DefaultsData>(&it->second.v);
        return data ? std::optional<std::string>(data->bytes) : std::nullopt;
    }

    std::shared_ptr<SimUserDefaults> defaults = std::make_shared<SimUserDefaults>();
    std::shared_ptr<SimUIPreferences> preferences = std::make_shared<SimUIPreferences>();
};

TEST_F(HighlightSettingsTests, AStoredLookLoadsOnlyWhenEveryKeyHasItsTypeAndTheStyleIsKnown) {
    Values custom;
    custom.style = Style::soft;
    custom.burn = 0.5, custom.depth = 2, custom.fringe = 0.1, custom.bloom = false, custom.linePixels = 3;
    custom.useAccent = false, custom.red = 0.9, custom.green = 0.1, custom.blue = 0.2;
    auto replace = [](std::string text, const std::string& from, const std::string& to) {
        return text.replace(text.find(from), from.size(), to);
    };
    // Numbers the drawing cannot use are brought to the nearest end of what it can.
    Values bounded = custom;
    bounded.burn = 6.25, bounded.depth = 0, bounded.fringe = 4.0 / 3, bounded.linePixels = 8;
    bounded.red = 0, bounded.green = 1, bounded.blue = 1;
    // Values beyond the sliders that the drawing handles stay as stored: no glow, a faint
    // one, a strong one, a thin and a deep glow, strong fringes.
    auto withNumbers = [&](const char* burn, const char* depth, const char* fringe) {
        return replace(replace(replace(kCustom, "\"burn\":0.5", std::string("\"burn\":") + burn), "\"depth\":2",
                               std::string("\"depth\":") + depth),
                       "\"fringe\":0.1", std::string("\"fringe\":") + fringe);
    };
    auto numbers = [&](double burn, double depth, double fringe) {
        Values v = custom;
        v.burn = burn, v.depth = depth, v.fringe = fringe;
        return v;
    };
    const std::string wild = R"({"style":"soft","burn":1e308,"depth":-3,"fringe":9,"bloom":false,)"
                             R"("linePixels":9223372036854775807,"useAccent":false,"red":-2,"green":7,"blue":1e300})";
    Values low = custom;
    low.burn = 0, low.linePixels = 1;
    struct Case {
        const char* name;
        std::optional<DefaultsValue> stored;
        Values expected;
    };
    const Case cases[] = {
        {"no key", std::nullopt, Values{}},
        {"valid", DefaultsData{kCustom}, custom},
        {"unknown style", DefaultsData{replace(kCustom, "\"soft\"", "\"neon\"")}, Values{}},
        {"missing linePixels", DefaultsData{replace(kCustom, "\"linePixels\":3,", "")}, Values{}},
        {"burn as text", DefaultsData{replace(kCustom, "\"burn\":0.5", "\"burn\":\"0.5\"")}, Values{}},
        {"bloom as number", DefaultsData{replace(kCustom, "\"bloom\":false", "\"bloom\":0")}, Values{}},
        {"linePixels not whole", DefaultsData{replace(kCustom, "\"linePixels\":3", "\"linePixels\":2.5")}, Values{}},
        {"not JSON", DefaultsData{"{\"style\":"}, Values{}},
        {"an array", DefaultsData{"[1,2]"}, Values{}},
        {"text instead of data", DefaultsValue(kCustom), Values{}},
        {"extra key", DefaultsData{replace(kCustom, "{", "{\"extra\":1,")}, custom},
        {"every number out of range", DefaultsData{wild}, bounded},
        {"no glow, thin", DefaultsData{withNumbers("0", "0.2", "0")}, numbers(0, 0.2, 0)},
        {"faint glow", DefaultsData{withNumbers("0.25", "0.3", "1.2")}, numbers(0.25, 0.3, 1.2)},
        {"past the sliders", DefaultsData{withNumbers("2.5", "3", "1")}, numbers(2.5, 3, 1)},
        {"at the drawing's ends", DefaultsData{withNumbers("6.25", "10", "1.3")}, numbers(6.25, 10, 1.3)},
        {"just past them", DefaultsData{withNumbers("6.5", "10.5", "1.5")}, numbers(6.25, 10, 4.0 / 3)},
        {"below the ranges",
         DefaultsData{replace(replace(kCustom, "\"burn\":0.5", "\"burn\":-1e308"), "\"linePixels\":3",
                              "\"linePixels\":-9223372036854775808")},
         low},
    };
    for (const auto& c : cases) {
        defaults = std::make_shared<SimUserDefaults>();
        if (c.stored) defaults->preset("highlight", *c.stored);
        auto settings = load();
        EXPECT_EQ(settings->v.get(), c.expected) << c.name;
        EXPECT_TRUE(defaults->writes().empty()) << c.name << ": nothing is written back";
        if (c.stored) {
            EXPECT_EQ(defaults->stored().at("highlight"), *c.stored) << c.name << ": the bad data stays";
        }
    }
}

TEST_F(HighlightSettingsTests, TheStoredFormIsCompactJSONWithTheTenKeysInFieldOrderAndReadsBack) {
    auto settings = load();
    settings->save();
    EXPECT_EQ(storedText(), std::optional<std::string>(
                                R"({"style":"cinematic","burn":1.0,"depth":1.0,"fringe":0.7,"bloom":true,)"
                                R"("linePixels":1,"useAccent":true,"red":0.35,"green":0.6,"blue":1.0})"));
    Values changed = settings->v.get();
    changed.style = Style::crisp;
    changed.linePixels = 2;
    changed.red = 0.125;
    settings->v = changed;
    settings->save();
    EXPECT_EQ(load()->v.get(), changed);
    EXPECT_EQ(defaults->writes(), (std::vector<std::string>{"highlight", "highlight"}));
}

TEST_F(HighlightSettingsTests, AStyleKeepsTheWidthAndColourAndPublishesOnceThenSaves) {
    auto settings = load();
    Values mine = settings->v.get();
    mine.linePixels = 3;
    mine.useAccent = false;
    mine.red = 1, mine.green = 0, mine.blue = 0;
    settings->v = mine;
    std::vector<Values> published;
    std::vector<size_t> writesWhenPublished;
    auto token = settings->v.subscribe([&](const Values& v) {
        published.push_back(v);
        writesWhenPublished.push_back(defaults->writes().size());
    });
    settings->applyStyle(Style::crisp);
    ASSERT_EQ(published.size(), 1u);
    Values expected = mine;
    expected.style = Style::crisp;
    expected.burn = 1.2, expected.depth = 0.45, expected.fringe = 0.5, expected.bloom = false;
    EXPECT_EQ(published[0], expected);
    EXPECT_EQ(settings->v.get(), expected);
    EXPECT_EQ(writesWhenPublished, std::vector<size_t>{0});  // published, then saved
    EXPECT_EQ(defaults->writes(), std::vector<std::string>{"highlight"});
    EXPECT_EQ(load()->v.get(), expected);

    // Solid switches the fringes and bloom off; a single strength changed later keeps the name.
    settings->applyStyle(Style::solid);
    EXPECT_EQ(settings->v->fringe, 0);
    EXPECT_FALSE(settings->v->bloom);
    Values tweaked = settings->v.get();
    tweaked.burn = 0.3;
    settings->v = tweaked;
    EXPECT_EQ(settings->v->style, Style::solid);

    published.clear();
    settings->reset();
    EXPECT_EQ(published, std::vector<Values>{Values{}});
    EXPECT_EQ(load()->v.get(), Values{});
}

TEST_F(HighlightSettingsTests, PresetsAndStyleNames) {
    struct Case {
        Style style;
        const char* raw;
        double burn, depth, fringe;
        bool bloom;
    };
    for (const Case& c : {Case{Style::cinematic, "cinematic", 1.0, 1.0, 0.7, true},
                          Case{Style::soft, "soft", 0.6, 1.5, 0.3, true},
                          Case{Style::crisp, "crisp", 1.2, 0.45, 0.5, false},
                          Case{Style::solid, "solid", 1.0, 0.4, 0.0, false}}) {
        const Values p = HighlightSettings::preset(c.style);
        EXPECT_EQ(HighlightSettings::rawValue(c.style), c.raw);
        EXPECT_EQ(HighlightSettings::style(c.raw), c.style);
        EXPECT_EQ(p.burn, c.burn) << c.raw;
        EXPECT_EQ(p.depth, c.depth) << c.raw;
        EXPECT_EQ(p.fringe, c.fringe) << c.raw;
        EXPECT_EQ(p.bloom, c.bloom) << c.raw;
    }
    EXPECT_EQ(HighlightSettings::style("Cinematic"), std::nullopt);
}

TEST_F(HighlightSettingsTests, TheColourIsTheAccentOrTheChosenOne) {
    auto settings = load();
    preferences->accent = Color{0.2, 0.3, 0.4, 1};
    EXPECT_EQ(settings->color(), (Color{0.2, 0.3, 0.4, 1}));
    Values v = settings->v.get();
    v.useAccent = false;
    settings->v = v;
    EXPECT_EQ(settings->color(), (Color{0.35, 0.6, 1.0, 1}));
}

TEST_F(HighlightSettingsTests, ANumberJSONCannotHoldLeavesTheStoredValueAsItWas) {
    defaults->preset("highlight", DefaultsData{kCustom});
    auto settings = load();
    Values v = settings->v.get();
    v.burn = std::numeric_limits<double>::infinity();
    settings->v = v;
    settings->save();
    EXPECT_TRUE(defaults->writes().empty());
    EXPECT_EQ(storedText(), kCustom);
}

} // namespace
} // namespace qb
