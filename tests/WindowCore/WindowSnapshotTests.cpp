#include "WindowCore/WindowSnapshot.h"

#include "Platform/Sim/SimFileSystem.h"
#include "Platform/Sim/SimRunLoop.h"
#include "Support/DockingYear.h"
#include "Support/LogCapture.h"
#include "WindowCore/Json.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>

namespace qb {
namespace {

const Date t0{1714555800};  // 2024-05-01T09:30:00Z

WindowRecord rec(const std::string& bundle, Rect frame, std::optional<uint32_t> number = std::nullopt,
                 const std::string& title = "T") {
    return WindowRecord{bundle, bundle + " app", title, number, "A", frame, {1920, 1080}};
}

WindowSnapshot snap(double at, std::vector<WindowRecord> records, const std::string& key = "A") {
    return WindowSnapshot{t0.addingTimeInterval(at), key, "timer", std::move(records)};
}

TEST(WindowRecord, EqualityUsesNormalisedRectanglesAndHashesAlike) {
    WindowRecord a = rec("b", Rect(10, 10, -5, 20));
    WindowRecord b = rec("b", Rect(5, 10, 5, 20));
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<WindowRecord>{}(a), std::hash<WindowRecord>{}(b));
    WindowRecord zero = rec("b", Rect(0, 0, 1, 1)), negZero = rec("b", Rect(-0.0, 0, 1, 1));
    EXPECT_EQ(zero, negZero);
    EXPECT_EQ(std::hash<WindowRecord>{}(zero), std::hash<WindowRecord>{}(negZero));
    EXPECT_NE(rec("b", Rect(0, 0, 1, 1), 3u), rec("b", Rect(0, 0, 1, 1)));
    EXPECT_NE(rec("b", Rect(0, 0, 1, 1), 3u), rec("b", Rect(0, 0, 1, 1), 4u));
}

class SnapshotStoreTest : public test::LogCaptureTest {
protected:
    std::shared_ptr<SimFileSystem> fs = std::make_shared<SimFileSystem>();
    std::filesystem::path path = fs->settingsFolder() / "snapshots.json";
    SnapshotStore make() { return SnapshotStore(JSONFile<SnapshotStore::Map>(fs, "snapshots.json")); }
    const std::vector<WindowRecord> A{rec("a", Rect(0, 0, 100, 100), 1u)};
    const std::vector<WindowRecord> B{rec("a", Rect(1, 0, 100, 100), 1u)};
};

TEST_F(SnapshotStoreTest, EqualRecordsOnlyRefreshTheDateInMemory) {
    auto store = make();
    store.add(snap(0, A));
    auto second = snap(15, A);
    second.reason = "before sleep";  // reason takes no part in the comparison
    store.add(second);
    ASSERT_EQ(store.byConfiguration().at("A").size(), 1u);
    EXPECT_EQ(store.byConfiguration().at("A")[0].takenAt, t0.addingTimeInterval(15));
    EXPECT_EQ(store.byConfiguration().at("A")[0].reason, "timer");
    EXPECT_EQ(fs->writeCount(path), 1u);
    EXPECT_NE(fs->contents(path)->find("2024-05-01T09:30:00Z"), std::string::npos);

    store.save();  // the refreshed date reaches the file with the next write
    EXPECT_NE(fs->contents(path)->find("2024-05-01T09:30:15Z"), std::string::npos);
    EXPECT_EQ(fs->contents(path)->find("2024-05-01T09:30:00Z"), std::string::npos);
}

TEST_F(SnapshotStoreTest, OnlyTheNewestIsComparedSoABAIsKept) {
    auto store = make();
    store.add(snap(0, A));
    store.add(snap(1, B));
    store.add(snap(2, A));
    const auto& list = store.byConfiguration().at("A");
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].records, A);
    EXPECT_EQ(list[1].records, B);
    EXPECT_EQ(list[2].records, A);
    EXPECT_EQ(fs->writeCount(path), 3u);
}

TEST_F(SnapshotStoreTest, KeepsFivePerCombinationIndependently) {
    auto store = make();
    for (int i = 0; i < 6; ++i) store.add(snap(i, {rec("a", Rect(i, 0, 10, 10))}));
    store.add(snap(100, {rec("b", Rect(0, 0, 10, 10))}, "B"));
    const auto& list = store.byConfiguration().at("A");
    ASSERT_EQ(list.size(), SnapshotStore::keepPerConfiguration);
    EXPECT_EQ(list.front().takenAt, t0.addingTimeInterval(1));
    EXPECT_EQ(list.back().takenAt, t0.addingTimeInterval(5));
    EXPECT_EQ(store.byConfiguration().at("B").size(), 1u);
}

TEST_F(SnapshotStoreTest, LatestIsTheLastAddedAndWithADateStrictlyEarlier) {
    auto store = make();
    store.add(snap(30, A));
    store.add(snap(10, B));  // added later although taken earlier
    EXPECT_EQ(store.latest("A")->takenAt, t0.addingTimeInterval(10));
    EXPECT_EQ(store.latest("A", t0.addingTimeInterval(30))->takenAt, t0.addingTimeInterval(10));
    EXPECT_EQ(store.latest("A", t0.addingTimeInterval(31))->takenAt, t0.addingTimeInterval(10));
    EXPECT_EQ(store.latest("A", t0.addingTimeInterval(10)), std::nullopt);  // equal is not earlier
    EXPECT_EQ(store.latest("A", t0.addingTimeInterval(9)), std::nullopt);
    EXPECT_EQ(store.latest("missing"), std::nullopt);

    store.add(snap(40, A));
    EXPECT_EQ(store.latest("A", t0.addingTimeInterval(35))->records, B);
}

TEST_F(SnapshotStoreTest, EmptySnapshotsAreStored) {
    auto store = make();
    store.add(snap(0, {}));
    ASSERT_EQ(store.byConfiguration().at("A").size(), 1u);
    EXPECT_TRUE(store.latest("A")->records.empty());
    EXPECT_EQ(fs->writeCount(path), 1u);
}

TEST_F(SnapshotStoreTest, FileFormAndRoundTrip) {
    {
        auto store = make();
        store.add(snap(0, {rec("a", Rect(1.5, -2, 300, 200), 77u), rec("b", Rect(0, 0, 10, 10))}));
    }
    const std::string text = *fs->contents(path);
    auto doc = json::parse(text);
    ASSERT_TRUE(doc);
    const auto& records = (*doc)["A"][0]["records"];
    EXPECT_EQ(records[0]["windowNumber"], 77);
    EXPECT_FALSE(records[1].contains("windowNumber"));
    EXPECT_EQ(records[0]["relativeFrame"], json::Json::parse("[[1.5, -2.0], [300.0, 200.0]]"));
    EXPECT_EQ(records[0]["monitorSize"], json::Json::parse("[1920.0, 1080.0]"));
    EXPECT_EQ((*doc)["A"][0]["takenAt"], "2024-05-01T09:30:00Z");

    auto again = make();
    auto latest = again.latest("A");
    ASSERT_TRUE(latest);
    EXPECT_EQ(latest->records[0].windowNumber, 77u);
    EXPECT_EQ(latest->records[1].windowNumber, std::nullopt);
    EXPECT_EQ(*latest, snap(0, {rec("a", Rect(1.5, -2, 300, 200), 77u), rec("b", Rect(0, 0, 10, 10))}));
}

TEST_F(SnapshotStoreTest, ARecordWithoutTitleMakesTheFileUndecodable) {
    fs->put(path, R"({"A": [{"takenAt": "2024-05-01T09:30:00Z", "configurationKey": "A", "reason": "timer",
        "records": [{"bundleID": "b", "appName": "B", "monitorID": "A",
                     "relativeFrame": [[0, 0], [1, 1]], "monitorSize": [1, 1]}]}]})");
    auto store = make();
    EXPECT_TRUE(store.byConfiguration().empty());
    EXPECT_TRUE(fs->contents(fs->settingsFolder() / "snapshots.json.corrupt"));
    ASSERT_EQ(logs.errors().size(), 1u);
    EXPECT_EQ(logs.errors()[0].rfind("Could not read snapshots.json: ", 0), 0u);
}

TEST_F(SnapshotStoreTest, OddButDecodableValuesLoadAsTheyAre) {
    // Arrays longer than five are kept until their key is next added to.
    std::string list;
    for (int i = 0; i < 7; ++i)
        list += std::string(i ? "," : "") + R"({"takenAt": "2024-05-01T09:30:0)" + std::to_string(i) +
                R"(Z", "configurationKey": "A", "reason": "r", "records": [{"bundleID": "b", "appName": "",
                "title": "", "monitorID": "gone", "relativeFrame": [[-50, -50], [0, 0]], "monitorSize": [0, 0]}]})";
    fs->put(path, "{\"A\": [" + list + "], \"B\": []}");
    auto store = make();
    EXPECT_EQ(store.byConfiguration().at("A").size(), 7u);
    EXPECT_EQ(store.latest("B"), std::nullopt);
    store.add(snap(100, A));
    EXPECT_EQ(store.byConfiguration().at("A").size(), 5u);
}

} // namespace
} // namespace qb

#include "WindowCore/WindowInventory.h"

namespace qb {
namespace {

Display screen(const std::string& monitorID, Rect frame, Rect visible, uint32_t number) {
    return Display(number, "Screen " + monitorID, frame, visible, monitorID);
}

WindowDescriptor window(const std::string& bundle, Rect frame, std::optional<uint32_t> number = std::nullopt) {
    return WindowDescriptor{bundle, bundle + " app", bundle + " title", number, frame, false, false};
}

TEST(WindowSnapshotMake, FramesRelativeToTheirMonitor) {
    const std::vector<Display> displays{screen("P", Rect(0, 0, 1920, 1080), Rect(0, 0, 1920, 1055), 1),
                                        screen("S", Rect(1920, 200, 2560, 1440), Rect(1920, 200, 2560, 1415), 2)};
    auto s = WindowSnapshot::make({window("a", Rect(100, 50, 800, 600), 4u), window("b", Rect(2000, -500, 1000, 700))},
                                  displays, "timer", t0);
    EXPECT_EQ(s.takenAt, t0);
    EXPECT_EQ(s.reason, "timer");
    EXPECT_EQ(s.configurationKey, "P+S");
    ASSERT_EQ(s.records.size(), 2u);
    EXPECT_EQ(s.records[0], (WindowRecord{"a", "a app", "a title", 4u, "P", Rect(100, 50, 800, 600), {1920, 1080}}));
    EXPECT_EQ(s.records[1],
              (WindowRecord{"b", "b app", "b title", std::nullopt, "S", Rect(80, 60, 1000, 700), {2560, 1440}}));
}

// Snapshots of many desks over a year never make a file the next start cannot read: the
// desks not visited for longest give way, and every combination kept still has its five
// newest snapshots, the newest as it was added.
TEST_F(SnapshotStoreTest, AYearAtManyDesksStaysReadableAndKeepsTheNewestCombinations) {
    auto loop = std::make_shared<SimRunLoop>();
    auto saves = std::make_shared<jsonfile::SaveQueue>(fs, loop);
    loop->queue(jsonfile::SaveQueue::kQueueLabel)->hold();  // only the last content is written
    SnapshotStore store(JSONFile<SnapshotStore::Map>(fs, "snapshots.json", saves));
    std::map<std::string, WindowSnapshot> newest;
    std::map<std::string, size_t> lastVisit, added;
    size_t taken = 0;
    test::DockingYear::forEachSnapshot([&](const WindowSnapshot& s) {
        store.add(s);
        newest[s.configurationKey] = s;
        lastVisit[s.configurationKey] = ++taken;
        ++added[s.configurationKey];
        // A combination that gave way starts again from its next snapshot.
        for (auto& [key, count] : added)
            if (!store.byConfiguration().count(key)) count = 0;
    });
    saves->flush();
    ASSERT_EQ(lastVisit.size(), size_t(test::DockingYear::kDesks + test::DockingYear::kProjectors));

    const auto size = std::filesystem::file_size(path);
    EXPECT_LE(size, jsonfile::kStoreBudgetBytes);
    EXPECT_GT(size, jsonfile::kStoreBudgetBytes * 3 / 4);  // the room is used, not wasted
    auto reread = make();
    const auto& kept = reread.byConfiguration();
    EXPECT_GE(kept.size(), 6u);
    EXPECT_LT(kept.size(), lastVisit.size());
    std::vector<std::pair<size_t, std::string>> byRecency;
    for (const auto& [key, at] : lastVisit) byRecency.emplace_back(at, key);
    std::sort(byRecency.rbegin(), byRecency.rend());
    for (size_t i = 0; i < byRecency.size(); ++i) {
        const std::string& key = byRecency[i].second;
        SCOPED_TRACE(key);
        EXPECT_EQ(kept.count(key), i < kept.size() ? 1u : 0u);  // exactly the newest combinations
        if (!kept.count(key)) continue;
        EXPECT_EQ(kept.at(key).size(), std::min(added[key], SnapshotStore::keepPerConfiguration));
        EXPECT_EQ(reread.latest(key), newest[key]);
    }
    EXPECT_TRUE(logs.errors().empty());
}

// Whatever the windows of the combination in use are (a client's huge names, more windows
// than the file holds), the other desks keep their snapshots and the file stays within its
// budget: the combination's older snapshots give way first, then its newest's largest records.
TEST_F(SnapshotStoreTest, TheWindowsOfOneCombinationNeverPushOutTheOtherDesksNorTheFilePastItsBudget) {
    const std::string big(120 * 1024, 'x');
    auto ordinary = [](int i) {
        return WindowRecord{"com.example.app" + std::to_string(i), "App " + std::to_string(i), "Window", uint32_t(i),
                            "A", Rect(i, 0, 100, 100), {1920, 1080}};
    };
    auto hostile = [&](int i) {
        return WindowRecord{big + std::to_string(i), big, "Window", uint32_t(1000 + i), "A", Rect(0, 0, 50, 50),
                            {1920, 1080}};
    };
    struct Case {
        const char* name;
        std::vector<WindowRecord> records;
        size_t ordinaryKept;  // the ordinary records that must all stay
    };
    std::vector<Case> cases;
    {
        Case c{"five windows with huge names among ordinary ones", {}, 3};
        for (int i = 0; i < 3; ++i) c.records.push_back(ordinary(i));
        for (int i = 0; i < 5; ++i) c.records.push_back(hostile(i));
        cases.push_back(std::move(c));
    }
    {
        Case c{"one window whose name is larger than the whole file", {}, 2};
        c.records = {ordinary(0), ordinary(1), hostile(0)};
        c.records.back().title = std::string(FileSystem::kMaxReadBytes, 't');
        cases.push_back(std::move(c));
    }
    {
        Case c{"more ordinary windows than the file holds", {}, 0};
        for (int i = 0; i < 4000; ++i) c.records.push_back(ordinary(i));
        cases.push_back(std::move(c));
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(path);
        logs.clear();
        auto store = make();
        const auto otherB = snap(0, {rec("b", Rect(0, 0, 10, 10)), rec("c", Rect(5, 5, 10, 10))}, "B");
        const auto otherC = snap(10, {rec("d", Rect(0, 0, 30, 10))}, "C");
        store.add(otherB);
        store.add(otherC);
        store.add(snap(20, {ordinary(7)}, "A"));  // an older snapshot of the combination in use
        const auto added = snap(30, c.records, "A");
        store.add(added);

        const auto size = std::filesystem::file_size(path);
        EXPECT_LE(size, jsonfile::kStoreBudgetBytes);
        auto reread = make();
        EXPECT_EQ(reread.byConfiguration().at("B"), std::vector<WindowSnapshot>{otherB});
        EXPECT_EQ(reread.byConfiguration().at("C"), std::vector<WindowSnapshot>{otherC});
        auto newest = reread.latest("A");
        ASSERT_TRUE(newest);
        EXPECT_EQ(newest->takenAt, added.takenAt);
        // What stays of the newest are records of it, in its order, the ordinary ones among them.
        auto from = added.records.begin();
        for (const auto& r : newest->records) {
            from = std::find(from, added.records.end(), r);
            ASSERT_NE(from, added.records.end()) << r.bundleID.substr(0, 40);
        }
        for (size_t i = 0; i < c.ordinaryKept; ++i)
            EXPECT_NE(std::find(newest->records.begin(), newest->records.end(), c.records[i]), newest->records.end());
        EXPECT_FALSE(newest->records.empty());
        EXPECT_TRUE(logs.errors().empty());
    }
}

// The count behind the bound is never less than what the file holds, whatever the numbers
// and texts are.
TEST(WindowSnapshotBytes, TheBoundIsNeverBelowTheWrittenSize) {
    const double huge = -std::numeric_limits<double>::max();
    const std::vector<WindowRecord> records = {
        WindowRecord{"b", "a", "", std::nullopt, "M", Rect(0, 0, 0, 0), {0, 0}},
        WindowRecord{"com.example/x", "Ünïcode \"App\"", std::string("\x01\x1f\n\t/\\", 6), 4294967295u,
                     "display-1", Rect(-0.0, -25, -800, 1e14), {2560, 1440}},
        // Stray bytes are written as U+FFFD, three bytes each.
        WindowRecord{std::string(100, '\xff'), "cut \xe2\x82", "\xc0\xaf", 2u, "M\xfe", Rect(0, 0, 1, 1), {1, 1}},
        WindowRecord{std::string(300, '/'), std::string(200, '\x02'), std::string(256, '"'), 1u, "x",
                     Rect(huge, 1.0 / 3, 5e-324, -1e15), {0.1, 123456789.123}},
    };
    for (const auto& r : records) {
        WindowSnapshot s{Date{1714555800}, "M+display-1", "before sleep", {r, r}};
        const SnapshotStore::Map map{{s.configurationKey, {s}}};
        const auto encoded = json::encode(json::encodeValue(map));
        ASSERT_TRUE(encoded.ok()) << encoded.error().description;
        const auto& text = *encoded;
        // "{\n", the key's line with "[", its closing "]" and "\n}".
        EXPECT_LE(text.size(), 4 + storedBytesBound(s.configurationKey) + 16 + s.storedBytesBound()) << text;
        // Within a fifth of the written size for the usual whole numbers.
        if (&r != &records.back()) {
            EXPECT_GE(text.size() * 5 / 4, 4 + storedBytesBound(s.configurationKey) + 16 + s.storedBytesBound());
        }
    }
}

TEST(WindowSnapshotMake, SkipsMinimisedAndFullScreenAndKeepsOrder) {
    const std::vector<Display> displays{screen("Z", Rect(0, 0, 1920, 1080), Rect(0, 0, 1920, 1055), 1),
                                        screen("A", Rect(-1000, 0, 1000, 800), Rect(-1000, 0, 1000, 800), 2)};
    auto minimised = window("m", Rect(0, 0, 10, 10));
    minimised.isMinimized = true;
    auto full = window("f", Rect(0, 0, 1920, 1080));
    full.isFullscreen = true;
    // Straddles both displays, more of it on Z: stored as it is, reaching outside.
    auto straddling = window("s", Rect(-100, 500, 1000, 200));
    auto s = WindowSnapshot::make({window("c", Rect(0, 0, 5, 5)), minimised, full, straddling,
                                   window("l", Rect(-900, 400, 100, 100))},
                                  displays, "after restore", t0);
    EXPECT_EQ(s.configurationKey, "A+Z");
    ASSERT_EQ(s.records.size(), 3u);
    EXPECT_EQ(s.records[0].bundleID, "c");
    EXPECT_EQ(s.records[1].monitorID, "Z");
    EXPECT_EQ(s.records[1].relativeFrame, Rect(-100, 500, 1000, 200));
    // Display A is (−1000, 280, 1000, 800) in accessibility coordinates.
    EXPECT_EQ(s.records[2].monitorID, "A");
    EXPECT_EQ(s.records[2].relativeFrame, Rect(100, 120, 100, 100));

    auto onlyHidden = WindowSnapshot::make({minimised, full}, displays, "timer", t0);
    EXPECT_TRUE(onlyHidden.records.empty());
    auto noDisplays = WindowSnapshot::make({window("c", Rect(0, 0, 5, 5))}, {}, "timer", t0);
    EXPECT_TRUE(noDisplays.records.empty());
    EXPECT_EQ(noDisplays.configurationKey, "");
}

} // namespace
} // namespace qb
