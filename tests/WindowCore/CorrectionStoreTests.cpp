#include "WindowCore/CorrectionStore.h"

#include "Platform/Sim/SimFileSystem.h"
#include "Support/LogCapture.h"
#include "WindowCore/LayoutSuggester.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace qb {
namespace {

GridSpec gridWithID(const std::string& id) {
    GridSpec g;
    g.id = id;
    g.columns = {1, 1};
    g.rows = {1};
    return g;
}

const std::vector<CellRange> kPieces = {{1, 0, 1, 1}, {0, 0, 1, 1}};

class CorrectionStoreTest : public test::LogCaptureTest {
protected:
    std::shared_ptr<SimFileSystem> fs = std::make_shared<SimFileSystem>();
    std::filesystem::path path = fs->settingsFolder() / "corrections.json";
    GridSpec halves = gridWithID("halves");
};

TEST_F(CorrectionStoreTest, KeyJoinsSetupGridAndPieceSignature) {
    EXPECT_EQ(CorrectionStore::key("A+B", halves, kPieces), "A+B|halves|0,0,1,1;1,0,1,1");
}

TEST_F(CorrectionStoreTest, RecordLookUpAndReplace) {
    CorrectionStore store(fs);
    EXPECT_TRUE(store.corrections("A+B", halves, kPieces).empty());
    store.record("A+B", halves, kPieces, "com.apple.Safari", {0, 0, 1, 1});
    store.record("A+B", halves, kPieces, "com.apple.Safari", {1, 0, 1, 1});  // the second wins
    store.record("A+B", halves, kPieces, "com.apple.mail", {0, 0, 1, 1});
    EXPECT_EQ(store.data.size(), 1u);
    const std::map<std::string, CellRange> expected = {{"com.apple.Safari", {1, 0, 1, 1}},
                                                       {"com.apple.mail", {0, 0, 1, 1}}};
    EXPECT_EQ(store.corrections("A+B", halves, kPieces), expected);
    // The pieces in another order are the same pieces.
    EXPECT_EQ(store.corrections("A+B", halves, {kPieces[1], kPieces[0]}), expected);
    // Another combination, grid or set of pieces has none.
    EXPECT_TRUE(store.corrections("A", halves, kPieces).empty());
    EXPECT_TRUE(store.corrections("A+B", gridWithID("thirds"), kPieces).empty());
    EXPECT_TRUE(store.corrections("A+B", halves, {{0, 0, 2, 1}}).empty());
    EXPECT_EQ(fs->writeCount(path), 3u);

    CorrectionStore reloaded(fs);
    EXPECT_EQ(reloaded.data, store.data);
}

TEST_F(CorrectionStoreTest, RemovingEntries) {
    CorrectionStore store(fs);
    store.record("A", halves, kPieces, "x", {0, 0, 1, 1});
    store.record("A", halves, kPieces, "y", {1, 0, 1, 1});
    auto entries = store.entries();
    ASSERT_EQ(entries.size(), 2u);
    store.remove(entries[0]);
    EXPECT_EQ(store.data.size(), 1u);  // the key stays while it holds an entry
    store.remove(entries[1]);
    EXPECT_TRUE(store.data.empty());
    const auto writes = fs->writeCount(path);
    store.remove(entries[1]);  // no longer stored: nothing changes, still written
    EXPECT_TRUE(store.data.empty());
    EXPECT_EQ(fs->writeCount(path), writes + 1);
}

TEST_F(CorrectionStoreTest, EntriesSplitKeysAndSortBySetupGridAndApplication) {
    CorrectionStore store(fs);
    store.data = {
        {"B|thirds|sig", {{"z", {0, 0, 1, 1}}}},
        {"A|halves|0,0,1,1", {{"com.apple.mail", {0, 0, 1, 1}}, {"com.apple.Safari", {1, 0, 1, 1}}}},
        {"nobars", {{"a", {0, 0, 1, 1}}}},
        {"|grid|sig", {{"b", {0, 0, 1, 1}}}},
        {"A|b||c|d", {{"c", {0, 0, 1, 1}}}},
    };
    std::vector<std::tuple<std::string, std::string, std::string>> listed;
    for (const auto& e : store.entries()) listed.emplace_back(e.setupKey, e.gridID, e.bundleID);
    EXPECT_EQ(listed, (std::vector<std::tuple<std::string, std::string, std::string>>{
                          {"A", "b", "c"},
                          {"A", "halves", "com.apple.Safari"},  // upper-case sorts first
                          {"A", "halves", "com.apple.mail"},
                          {"B", "thirds", "z"},
                          {"grid", "sig", "b"},  // the empty first part is dropped
                          {"nobars", "", "a"},
                      }));
    const auto entries = store.entries();
    EXPECT_EQ(entries[1].key, "A|halves|0,0,1,1");
    EXPECT_EQ(entries[1].cells, (CellRange{1, 0, 1, 1}));
    // Entries hash and compare over all fields.
    std::unordered_set<CorrectionStore::Entry> set(entries.begin(), entries.end());
    EXPECT_EQ(set.size(), entries.size());
    auto changed = entries[1];
    changed.cells.rowSpan = 2;
    EXPECT_FALSE(set.count(changed));
}

TEST_F(CorrectionStoreTest, RemoveAllBySetupKeyIsAPrefixTestWithTheBar) {
    CorrectionStore store(fs);
    store.data = {{"A|halves|s", {{"x", {0, 0, 1, 1}}}},
                  {"A|thirds|s", {{"x", {0, 0, 1, 1}}}},
                  {"A+B|halves|s", {{"x", {0, 0, 1, 1}}}},
                  {"AB|halves|s", {{"x", {0, 0, 1, 1}}}}};
    store.removeAll("A");
    std::vector<std::string> keys;
    for (const auto& [k, v] : store.data) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"A+B|halves|s", "AB|halves|s"}));
    store.removeAll(std::nullopt);
    EXPECT_TRUE(store.data.empty());
    EXPECT_EQ(fs->writeCount(path), 2u);
}

TEST_F(CorrectionStoreTest, FileShapeAndDamagedFiles) {
    {
        CorrectionStore store(fs);
        store.record("A", halves, {{0, 0, 2, 1}}, "com.apple.Safari", {0, 0, 2, 1});
    }
    EXPECT_EQ(fs->contents(path),
              "{\n"
              "  \"A|halves|0,0,2,1\": {\n"
              "    \"com.apple.Safari\": {\n"
              "      \"col\": 0,\n"
              "      \"colSpan\": 2,\n"
              "      \"row\": 0,\n"
              "      \"rowSpan\": 1\n"
              "    }\n"
              "  }\n"
              "}");
    fs->put(path, R"({"A|halves|s": {"x": {"col": 0, "row": 0, "colSpan": 1}}})");
    CorrectionStore damaged(fs);
    EXPECT_TRUE(damaged.data.empty());
    EXPECT_TRUE(fs->contents(fs->settingsFolder() / "corrections.json.corrupt"));
    EXPECT_EQ(logs.errors().size(), 1u);
}

TEST_F(CorrectionStoreTest, FeedsTheSuggesterAsItsLearnedLookUp) {
    CorrectionStore store(fs);
    GridSpec g = gridWithID("halves");
    g.explicitZones = {{"Left", {0, 0, 1, 1}}, {"Right", {1, 0, 1, 1}}, {"Full", {0, 0, 2, 1}}};
    store.record("A+B", g, {{0, 0, 1, 1}, {1, 0, 1, 1}}, "com.b", {0, 0, 1, 1});
    const LayoutSuggester::Learned learned = [&](const GridSpec& grid, const std::vector<CellRange>& pieces) {
        return store.corrections("A+B", grid, pieces);
    };
    const std::vector<LayoutSuggester::WindowInfo> windows = {
        {AppShape::document, Rect(0, 0, 960, 1055), true, std::string("com.d"), std::nullopt},
        {AppShape::browser, Rect(960, 0, 960, 1055), false, std::string("com.b"), std::nullopt}};
    const auto s = LayoutSuggester::suggestRound(windows, {}, {g}, 3, learned, Rect(0, 0, 1920, 1055), 4.3);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_TRUE(s[0].usesLearned);
    EXPECT_EQ(s[0].assignment.at(1), 0);  // the browser goes where the user put it
}

} // namespace
} // namespace qb
