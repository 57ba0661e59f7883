#include "WindowCore/GridSpec.h"

#include "Platform/UUIDSource.h"

#include "WindowCore/BuiltinGrids.h"
#include "WindowCore/Json.h"
#include "WindowCore/ScreenGrids.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace qb {
namespace {


// Hands out the given identifiers in order.
class FixedUUIDs : public UUIDSource {
public:
    explicit FixedUUIDs(std::vector<std::string> ids) : ids_(std::move(ids)) {}
    std::string newUUID() override { return ids_.at(next_++); }
    size_t used() const { return next_; }

private:
    std::vector<std::string> ids_;
    size_t next_ = 0;
};

GridSpec builtIn(const char* id) { return *GridTemplates::grid(id); }

GridSpec withColumns(std::vector<double> columns) {
    GridSpec g;
    g.id = "custom-test";
    g.columns = std::move(columns);
    g.rows = {1};
    return g;
}

std::vector<std::string> zoneNames(const GridSpec& g) {
    std::vector<std::string> names;
    for (const auto& z : g.explicitZones) names.push_back(z.name);
    return names;
}

TEST(GridEditingTest, ColumnAndRowCountLimitsAndAppendedMeans) {
    struct Row {
        const char* label;
        std::vector<double> before;
        int64_t n;
        std::vector<double> after;
    };
    const std::vector<Row> table{
        {"tenGivesEight", {1, 1, 1}, 10, {1, 1, 1, 1, 1, 1, 1, 1}},
        {"zeroGivesOne", {1, 1, 1}, 0, {1}},
        {"negativeGivesOne", {1, 2}, -4, {1}},
        {"oneKeepsFirst", {3, 1}, 1, {3}},
        {"appendsTheMean", {1, 2, 1}, 5, {1, 2, 1, 4.0 / 3.0, 4.0 / 3.0}},
        {"dropsFromTheEnd", {1, 2, 1}, 2, {1, 2}},
        {"emptyListAppendsOnes", {}, 3, {1, 1, 1}},
        {"percentScaleKeepsScale", {70, 30}, 3, {70, 30, 50}},
        {"sameCount", {1, 2, 3}, 3, {1, 2, 3}},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.label);
        GridSpec g = withColumns(row.before);
        g.setColumnCount(row.n);
        EXPECT_EQ(g.columns, row.after);
    }
    // Going to five and back keeps the original weights.
    GridSpec g = withColumns({1, 2, 1});
    g.setColumnCount(5);
    g.setColumnCount(2);
    EXPECT_EQ(g.columns, (std::vector<double>{1, 2}));

    GridSpec r = builtIn("portrait-halves");
    r.setRowCount(7);
    EXPECT_EQ(r.rows.size(), 6u);
    r.setRowCount(0);
    EXPECT_EQ(r.rows, (std::vector<double>{1}));
    EXPECT_EQ(GridSpec::maxColumns, 8);
    EXPECT_EQ(GridSpec::maxRows, 6);
}

// Weights from a file may be huge: a mean that overflows (or is not positive) is no weight
// to append, and the grid stays as it was, so that it can still be saved.
TEST(GridEditingTest, AddingAColumnOrRowWhoseWeightWouldNotBePositiveAndFiniteChangesNothing) {
    const double big = 1e308;
    const std::vector<std::vector<double>> table{{big, big}, {big, big, big}, {0, 0}, {-1, -2}, {3, -3}};
    for (const auto& weights : table) {
        SCOPED_TRACE(::testing::PrintToString(weights));
        GridSpec g = withColumns(weights);
        g.rows = weights;
        g.explicitZones = {{"Outside", {5, 5, 1, 1}}};  // cleaning would drop it
        const GridSpec before = g;
        g.setColumnCount(3 + int64_t(weights.size()));
        g.setRowCount(3 + int64_t(weights.size()));
        EXPECT_EQ(g, before);
        EXPECT_TRUE(json::encode(json::encodeValue(g)).ok());
        // Fewer columns need no new weight.
        g.setColumnCount(1);
        EXPECT_EQ(g.columns, std::vector<double>{weights[0]});
    }
}

TEST(GridEditingTest, ReducingColumnsCleansTheZones) {
    GridSpec g = builtIn("4k-quadrants");
    g.setColumnCount(1);
    ASSERT_EQ(g.explicitZones.size(), 3u);
    EXPECT_EQ(zoneNames(g), (std::vector<std::string>{"Top Left", "Bottom Left", "Left"}));
    EXPECT_EQ(g.explicitZones[2].cells, (CellRange{0, 0, 1, 2}));
}

TEST(GridEditingTest, SanitizeClampsDropsAndDeduplicates) {
    GridSpec g = withColumns({1, 1, 1});
    g.rows = {1, 1};
    g.explicitZones = {
        {"A", {0, 0, 1, 1}},
        {"WideFromMiddle", {1, 0, 9, 1}},         // clamped to 2 columns
        {"ZeroSpan", {2, 1, 0, -5}},              // spans become 1
        {"Huge", {0, 0, 1'000'000'000, 1'000'000'000}},  // clamped to the grid
        {"NegativeCol", {-1, 0, 2, 1}},           // starts outside: dropped
        {"PastRows", {0, 2, 1, 1}},               // starts outside: dropped
        {"SameAsA", {0, 0, 1, 1}},                // duplicate of A: dropped
        {"SameAsWideClamped", {1, 0, 2, 1}},      // duplicate after clamping: dropped
        {"Extreme", {0, 1, INT64_MAX, INT64_MIN}},
    };
    g.sanitizeZones();
    const std::vector<Zone> expected{
        {"A", {0, 0, 1, 1}},       {"WideFromMiddle", {1, 0, 2, 1}}, {"ZeroSpan", {2, 1, 1, 1}},
        {"Huge", {0, 0, 3, 2}},    {"Extreme", {0, 1, 3, 1}},
    };
    EXPECT_EQ(g.explicitZones, expected);

    // Everything outside: the grid falls back to one zone per cell.
    GridSpec h = withColumns({1, 1});
    h.explicitZones = {{"Gone", {5, 0, 1, 1}}};
    h.sanitizeZones();
    EXPECT_TRUE(h.usesCellZones());
    EXPECT_EQ(h.zones().size(), 2u);

    GridSpec cells = builtIn("4k-3x3");
    cells.sanitizeZones();
    EXPECT_TRUE(cells.usesCellZones());
}

TEST(GridEditingTest, EqualizeAndPercents) {
    GridSpec g = withColumns({60, 40});
    g.rows = {2, 1};
    EXPECT_EQ(g.columnPercents(), (std::vector<int64_t>{60, 40}));
    EXPECT_EQ(withColumns({1, 1, 1}).columnPercents(), (std::vector<int64_t>{33, 33, 33}));
    EXPECT_EQ(withColumns({1, 2, 1}).columnPercents(), (std::vector<int64_t>{25, 50, 25}));
    EXPECT_EQ(withColumns({1, 7}).columnPercents(), (std::vector<int64_t>{13, 88}));  // 12.5 and 87.5 round up
    EXPECT_EQ(withColumns({0, 0}).columnPercents(), (std::vector<int64_t>{0, 0}));
    EXPECT_EQ(g.rowPercents(), (std::vector<int64_t>{67, 33}));
    g.equalizeColumns();
    EXPECT_EQ(g.columns, (std::vector<double>{1, 1}));
    EXPECT_EQ(g.rows, (std::vector<double>{2, 1}));
    g.equalizeRows();
    EXPECT_EQ(g.rows, (std::vector<double>{1, 1}));
}

TEST(GridEditingTest, MovingADividerGivesPercentWeights) {
    struct Row {
        const char* label;
        std::vector<double> before;
        int64_t divider;
        double p;
        std::vector<double> after;
    };
    const std::vector<Row> table{
        {"halvesTo70", {1, 1}, 0, 0.7, {70, 30}},
        {"halvesTo99", {1, 1}, 0, 0.99, {95, 5}},
        {"halvesTo1", {1, 1}, 0, 0.01, {5, 95}},
        {"thirdsMiddle", {1, 1, 1}, 1, 0.5, {33.3, 16.7, 50}},
        {"othersKeepTheirShare", {1, 2, 1}, 0, 0.5, {50, 25, 25}},
        {"pairNarrowerThanTwoMinimums", {1, 3, 36}, 0, 0.5, {5, 5, 90}},
        {"noDividerBefore", {1, 1}, -1, 0.5, {1, 1}},
        {"noDividerAfter", {1, 1}, 1, 0.5, {1, 1}},
        {"singleColumn", {1}, 0, 0.5, {1}},
        // Would store 0.0 (the pair is exactly the minimum segment): unchanged.
        {"pairAtMinimumKeepsGrid", {1, 1, 38}, 0, 0.3, {1, 1, 38}},
        // Would store a negative weight (the pair is below the minimum segment): unchanged.
        {"pairBelowMinimumKeepsGrid", {1, 1, 78}, 0, 0.3, {1, 1, 78}},
        // A tiny untouched weight that would round to 0.0: unchanged.
        {"untouchedWeightRoundingToZero", {1, 5000, 5000}, 1, 0.5, {1, 5000, 5000}},
        {"weightsWithoutAWhole", {0, 0}, 0, 0.5, {0, 0}},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.label);
        GridSpec g = withColumns(row.before);
        g.moveColumnDivider(row.divider, row.p);
        ASSERT_EQ(g.columns.size(), row.after.size());
        for (size_t k = 0; k < row.after.size(); ++k) EXPECT_DOUBLE_EQ(g.columns[k], row.after[k]) << k;

        GridSpec r;
        r.columns = {1};
        r.rows = row.before;
        r.moveRowDivider(row.divider, row.p);
        ASSERT_EQ(r.rows.size(), row.after.size());
        for (size_t k = 0; k < row.after.size(); ++k) EXPECT_DOUBLE_EQ(r.rows[k], row.after[k]) << k;
    }
}

TEST(GridEditingTest, EditorStepsNeverStoreAWeightOfZeroOrLess) {
    // halves → 3 columns → dividers pushed to 0.05 and 0.10 → 8 columns → move divider 0.
    GridSpec g = builtIn("halves");
    g.setColumnCount(3);
    g.moveColumnDivider(0, 0.05);
    g.moveColumnDivider(1, 0.10);
    EXPECT_EQ(g.columns, (std::vector<double>{5.0, 5.0, 90.0}));
    g.setColumnCount(8);
    const auto before = g.columns;
    g.moveColumnDivider(0, 0.5);
    EXPECT_EQ(g.columns, before);
    for (double w : g.columns) EXPECT_GT(w, 0);

    // And over many random editor steps.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> position(-0.2, 1.2);
    GridSpec h = builtIn("halves");
    for (int step = 0; step < 5000; ++step) {
        const int kind = static_cast<int>(random() % 10);
        if (kind == 0) {
            h.setColumnCount(static_cast<int64_t>(random() % 10));
        } else {
            const auto count = static_cast<int64_t>(h.columns.size());
            h.moveColumnDivider(static_cast<int64_t>(random() % static_cast<unsigned>(count + 1)) - 1, position(random));
        }
        for (double w : h.columns) ASSERT_GT(w, 0) << "step " << step;
    }
}

TEST(GridEditingTest, AddingZones) {
    GridSpec g = *ScreenSuggestions::grid("auto-grid-2x2");
    ASSERT_TRUE(g.usesCellZones());
    // Existing cells: that zone's index, and nothing added (the list is made explicit).
    EXPECT_EQ(g.addZone(CellRange{1, 0, 1, 1}), 1u);
    EXPECT_EQ(zoneNames(g), (std::vector<std::string>{"Top Left", "Top Right", "Bottom Left", "Bottom Right"}));
    EXPECT_EQ(g.addZone(CellRange{0, 0, 1, 2}), 4u);
    EXPECT_EQ(g.explicitZones[4].name, "Top Left – Bottom Left");
    EXPECT_EQ(g.addZone(CellRange{0, 0, 2, 1}, std::string("Top Strip")), 5u);
    EXPECT_EQ(g.explicitZones[5].name, "Top Strip");
    EXPECT_EQ(g.addZone(CellRange{0, 0, 2, 1}, std::string("Other")), 5u);
    EXPECT_EQ(g.explicitZones.size(), 6u);
}

TEST(GridEditingTest, RemovingRenamingReshapingAndReordering) {
    GridSpec thirds = builtIn("thirds");
    thirds.removeZone(9);
    thirds.removeZone(-1);
    EXPECT_EQ(zoneNames(thirds), (std::vector<std::string>{"Left", "Center", "Right"}));
    thirds.removeZone(1);
    EXPECT_EQ(zoneNames(thirds), (std::vector<std::string>{"Left", "Right"}));
    thirds.removeZone(0);
    thirds.removeZone(0);  // the last zone stays
    EXPECT_EQ(zoneNames(thirds), (std::vector<std::string>{"Right"}));

    GridSpec cells = builtIn("classic-top-bottom");
    cells.renameZone(1, "Lower");
    EXPECT_EQ(zoneNames(cells), (std::vector<std::string>{"Top", "Lower"}));
    cells.renameZone(2, "Nothing");
    EXPECT_EQ(zoneNames(cells), (std::vector<std::string>{"Top", "Lower"}));

    GridSpec reshaped = builtIn("classic-top-bottom");
    reshaped.setZoneCells(5, CellRange{0, 0, 1, 2});  // out of range: only materialised
    EXPECT_EQ(reshaped.explicitZones, reshaped.zones());
    EXPECT_FALSE(reshaped.usesCellZones());
    reshaped.setZoneCells(0, CellRange{0, 0, 1, 2});
    EXPECT_EQ(reshaped.explicitZones[0].cells, (CellRange{0, 0, 1, 2}));

    GridSpec halves = builtIn("halves");
    halves.moveZone(2, -1);
    EXPECT_EQ(zoneNames(halves), (std::vector<std::string>{"Left", "Full", "Right"}));
    halves.moveZone(0, +1);
    EXPECT_EQ(zoneNames(halves), (std::vector<std::string>{"Full", "Left", "Right"}));
    for (auto [i, d] : std::vector<std::pair<int64_t, int64_t>>{
             {0, -1}, {2, 1}, {3, -1}, {-1, 1}, {0, INT64_MAX}, {2, INT64_MIN}, {INT64_MAX, INT64_MIN}})
        halves.moveZone(i, d);
    EXPECT_EQ(zoneNames(halves), (std::vector<std::string>{"Full", "Left", "Right"}));
}

TEST(GridEditingTest, SwitchingBetweenCellZonesAndAnExplicitList) {
    GridSpec g = builtIn("4k-3x2");
    EXPECT_TRUE(g.usesCellZones());
    g.setCellZones(false);
    EXPECT_FALSE(g.usesCellZones());
    EXPECT_EQ(g.explicitZones.size(), 6u);
    EXPECT_EQ(g.explicitZones[4].name, "Bottom Center");
    g.setCellZones(false);  // already explicit: unchanged
    EXPECT_EQ(g.explicitZones.size(), 6u);
    g.setCellZones(true);
    EXPECT_TRUE(g.usesCellZones());
}

TEST(GridEditingTest, BuiltInIdentifiers) {
    GridSpec g;
    for (const char* id : {"halves", "uw-3col", "portrait-main-bottom", "auto-cols-4", "auto-grid-1x1"}) {
        g.id = id;
        EXPECT_TRUE(g.isBuiltIn()) << id;
    }
    for (const char* id : {"custom-1234abcd", "", "auto-cols-9", "Halves"}) {
        g.id = id;
        EXPECT_FALSE(g.isBuiltIn()) << id;
    }
}

TEST(GridEditingTest, EditableCopies) {
    FixedUUIDs uuids({"E621E1F8-C36C-495A-93FC-0C247A3E6E5F", "0A1B2C3D-0000-0000-0000-000000000000",
                      "ABCDEF12-0000-0000-0000-000000000000", "FEDCBA98-0000-0000-0000-000000000000"});
    const GridSpec halves = builtIn("halves");

    GridSpec copy = halves.editableCopy(uuids);
    EXPECT_EQ(copy.id, "custom-e621e1f8");
    EXPECT_EQ(copy.name, "Halves (edited)");
    EXPECT_EQ(copy.family, "Custom");
    EXPECT_EQ(copy.columns, halves.columns);
    EXPECT_EQ(copy.rows, halves.rows);
    EXPECT_EQ(copy.explicitZones, halves.explicitZones);
    EXPECT_EQ(copy.gap, halves.gap);
    EXPECT_EQ(copy.margin, halves.margin);

    EXPECT_EQ(halves.editableCopy(uuids, std::string("Mine")).name, "Mine");

    // A custom grid keeps its identifier and name, so saving it again replaces it.
    EXPECT_EQ(copy.editableCopy(uuids).id, "custom-e621e1f8");
    EXPECT_EQ(copy.editableCopy(uuids).name, "Halves (edited)");
    EXPECT_EQ(copy.editableCopy(uuids, std::string("Renamed")).name, "Renamed");
    EXPECT_EQ(uuids.used(), 2u);

    // Screen-fitted grids count as built-in.
    GridSpec fitted = ScreenSuggestions::grid("auto-cols-4")->editableCopy(uuids);
    EXPECT_EQ(fitted.id, "custom-abcdef12");
    EXPECT_EQ(fitted.name, "4 Columns (edited)");
    EXPECT_EQ(fitted.family, "Custom");

    // Neither built-in nor custom: a new identifier, the name unchanged.
    GridSpec other = withColumns({1, 1});
    other.id = "preset-x";
    other.name = "Preset";
    GridSpec otherCopy = other.editableCopy(uuids);
    EXPECT_EQ(otherCopy.id, "custom-fedcba98");
    EXPECT_EQ(otherCopy.name, "Preset");
}

} // namespace
} // namespace qb
