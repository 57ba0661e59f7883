#include "WindowCore/ShapeStore.h"

#include "Platform/Sim/SimFileSystem.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace qb {
namespace {

TEST(AppShape, CasesTextsAndParsing) {
    struct Row {
        AppShape shape;
        const char* raw;
        const char* title;
        const char* blurb;
        const char* symbol;
    } rows[] = {
        {AppShape::list, "list", "List", "Narrow and tall: Reminders, Messages, chat", "list.bullet.rectangle.portrait"},
        {AppShape::document, "document", "Document", "Page width: Pages, Word, PDFs", "doc.text"},
        {AppShape::browser, "browser", "Browser", "Medium width: web, mail, Finder", "safari"},
        {AppShape::canvas, "canvas", "Canvas", "As wide as possible: Figma, video, 3D, code",
         "rectangle.expand.vertical"},
        {AppShape::utility, "utility", "Utility", "Small, floating: Calculator, panels", "square.on.square.dashed"},
    };
    ASSERT_EQ(AppShapes::allCases.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        const auto& r = rows[i];
        EXPECT_EQ(AppShapes::allCases[i], r.shape);
        EXPECT_STREQ(AppShapes::rawValue(r.shape), r.raw);
        EXPECT_EQ(AppShapes::id(r.shape), r.raw);
        EXPECT_STREQ(AppShapes::title(r.shape), r.title);
        EXPECT_STREQ(AppShapes::blurb(r.shape), r.blurb);
        EXPECT_STREQ(AppShapes::symbolName(r.shape), r.symbol);
        EXPECT_EQ(AppShapes::fromString(r.raw), r.shape);
    }
    EXPECT_EQ(AppShapes::fromString("Canvas"), std::nullopt);
    EXPECT_EQ(AppShapes::fromString(""), std::nullopt);
}

TEST(ShapeWidths, DefaultsAndFieldOfEachShape) {
    ShapeWidths w;
    EXPECT_EQ(w.width(AppShape::list), 110);
    EXPECT_EQ(w.width(AppShape::document), 220);
    EXPECT_EQ(w.width(AppShape::browser), 330);
    EXPECT_EQ(w.width(AppShape::canvas), 350);
    EXPECT_EQ(w.width(AppShape::utility), 90);
    w.setWidth(AppShape::canvas, 400);
    EXPECT_EQ(w.canvasMinimum, 400);
    ShapeWidths expected;
    expected.canvasMinimum = 400;
    EXPECT_EQ(w, expected);
}

TEST(BuiltInShapes, TableHoldsExactly75IdentifiersPerShapeCount) {
    const auto& table = BuiltInShapes::table();
    EXPECT_EQ(table.size(), 75u);
    std::map<AppShape, int> counts;
    for (const auto& [id, shape] : table) ++counts[shape];
    EXPECT_EQ(counts[AppShape::list], 11);
    EXPECT_EQ(counts[AppShape::document], 15);
    EXPECT_EQ(counts[AppShape::browser], 19);
    EXPECT_EQ(counts[AppShape::canvas], 22);
    EXPECT_EQ(counts[AppShape::utility], 8);
    // A sample from each list, first and last, and exact spelling.
    const std::pair<const char*, AppShape> samples[] = {
        {"com.apple.reminders", AppShape::list},        {"com.apple.Passwords", AppShape::list},
        {"com.apple.iWork.Pages", AppShape::document},  {"org.zotero.zotero", AppShape::document},
        {"com.apple.Safari", AppShape::browser},        {"com.apple.systempreferences", AppShape::browser},
        {"com.figma.Desktop", AppShape::canvas},        {"com.todesktop.230313mzl4w4u92", AppShape::canvas},
        {"com.blackmagic-design.DaVinciResolve", AppShape::canvas},
        {"com.apple.calculator", AppShape::utility},    {"com.apple.VoiceMemos", AppShape::utility},
    };
    for (const auto& [id, shape] : samples) {
        ASSERT_TRUE(table.count(id)) << id;
        EXPECT_EQ(table.at(id), shape) << id;
    }
}

TEST(BuiltInShapes, TableIsExactlyTheListedIdentifiers) {
    // Every identifier, spelt exactly: a typo would silently drop an application's shape.
    const std::pair<AppShape, std::vector<std::string>> lists[] = {
        {AppShape::list,
         {"com.apple.reminders", "com.apple.MobileSMS", "com.apple.Notes", "com.apple.AddressBook",
          "net.whatsapp.WhatsApp", "ru.keepcoder.Telegram", "com.hnc.Discord", "com.apple.podcasts",
          "com.culturedcode.ThingsMac", "com.todoist.mac.Todoist", "com.apple.Passwords"}},
        {AppShape::document,
         {"com.apple.iWork.Pages", "com.microsoft.Word", "com.apple.Preview", "com.apple.TextEdit",
          "com.adobe.Acrobat.Pro", "com.adobe.Reader", "net.shinyfrog.bear", "md.obsidian", "com.ulyssesapp.mac",
          "com.apple.Terminal", "com.googlecode.iterm2", "com.apple.books", "com.literatureandlatte.scrivener3",
          "abnerworks.Typora", "org.zotero.zotero"}},
        {AppShape::browser,
         {"com.apple.Safari", "com.google.Chrome", "org.mozilla.firefox", "company.thebrowser.Browser",
          "com.microsoft.edgemac", "com.brave.Browser", "com.apple.mail", "com.microsoft.Outlook",
          "com.tinyspeck.slackmacgap", "com.apple.finder", "com.apple.Music", "com.spotify.client", "us.zoom.xos",
          "com.microsoft.teams2", "notion.id", "com.apple.ActivityMonitor", "com.anthropic.claudefordesktop",
          "com.openai.chat", "com.apple.systempreferences"}},
        {AppShape::canvas,
         {"com.figma.Desktop", "com.maxon.cinema4d", "com.adobe.PremierePro", "com.apple.FinalCut",
          "com.adobe.Photoshop", "com.adobe.illustrator", "org.blenderfoundation.blender",
          "com.blackmagic-design.DaVinciResolve", "com.adobe.AfterEffects", "com.adobe.LightroomCC",
          "com.microsoft.Excel", "com.apple.iWork.Numbers", "com.apple.iWork.Keynote", "com.microsoft.Powerpoint",
          "com.apple.dt.Xcode", "com.microsoft.VSCode", "com.todesktop.230313mzl4w4u92", "com.sketchup.SketchUp",
          "com.apple.iCal", "com.apple.Photos", "com.apple.logic10", "com.bohemiancoding.sketch3"}},
        {AppShape::utility,
         {"com.apple.calculator", "com.apple.Stickies", "com.apple.clock", "com.apple.weather", "com.apple.FaceTime",
          "com.apple.DigitalColorMeter", "com.apple.ScreenSharing", "com.apple.VoiceMemos"}},
    };
    std::map<std::string, AppShape> expected;
    for (const auto& [shape, ids] : lists)
        for (const auto& id : ids) EXPECT_TRUE(expected.emplace(id, shape).second) << id << " listed twice";
    const auto& table = BuiltInShapes::table();
    const std::map<std::string, AppShape> actual(table.begin(), table.end());
    EXPECT_EQ(actual, expected);
}

class ShapeStoreTest : public test::LogCaptureTest {
protected:
    std::shared_ptr<SimFileSystem> fs = std::make_shared<SimFileSystem>();
    std::filesystem::path path = fs->settingsFolder() / "shapes.json";
};

TEST_F(ShapeStoreTest, LookUpOrderClearedThenOverrideThenBuiltIn) {
    ShapeStore store(fs);
    EXPECT_EQ(store.shape("com.apple.Safari"), AppShape::browser);
    EXPECT_TRUE(store.isBuiltIn("com.apple.Safari"));
    EXPECT_EQ(store.shape("com.example.unknown"), std::nullopt);
    EXPECT_FALSE(store.isBuiltIn("com.example.unknown"));
    // Case-sensitive.
    EXPECT_EQ(store.shape("com.apple.safari"), std::nullopt);

    store.setShape(AppShape::canvas, "com.apple.Safari");
    EXPECT_EQ(store.shape("com.apple.Safari"), AppShape::canvas);
    EXPECT_EQ(store.data.overrides.at("com.apple.Safari"), AppShape::canvas);
    EXPECT_FALSE(store.isBuiltIn("com.apple.Safari"));

    // Back to the built-in shape: no override is kept.
    store.setShape(AppShape::browser, "com.apple.Safari");
    EXPECT_TRUE(store.data.overrides.empty());
    EXPECT_TRUE(store.isBuiltIn("com.apple.Safari"));

    store.setShape(std::nullopt, "com.apple.Safari");
    EXPECT_EQ(store.shape("com.apple.Safari"), std::nullopt);
    EXPECT_TRUE(store.data.cleared.count("com.apple.Safari"));
    EXPECT_FALSE(store.isBuiltIn("com.apple.Safari"));

    // A shape again takes it out of the cleared set.
    store.setShape(AppShape::document, "com.apple.Safari");
    EXPECT_EQ(store.shape("com.apple.Safari"), AppShape::document);
    EXPECT_FALSE(store.data.cleared.count("com.apple.Safari"));
}

TEST_F(ShapeStoreTest, ClearingAndResetting) {
    ShapeStore store(fs);
    store.setShape(std::nullopt, "com.example.app");
    EXPECT_TRUE(store.data.cleared.count("com.example.app"));
    EXPECT_EQ(store.shape("com.example.app"), std::nullopt);

    store.setShape(std::nullopt, "com.apple.Notes");
    store.reset("com.apple.Notes");
    EXPECT_EQ(store.shape("com.apple.Notes"), AppShape::list);

    store.setShape(AppShape::utility, "com.apple.Notes");
    store.setShape(AppShape::utility, "com.example.app");
    store.reset("com.apple.Notes");
    store.reset("com.example.app");
    EXPECT_EQ(store.shape("com.apple.Notes"), AppShape::list);
    EXPECT_EQ(store.shape("com.example.app"), std::nullopt);
    EXPECT_EQ(store.data, ShapeStore::Data{});
}

TEST_F(ShapeStoreTest, EveryOperationRewritesTheFile) {
    ShapeStore store(fs);
    EXPECT_EQ(fs->writeCount(path), 0u);  // nothing at start-up
    store.setShape(AppShape::canvas, "com.example.app");
    store.reset("com.example.unknown");  // nothing changes, still written
    store.setWidth(AppShape::list, 120);
    store.setPlaceOnLaunch(true);
    EXPECT_EQ(fs->writeCount(path), 4u);
}

TEST_F(ShapeStoreTest, WidthsAreStoredAsGivenButNotIfNotFinite) {
    ShapeStore store(fs);
    EXPECT_TRUE(store.setWidth(AppShape::canvas, 400));
    EXPECT_EQ(store.data.widths.canvasMinimum, 400);
    EXPECT_TRUE(store.setWidth(AppShape::list, 0));
    EXPECT_EQ(store.data.widths.list, 0);
    EXPECT_TRUE(store.setWidth(AppShape::utility, -5));
    EXPECT_EQ(store.data.widths.utility, -5);
    ShapeWidths expected;
    expected.canvasMinimum = 400;
    expected.list = 0;
    expected.utility = -5;
    EXPECT_EQ(store.data.widths, expected);
    const auto writes = fs->writeCount(path);

    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                       -std::numeric_limits<double>::infinity()}) {
        EXPECT_FALSE(store.setWidth(AppShape::document, bad));
        EXPECT_EQ(store.data.widths.document, 220);
    }
    EXPECT_EQ(fs->writeCount(path), writes);
    // Later saves still work, and the file reads back.
    store.setPlaceOnLaunch(true);
    EXPECT_EQ(logs.errors().size(), 3u);
    ShapeStore reloaded(fs);
    EXPECT_EQ(reloaded.data, store.data);
}

TEST_F(ShapeStoreTest, FileRoundTripsWithSortedKeys) {
    {
        ShapeStore store(fs);
        store.setShape(AppShape::canvas, "com.apple.Safari");
        store.setShape(std::nullopt, "com.apple.Notes");
        store.setWidth(AppShape::browser, 300.5);
        store.setPlaceOnLaunch(true);
    }
    const auto text = fs->contents(path);
    ASSERT_TRUE(text);
    EXPECT_EQ(*text,
              "{\n"
              "  \"cleared\": [\n"
              "    \"com.apple.Notes\"\n"
              "  ],\n"
              "  \"overrides\": {\n"
              "    \"com.apple.Safari\": \"canvas\"\n"
              "  },\n"
              "  \"placeOnLaunch\": true,\n"
              "  \"widths\": {\n"
              "    \"browser\": 300.5,\n"
              "    \"canvasMinimum\": 350.0,\n"
              "    \"document\": 220.0,\n"
              "    \"list\": 110.0,\n"
              "    \"utility\": 90.0\n"
              "  }\n"
              "}");
    ShapeStore reloaded(fs);
    EXPECT_EQ(reloaded.shape("com.apple.Safari"), AppShape::canvas);
    EXPECT_EQ(reloaded.shape("com.apple.Notes"), std::nullopt);
    EXPECT_EQ(reloaded.data.widths.browser, 300.5);
    EXPECT_TRUE(reloaded.data.placeOnLaunch);
}

TEST_F(ShapeStoreTest, UndecodableFilesGiveDefaultsAndAreSetAside) {
    const std::string widths = R"("widths": {"browser": 1, "canvasMinimum": 2, "document": 3, "list": 4, "utility": 5})";
    const std::string bad[] = {
        // No placeOnLaunch: no per-key defaults.
        R"({"cleared": [], "overrides": {}, )" + widths + "}",
        // A shape string that is none of the five.
        R"({"cleared": [], "overrides": {"a": "Canvas"}, "placeOnLaunch": false, )" + widths + "}",
        // A width key missing.
        R"({"cleared": [], "overrides": {}, "placeOnLaunch": false, "widths": {"browser": 1}})",
        "{",
    };
    for (const auto& text : bad) {
        fs->put(path, text);
        logs.clear();
        ShapeStore store(fs);
        EXPECT_EQ(store.data, ShapeStore::Data{}) << text;
        EXPECT_FALSE(fs->contents(path)) << text;
        EXPECT_EQ(fs->contents(fs->settingsFolder() / "shapes.json.corrupt"), text);
        EXPECT_EQ(logs.errors().size(), 1u);
    }
    // Both cleared and overridden (only a hand-edited file): cleared wins.
    fs->put(path, R"({"cleared": ["com.apple.Safari"], "overrides": {"com.apple.Safari": "canvas", "x": "list"},
                      "placeOnLaunch": true, "extra": 1, )" + widths + "}");
    ShapeStore store(fs);
    EXPECT_EQ(store.shape("com.apple.Safari"), std::nullopt);
    EXPECT_FALSE(store.isBuiltIn("com.apple.Safari"));
    EXPECT_EQ(store.shape("x"), AppShape::list);
    EXPECT_EQ(store.data.widths.utility, 5);
}

} // namespace
} // namespace qb
