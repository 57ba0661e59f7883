#include "WindowCore/RememberedSizes.h"

#include "Platform/Sim/SimFileSystem.h"
#include "Platform/Sim/SimRunLoop.h"
#include "Support/DockingYear.h"
#include "Support/LogCapture.h"
#include "Support/MonitorDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

namespace qb {
namespace {

using test::display;

WindowRecord rec(const std::string& bundle, const std::string& monitorID, Rect relative,
                 Size monitor = {1920, 1080}, const std::string& title = "T") {
    return WindowRecord{bundle, bundle + " app", title, 5u, monitorID, relative, monitor};
}

WindowSnapshot snap(std::vector<WindowRecord> records) {
    return WindowSnapshot{Date{1714555800}, "A+B", "timer", std::move(records)};
}

class SizeMemoryTest : public test::LogCaptureTest {
protected:
    std::shared_ptr<SimFileSystem> fs = std::make_shared<SimFileSystem>();
    std::filesystem::path path = fs->settingsFolder() / "sizes.json";
    SizeMemory make() { return SizeMemory(JSONFile<SizeMemory::Table>(fs, "sizes.json")); }
};

TEST_F(SizeMemoryTest, KeepsTheLargestWindowAndTheEarlierOnEqualAreas) {
    auto sizes = make();
    sizes.record(snap({rec("a", "A", Rect(0, 0, 800, 600)), rec("a", "A", Rect(10, 10, 1000, 700))}));
    EXPECT_EQ(sizes.data().at("a").at("A").relativeFrame, Rect(10, 10, 1000, 700));

    auto ties = SizeMemory(JSONFile<SizeMemory::Table>(std::make_shared<SimFileSystem>(), "sizes.json"));
    ties.record(snap({rec("a", "A", Rect(0, 0, 800, 600)), rec("a", "A", Rect(10, 10, 600, 800))}));
    EXPECT_EQ(ties.data().at("a").at("A").relativeFrame, Rect(0, 0, 800, 600));
}

TEST_F(SizeMemoryTest, OneRecordPerMonitorAndAbsentOnesAreKept) {
    auto sizes = make();
    EXPECT_TRUE(sizes.record(snap({rec("a", "A", Rect(0, 0, 800, 600)), rec("a", "B", Rect(0, 0, 500, 400)),
                                   rec("b", "A", Rect(0, 0, 300, 300))})));
    EXPECT_EQ(sizes.count(), 3);
    EXPECT_TRUE(sizes.record(snap({rec("a", "A", Rect(0, 0, 900, 600))})));
    EXPECT_EQ(sizes.count(), 3);
    EXPECT_EQ(sizes.data().at("a").at("B").relativeFrame, Rect(0, 0, 500, 400));
}

TEST_F(SizeMemoryTest, WritesOnlyWhenAFrameChanged) {
    auto sizes = make();
    const auto s = snap({rec("a", "A", Rect(0, 0, 800, 600))});
    EXPECT_TRUE(sizes.record(s));
    EXPECT_FALSE(sizes.record(s));
    EXPECT_EQ(fs->writeCount(path), 1u);

    // Same frame, new title: the old record, title and all, stays; nothing is written.
    EXPECT_FALSE(sizes.record(snap({rec("a", "A", Rect(0, 0, 800, 600), {1920, 1080}, "Renamed")})));
    EXPECT_EQ(sizes.data().at("a").at("A").title, "T");
    EXPECT_EQ(fs->writeCount(path), 1u);

    // Moved by one point: replaced and written.
    EXPECT_TRUE(sizes.record(snap({rec("a", "A", Rect(1, 0, 800, 600), {1920, 1080}, "Renamed")})));
    EXPECT_EQ(sizes.data().at("a").at("A").title, "Renamed");
    EXPECT_EQ(fs->writeCount(path), 2u);
}

TEST_F(SizeMemoryTest, AResolutionChangeUnderAnUnchangedFrameIsRemembered) {
    auto sizes = make();
    sizes.record(snap({rec("a", "A", Rect(100, 100, 800, 600), {1920, 1080})}));
    // The monitor now runs at 2560 × 1440 and the window kept its frame in points.
    EXPECT_TRUE(sizes.record(snap({rec("a", "A", Rect(100, 100, 800, 600), {2560, 1440})})));
    EXPECT_EQ(fs->writeCount(path), 2u);
    EXPECT_EQ(sizes.data().at("a").at("A").monitorSize, (Size{2560, 1440}));

    const Display now = display("A", Rect(0, 0, 2560, 1440), Rect(0, 0, 2560, 1415));
    EXPECT_EQ(sizes.preferredWidth("a", now), 800.0);  // not 800 × 2560 ÷ 1920
    EXPECT_EQ(sizes.frame("a", "A", {now}), Rect(100, 740, 800, 600));
}

TEST_F(SizeMemoryTest, PreferredWidthScalesByTheWidthRatio) {
    auto sizes = make();
    sizes.record(snap({rec("a", "A", Rect(0, 0, 800, 600)), rec("z", "A", Rect(0, 0, 800, 600), {0, 1080})}));
    auto wide = sizes.preferredWidth("a", display("A", Rect(0, 0, 2560, 1440), Rect(0, 0, 2560, 1400)));
    ASSERT_TRUE(wide);
    EXPECT_DOUBLE_EQ(*wide, 2560.0 * 800.0 / 1920.0);
    EXPECT_EQ(sizes.preferredWidth("a", display("A", Rect(0, 0, 1920, 1080), Rect(0, 0, 100, 100))), 800.0);
    EXPECT_EQ(sizes.preferredWidth("z", display("A", Rect(0, 0, 1920, 1080), Rect(0, 0, 1920, 1080))), std::nullopt);
    // A width that overflows is no width.
    sizes.record(snap({rec("tiny", "A", Rect(0, 0, 800, 600), {1e-320, 1080})}));
    EXPECT_EQ(sizes.preferredWidth("tiny", display("A", Rect(0, 0, 1920, 1080), Rect(0, 0, 1920, 1080))), std::nullopt);
    EXPECT_EQ(sizes.preferredWidth("a", display("B", Rect(0, 0, 1920, 1080), Rect(0, 0, 1920, 1080))), std::nullopt);
    EXPECT_EQ(sizes.preferredWidth("q", display("A", Rect(0, 0, 1920, 1080), Rect(0, 0, 1920, 1080))), std::nullopt);
}

TEST_F(SizeMemoryTest, FrameIsInScreenCoordinatesOnlyOnAConnectedMonitor) {
    auto sizes = make();
    sizes.record(snap({rec("a", "B", Rect(80, 60, 1000, 700), {2560, 1440})}));
    const Display primary = display("A", Rect(0, 0, 1920, 1080), Rect(0, 0, 1920, 1055));
    const Display second = display("B", Rect(1920, 200, 2560, 1440), Rect(1920, 200, 2560, 1440), 2);
    EXPECT_EQ(sizes.frame("a", "B", {primary}), std::nullopt);
    // Accessibility (2000, −500, 1000, 700) is screen (2000, 880, 1000, 700).
    EXPECT_EQ(sizes.frame("a", "B", {primary, second}), Rect(2000, 880, 1000, 700));
    EXPECT_EQ(sizes.frame("a", "A", {primary, second}), std::nullopt);
}

TEST_F(SizeMemoryTest, ClearEmptiesAndWritesAndTheTableRoundTrips) {
    {
        auto sizes = make();
        sizes.record(snap({rec("a", "A", Rect(0, 0, 800, 600))}));
    }
    auto again = make();
    EXPECT_EQ(again.count(), 1);
    EXPECT_EQ(again.data().at("a").at("A"), rec("a", "A", Rect(0, 0, 800, 600)));
    again.clear();
    EXPECT_EQ(again.count(), 0);
    EXPECT_EQ(*fs->contents(path), "{}");
    again.clear();
    EXPECT_EQ(fs->writeCount(path), 3u);
}

// A year of many desks and many applications never makes a file the next start cannot
// read: what was recorded longest ago is forgotten first, never what the newest snapshot
// showed, and what this run recorded outlives what was only read from the file.
TEST_F(SizeMemoryTest, AYearAtManyDesksStaysReadableAndForgetsTheLeastRecentFirst) {
    auto loop = std::make_shared<SimRunLoop>();
    auto saves = std::make_shared<jsonfile::SaveQueue>(fs, loop);
    loop->queue(jsonfile::SaveQueue::kQueueLabel)->hold();  // only the last content is written
    SizeMemory sizes(JSONFile<SizeMemory::Table>(fs, "sizes.json", saves));
    std::map<std::pair<std::string, std::string>, size_t> lastSeen;
    size_t taken = 0;
    WindowSnapshot last;
    test::DockingYear::forEachSnapshot(
        [&](const WindowSnapshot& s) {
            sizes.record(s);
            ++taken;
            for (const auto& r : s.records) lastSeen[{r.bundleID, r.monitorID}] = taken;
            last = s;
        },
        90);
    saves->flush();
    EXPECT_LE(std::filesystem::file_size(path), jsonfile::kStoreBudgetBytes);
    EXPECT_TRUE(logs.errors().empty());

    auto reread = make();
    EXPECT_EQ(reread.data(), sizes.data());
    EXPECT_LT(size_t(reread.count()), lastSeen.size());
    EXPECT_GT(reread.count(), 1000);
    // What is kept is newer than anything forgotten.
    size_t oldestKept = SIZE_MAX, newestForgotten = 0;
    for (const auto& [pair, seen] : lastSeen) {
        auto app = reread.data().find(pair.first);
        const bool kept = app != reread.data().end() && app->second.count(pair.second);
        if (kept) oldestKept = std::min(oldestKept, seen);
        else newestForgotten = std::max(newestForgotten, seen);
    }
    EXPECT_GE(oldestKept, newestForgotten);
    // The newest snapshot's windows are all there, each as its largest was.
    SizeMemory expected(JSONFile<SizeMemory::Table>(std::make_shared<SimFileSystem>(), "sizes.json"));
    expected.record(last);
    for (const auto& [bundleID, inner] : expected.data())
        for (const auto& [monitorID, record] : inner) EXPECT_EQ(reread.data().at(bundleID).at(monitorID), record);

    // After a restart, what this run records outlives what was only read from the file.
    WindowSnapshot elsewhere = last;
    elsewhere.configurationKey = "hotel";
    for (auto& r : elsewhere.records) {
        r.monitorID = "hotel-screen";
        r.bundleID = "com.example.travel." + r.bundleID;
    }
    ASSERT_TRUE(reread.record(elsewhere));
    WindowSnapshot moved = last;
    for (auto& r : moved.records) r.relativeFrame.origin.x += 1;
    ASSERT_TRUE(reread.record(moved));
    EXPECT_LE(std::filesystem::file_size(path), jsonfile::kStoreBudgetBytes);
    for (const auto& r : elsewhere.records) EXPECT_TRUE(reread.data().at(r.bundleID).count("hotel-screen"));
}

// The windows of one snapshot never push out what is remembered of other applications,
// whatever their names, and the file stays within its budget.
TEST_F(SizeMemoryTest, OneSnapshotsWindowsNeverPushOutOtherApplicationsNorTheFilePastItsBudget) {
    const std::string big(120 * 1024, 'x');
    auto hostile = [&](int i) {
        auto r = rec(big + std::to_string(i), "A", Rect(0, 0, 50, 50));
        r.appName = big;
        return r;
    };
    struct Case {
        const char* name;
        std::vector<WindowRecord> records;
        size_t ordinary;  // the first records, which must all be remembered
    };
    std::vector<Case> cases;
    {
        Case c{"five applications with huge names beside ordinary ones", {}, 2};
        c.records = {rec("com.example.new1", "A", Rect(0, 0, 300, 200)), rec("com.example.new2", "B", Rect(0, 0, 30, 20))};
        for (int i = 0; i < 5; ++i) c.records.push_back(hostile(i));
        cases.push_back(std::move(c));
    }
    {
        Case c{"one application whose name is larger than the whole file", {}, 1};
        c.records = {rec("com.example.new1", "A", Rect(0, 0, 300, 200)), hostile(0)};
        c.records.back().title = std::string(FileSystem::kMaxReadBytes, 't');
        cases.push_back(std::move(c));
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(path);
        logs.clear();
        WindowSnapshot before = snap({});
        for (int i = 0; i < 44; ++i)
            before.records.push_back(rec("com.example.app" + std::to_string(i), i % 2 ? "A" : "B", Rect(i, 0, 100, 100)));
        make().record(before);
        auto sizes = make();  // what was remembered before is only read from the file now
        EXPECT_TRUE(sizes.record(snap(c.records)));

        EXPECT_LE(std::filesystem::file_size(path), jsonfile::kStoreBudgetBytes);
        auto reread = make();
        for (const auto& r : before.records) EXPECT_EQ(reread.data().at(r.bundleID).at(r.monitorID), r);
        for (size_t i = 0; i < c.ordinary; ++i)
            EXPECT_EQ(reread.data().at(c.records[i].bundleID).at(c.records[i].monitorID), c.records[i]);
        EXPECT_EQ(reread.data(), sizes.data());
        EXPECT_TRUE(logs.errors().empty());
    }
}

TEST_F(SizeMemoryTest, UndecodableFileStartsEmpty) {
    fs->put(path, R"({"a": {"A": {"bundleID": "a"}}})");
    auto sizes = make();
    EXPECT_EQ(sizes.count(), 0);
    EXPECT_EQ(logs.errors().size(), 1u);
    EXPECT_TRUE(fs->contents(fs->settingsFolder() / "sizes.json.corrupt"));
}

} // namespace
} // namespace qb
