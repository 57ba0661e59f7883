#include "WindowCore/RememberedSizes.h"

#include "Platform/Sim/SimFileSystem.h"
#include "Support/LogCapture.h"
#include "Support/MonitorDisplay.h"

#include <gtest/gtest.h>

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

TEST_F(SizeMemoryTest, UndecodableFileStartsEmpty) {
    fs->put(path, R"({"a": {"A": {"bundleID": "a"}}})");
    auto sizes = make();
    EXPECT_EQ(sizes.count(), 0);
    EXPECT_EQ(logs.errors().size(), 1u);
    EXPECT_TRUE(fs->contents(fs->settingsFolder() / "sizes.json.corrupt"));
}

} // namespace
} // namespace qb
