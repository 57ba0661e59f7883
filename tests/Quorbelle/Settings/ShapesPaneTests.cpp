#include "Quorbelle/Settings/ShapesPane.h"
#include "Support/AppModelFixture.h"
#include "Support/Grids.h"
#include "WindowCore/BuiltinGrids.h"
#include "WindowCore/MonitorRegistry.h"
#include "WindowCore/ShapePlacer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qb {
namespace {

class ShapesPaneTest : public test::DesktopModelFixture {
protected:
    void SetUp() override {
        startModel();
        setup = MonitorConfiguration(model->displays.get()).key();
    }
    size_t writesOf(const char* file) { return fs->writeCount(fs->settingsFolder() / file); }
    // Counts the model's change notifications from now on.
    int& countChanges() {
        changeToken = model->changed.subscribe([this] { ++changes; });
        return changes;
    }
    const ShapesPane::ShapeRow& rowOf(const std::vector<ShapesPane::ShapeRow>& rows, const std::string& bundleID) {
        for (const auto& r : rows)
            if (r.bundleID == bundleID) return r;
        ADD_FAILURE() << "no row for " << bundleID;
        return rows.front();
    }
    // One correction under the setup for the grid's two halves.
    void correct(const std::string& setupKey, const GridSpec& grid, const std::string& bundleID, CellRange cells) {
        model->corrections().record(setupKey, grid, {{0, 0, 1, 1}, {1, 0, 1, 1}}, bundleID, cells);
    }

    std::string setup;
    int changes = 0;
    SubscriptionToken changeToken;
};

TEST_F(ShapesPaneTest, SetWidthStoresTheNearestWholeMillimetre) {
    ShapesPane pane(*model);
    const struct {
        double dragged, stored;
        const char* shown;
    } cases[] = {
        {87.4, 87, "87 mm"},
        {87.5, 88, "88 mm"},
        {87.6, 88, "88 mm"},
        {60, 60, "60 mm"},
        {219.5, 220, "220 mm"},
    };
    for (const auto& c : cases) {
        int& changed = countChanges();
        changed = 0;
        const size_t writes = writesOf("shapes.json");
        pane.setWidth(AppShape::list, c.dragged);
        EXPECT_EQ(model->shapes().data.widths.list, c.stored) << c.dragged;
        EXPECT_EQ(pane.widthRow(AppShape::list).valueText, c.shown) << c.dragged;
        EXPECT_EQ(writesOf("shapes.json"), writes + 1);
        EXPECT_EQ(changed, 1);
    }
    // Each shape writes its own field.
    pane.setWidth(AppShape::utility, 120.2);
    EXPECT_EQ(model->shapes().data.widths.utility, 120);
    EXPECT_EQ(model->shapes().data.widths.list, 220);
}

TEST_F(ShapesPaneTest, TheValueTextTruncatesAWidthReadFromTheFile) {
    model->shapes().data.widths.document = 199.9;
    EXPECT_EQ(ShapesPane(*model).widthRow(AppShape::document).valueText, "199 mm");
}

TEST_F(ShapesPaneTest, WidthRowsForEveryShapeButCanvasWithTheirRanges) {
    const auto rows = ShapesPane(*model).widthRows();
    const struct {
        AppShape shape;
        const char* title;
        const char* symbol;
        double minimum, maximum;
    } expected[] = {
        {AppShape::list, "List", "list.bullet.rectangle.portrait", 60, 220},
        {AppShape::document, "Document", "doc.text", 140, 360},
        {AppShape::browser, "Browser", "safari", 200, 560},
        {AppShape::utility, "Utility", "square.on.square.dashed", 50, 200},
    };
    ASSERT_EQ(rows.size(), std::size(expected));
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].shape, expected[i].shape);
        EXPECT_EQ(rows[i].title, expected[i].title);
        EXPECT_EQ(rows[i].symbol, expected[i].symbol);
        EXPECT_EQ(rows[i].minimum, expected[i].minimum);
        EXPECT_EQ(rows[i].maximum, expected[i].maximum);
    }
}

TEST_F(ShapesPaneTest, TheCaptionGivesThePointsOnEveryDisplay) {
    ShapesPane pane(*model);
    const auto& displays = model->displays.get();
    ASSERT_EQ(displays.size(), 2u);
    std::string points;
    for (const auto& d : displays) {
        if (!points.empty()) points += " · ";
        points += std::to_string(static_cast<long long>(110 * *d.pointsPerMillimetre())) + " pt on " +
                  model->monitorName(d);
    }
    EXPECT_NE(static_cast<long long>(110 * *displays[0].pointsPerMillimetre()),
              static_cast<long long>(110 * *displays[1].pointsPerMillimetre()));
    EXPECT_EQ(pane.widthRow(AppShape::list).caption, "Narrow and tall: Reminders, Messages, chat · ≈ " + points);
}

TEST_F(ShapesPaneTest, ADisplayWithoutPhysicalWidthCounts4Point3PerMillimetre) {
    Display unmeasured = model->displays->at(1);
    unmeasured.fingerprint.widthMM = 0;
    model->displays = std::vector<Display>{unmeasured};
    EXPECT_EQ(ShapesPane(*model).widthRow(AppShape::list).caption,
              "Narrow and tall: Reminders, Messages, chat · ≈ 473 pt on " + model->monitorName(unmeasured));
}

TEST_F(ShapesPaneTest, WithoutDisplaysEveryCaptionEndsAfterTheApproximately) {
    model->displays = std::vector<Display>{};
    for (const auto& row : ShapesPane(*model).widthRows())
        EXPECT_EQ(row.caption, std::string(AppShapes::blurb(row.shape)) + " · ≈ ");
}

TEST_F(ShapesPaneTest, TheSizesCountAndForgettingThem) {
    ShapesPane pane(*model);
    model->sizes().clear();
    const std::string prefix =
        "⌃⌥F and Arrange use the width you last gave an app on that monitor, instead of its shape’s width. "
        "Learned from the 15-second snapshots; ";
    EXPECT_EQ(pane.sizesText(), prefix + "0 remembered.");
    EXPECT_FALSE(pane.canForgetSizes());
    // The next snapshot remembers the windows on screen.
    model->sizes().record(model->restorer().captureLayout());
    const long count = model->sizes().count();
    ASSERT_GT(count, 0);
    EXPECT_EQ(pane.sizesText(), prefix + std::to_string(count) + " remembered.");
    EXPECT_TRUE(pane.canForgetSizes());
    int& changed = countChanges();
    pane.forgetSizes();
    EXPECT_EQ(model->sizes().count(), 0);
    EXPECT_EQ(pane.sizesText(), prefix + "0 remembered.");
    EXPECT_FALSE(pane.canForgetSizes());
    EXPECT_EQ(changed, 1);
}

TEST_F(ShapesPaneTest, TogglesWriteTheStoreAndTheUserDefaults) {
    ShapesPane pane(*model);
    pane.setPlaceOnLaunch(true);
    EXPECT_TRUE(model->shapes().data.placeOnLaunch);
    EXPECT_TRUE(pane.placeOnLaunch());
    pane.setRememberSizes(false);
    pane.setReopenWhereLast(true);
    EXPECT_FALSE(model->rememberSizes.get());
    EXPECT_TRUE(model->reopenWhereLast.get());
    auto stored = [&](const char* key) {
        auto value = model->services().defaults->object(key);
        return value ? value->asBool() : std::nullopt;
    };
    EXPECT_EQ(stored("rememberSizes"), std::optional<bool>(false));
    EXPECT_EQ(stored("reopenWhereLast"), std::optional<bool>(true));
}

TEST_F(ShapesPaneTest, CorrectionsNameTheirAreaGridAndSetup) {
    const GridSpec halves = *GridTemplates::grid("halves");
    GridSpec custom = test::equalGrid(3, 1);
    custom.id = "my-columns";
    custom.name = "My Columns";
    model->grids().saveCustom(custom);
    model->setups().update(setup, [](SetupProfile& p) { p.name = "Desk"; });
    correct(setup, halves, "com.apple.Safari", {1, 0, 1, 1});       // the zone "Right"
    correct(setup, custom, "com.apple.Notes", {0, 0, 2, 1});        // no zone of its own
    GridSpec gone = halves;
    gone.id = "deleted-grid";
    correct("other", gone, "com.example.missing", {0, 0, 1, 1});     // grid and app unknown
    ShapesPane pane(*model);
    const auto rows = pane.correctionRows();
    ASSERT_EQ(rows.size(), 3u);
    // By setup key, then grid id, then bundle identifier.
    EXPECT_EQ(rows[0].entry.gridID, "halves");
    EXPECT_EQ(rows[0].title, "Safari → Right");
    EXPECT_EQ(rows[0].subtitle, "Halves · Desk");
    EXPECT_EQ(rows[1].entry.gridID, "my-columns");
    EXPECT_EQ(rows[1].title, "Notes → Left – Center");  // the range's generated name
    EXPECT_EQ(rows[1].subtitle, "My Columns · Desk");
    EXPECT_EQ(rows[2].title, "com.example.missing → area");
    EXPECT_EQ(rows[2].subtitle, "deleted-grid · " + model->setupName("other"));
}

TEST_F(ShapesPaneTest, ForgettingOneCorrectionDropsItsKeyOnlyWhenLast) {
    const GridSpec halves = *GridTemplates::grid("halves");
    correct(setup, halves, "com.apple.Safari", {1, 0, 1, 1});
    correct(setup, halves, "com.apple.Notes", {0, 0, 1, 1});
    ShapesPane pane(*model);
    auto rows = pane.correctionRows();
    ASSERT_EQ(rows.size(), 2u);
    const std::string key = rows[0].entry.key;
    int& changed = countChanges();
    const size_t writes = writesOf("corrections.json");
    pane.forgetCorrection(rows[1].entry);  // Safari, by bundle identifier order
    EXPECT_EQ(rows[1].entry.bundleID, "com.apple.Safari");
    EXPECT_EQ(writesOf("corrections.json"), writes + 1);
    EXPECT_EQ(changed, 1);
    ASSERT_EQ(model->corrections().data.count(key), 1u);
    EXPECT_EQ(model->corrections().data.at(key).count("com.apple.Notes"), 1u);
    EXPECT_EQ(model->corrections().data.at(key).count("com.apple.Safari"), 0u);
    pane.forgetCorrection(rows[0].entry);
    EXPECT_TRUE(model->corrections().data.empty());
    EXPECT_TRUE(pane.correctionRows().empty());
}

TEST_F(ShapesPaneTest, ResetToTemplateForgetsEveryCorrectionOfEverySetup) {
    correct(setup, *GridTemplates::grid("halves"), "com.apple.Safari", {1, 0, 1, 1});
    correct("elsewhere", *GridTemplates::grid("thirds"), "com.apple.Notes", {0, 0, 1, 1});
    ShapesPane pane(*model);
    ASSERT_EQ(pane.correctionRows().size(), 2u);
    int& changed = countChanges();
    pane.resetCorrections();
    EXPECT_TRUE(model->corrections().entries().empty());
    EXPECT_TRUE(pane.correctionRows().empty());
    EXPECT_EQ(changed, 1);
}

TEST_F(ShapesPaneTest, OpenAppsAreTheRunningAppsWithTheirShapes) {
    const auto rows = ShapesPane(*model).shapeRows();
    std::vector<std::string> names;
    for (const auto& r : rows) names.push_back(r.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Finder", "Mail", "Notes", "Safari", "Terminal"}));
    const auto& notes = rowOf(rows, "com.apple.Notes");
    EXPECT_EQ(notes.app.pid, kNotes);
    EXPECT_TRUE(notes.builtIn);
    EXPECT_EQ(notes.shape, AppShape::list);
}

TEST_F(ShapesPaneTest, ThePickerClearsRestoresAndOverridesTheBuiltInShape) {
    ShapesPane pane(*model);
    const auto notes = rowOf(pane.shapeRows(), "com.apple.Notes");
    const struct {
        std::optional<AppShape> chosen;
        bool builtIn;
        std::optional<AppShape> shown;
    } steps[] = {
        {std::nullopt, false, std::nullopt},           // "None": the tag goes
        {AppShape::list, true, AppShape::list},         // the built-in shape again
        {AppShape::document, false, AppShape::document},  // an override
        {AppShape::list, true, AppShape::list},
    };
    for (const auto& step : steps) {
        int& changed = countChanges();
        changed = 0;
        const size_t writes = writesOf("shapes.json");
        pane.setShape(notes, step.chosen);
        const auto row = rowOf(pane.shapeRows(), "com.apple.Notes");
        EXPECT_EQ(row.builtIn, step.builtIn);
        EXPECT_EQ(row.shape, step.shown);
        EXPECT_EQ(writesOf("shapes.json"), writes + 1);
        EXPECT_EQ(changed, 1);
    }
    EXPECT_TRUE(model->shapes().data.overrides.empty());
}

TEST_F(ShapesPaneTest, ThePickerOffersNoneThenEveryShape) {
    std::vector<std::string> titles;
    for (const auto& item : ShapesPane::pickerItems()) titles.push_back(item.title);
    EXPECT_EQ(titles, (std::vector<std::string>{"None", "List", "Document", "Browser", "Canvas", "Utility"}));
    EXPECT_FALSE(ShapesPane::pickerItems()[0].shape);
}

} // namespace
} // namespace qb
