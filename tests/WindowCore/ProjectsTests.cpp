#include "WindowCore/Projects.h"

#include "Platform/Sim/SimBookmarks.h"
#include "Platform/Sim/SimFileSystem.h"
#include "Platform/Sim/SimTextServices.h"
#include "Platform/Sim/SimUUIDSource.h"
#include "Support/LogCapture.h"
#include "Support/MonitorDisplay.h"
#include "WindowCore/Json.h"

#include <gtest/gtest.h>

namespace qb {
namespace {

using Target = Placement::Target;

using test::display;

GridSpec halves() {
    GridSpec g;
    g.id = "halves";
    g.name = "Halves";
    g.family = "Classic";
    g.columns = {1, 1};
    g.rows = {1};
    g.explicitZones = {{"Left", {0, 0, 1, 1}}, {"Right", {1, 0, 1, 1}}, {"Full", {0, 0, 2, 1}}};
    return g;
}

Placement capturedAt(const std::string& monitorID, Rect relative, Size area) {
    Placement p;
    p.monitorID = monitorID;
    p.relativeFrame = relative;
    p.areaSize = area;
    return p;
}

TEST(Placement, ChoosesItsMonitorThenThePrimaryThenTheFirstDisplay) {
    const Display side = display("S", Rect(-1000, 100, 1000, 800), Rect(-1000, 100, 1000, 780), 2);
    const Display main = display("M", Rect(0, 0, 1440, 900), Rect(0, 0, 1440, 875), 1);
    const Display far = display("F", Rect(1440, 0, 2000, 1000), Rect(1440, 0, 2000, 1000), 3);
    const Placement left = Placement::inZone(halves(), {0, 0, 1, 1}, "Left", "S");

    EXPECT_EQ(left.frame({main, side}), (Target{Rect(-1000, 100, 500, 780), true}));
    Placement gone = left;
    gone.monitorID = "gone";
    EXPECT_EQ(gone.frame({side, main}), (Target{Rect(0, 0, 720, 875), false}));       // primary: origin (0, 0)
    EXPECT_EQ(gone.frame({far, side}), (Target{Rect(1440, 0, 1000, 1000), false}));  // no primary: the first
    EXPECT_EQ(gone.frame({}), std::nullopt);
    Placement empty = left;
    empty.monitorID = "";
    EXPECT_EQ(empty.frame({side, main}), (Target{Rect(0, 0, 720, 875), false}));
}

TEST(Placement, CapturedFrameScalesWithTheVisibleFrame) {
    const Display small = display("A", Rect(0, 0, 1000, 820), Rect(0, 0, 1000, 800));
    const Placement p = Placement::captured(small, Rect(100.4, 50, 300, 200.2));
    EXPECT_EQ(p.monitorID, "A");
    EXPECT_EQ(p.relativeFrame, Rect(100.4, 50, 300, 200.2));
    EXPECT_EQ(p.areaSize, (Size{1000, 800}));
    EXPECT_FALSE(p.grid || p.cells || p.zoneName);
    EXPECT_EQ(p.summary(), "captured position");

    EXPECT_EQ(p.frame({small}), (Target{Rect(100, 50, 300, 200), true}));  // rounded edge by edge
    const Display big = display("A", Rect(500, 0, 2000, 1640), Rect(500, 40, 2000, 1600));
    EXPECT_EQ(p.frame({big}), (Target{Rect(701, 140, 600, 400), true}));

    // Captured on a visible frame that does not start at the origin.
    const Display offset = display("B", Rect(0, 0, 1000, 900), Rect(0, 100, 1000, 800));
    EXPECT_EQ(Placement::captured(offset, Rect(10, 110, 100, 100)).relativeFrame, Rect(10, 10, 100, 100));
}

TEST(Placement, CapturedFrameIsLimitedToAndKeptInsideTheVisibleFrame) {
    const Display d = display("A", Rect(0, 0, 1000, 820), Rect(0, 0, 1000, 800));
    struct Case {
        const char* what;
        Rect relative;
        Size area;
        Rect expected;
    } cases[] = {
        {"wider than the area", Rect(300, 100, 1500, 200), {1000, 800}, Rect(0, 100, 1000, 200)},
        {"ends past the right edge", Rect(900, 100, 300, 200), {1000, 800}, Rect(700, 100, 300, 200)},
        {"starts left of the area", Rect(-50, -20, 300, 200), {1000, 800}, Rect(0, 0, 300, 200)},
        {"scaled beyond the top", Rect(0, 300, 100, 200), {1000, 400}, Rect(0, 400, 100, 400)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(capturedAt("A", c.relative, c.area).frame({d}), (Target{c.expected, true})) << c.what;
}

TEST(Placement, UnusablePlacementsGiveNoFrame) {
    const Display d = display("A", Rect(0, 0, 1000, 820), Rect(0, 0, 1000, 800));
    EXPECT_EQ(capturedAt("A", Rect(0, 0, 10, 10), {0, 800}).frame({d}), std::nullopt);
    EXPECT_EQ(capturedAt("A", Rect(0, 0, 10, 10), {1000, -1}).frame({d}), std::nullopt);
    // An area so small that the scale overflows is as unusable as one of 0.
    EXPECT_EQ(capturedAt("A", Rect(0, 0, 10, 10), {1e-320, 800}).frame({d}), std::nullopt);
    EXPECT_EQ(capturedAt("A", Rect(0, 0, 10, 10), {1000, 1e-320}).frame({d}), std::nullopt);
    Placement gridOnly;
    gridOnly.monitorID = "A";
    gridOnly.grid = halves();
    EXPECT_EQ(gridOnly.frame({d}), std::nullopt);
    Placement nothing;
    nothing.monitorID = "A";
    EXPECT_EQ(nothing.frame({d}), std::nullopt);
    // A grid without cells falls through to a usable captured frame.
    Placement both = capturedAt("A", Rect(10, 10, 100, 100), {1000, 800});
    both.grid = halves();
    EXPECT_EQ(both.frame({d}), (Target{Rect(10, 10, 100, 100), true}));
}

TEST(Placement, ZonePlacementUsesItsOwnGridAndSummary) {
    const Display d = display("A", Rect(0, 0, 1440, 900), Rect(0, 25, 1440, 875));
    Placement right = Placement::inZone(halves(), {1, 0, 1, 1}, "Right", "A");
    EXPECT_EQ(right.summary(), "Right");
    EXPECT_EQ(right.frame({d}), (Target{Rect(720, 25, 720, 875), true}));
    right.zoneName.reset();
    EXPECT_EQ(right.summary(), "captured position");
    // Cells outside the stored grid frame to the whole visible frame rather than failing.
    Placement broken = Placement::inZone(halves(), {5, 5, 2, 0}, "Broken", "A");
    EXPECT_EQ(broken.frame({d}), (Target{Rect(0, 25, 1440, 875), true}));
}

ProjectItem item(ProjectItem::Kind kind, std::optional<std::string> path = std::nullopt,
                 std::optional<std::string> url = std::nullopt) {
    SimUUIDSource uuids;
    return ProjectItem::make(uuids, kind, "com.example.App", "Example", std::move(path), std::nullopt,
                             std::move(url), std::nullopt, Placement{});
}

TEST(ProjectItem, DisplayNames) {
    using K = ProjectItem::Kind;
    struct Case {
        ProjectItem item;
        const char* expected;
    } cases[] = {
        {item(K::app), "Example"},
        {item(K::file, "/Users/me/Documents/Plan.final.pages"), "Plan.final.pages"},
        {item(K::file, "/Users/me/Folder/"), "Folder"},
        {item(K::file), "Example"},
        {item(K::url, std::nullopt, "https://www.example.com:8443/path?q=1"), "www.example.com"},
        {item(K::url, std::nullopt, "https://user@host.example/"), "host.example"},
        // A look-alike host (a Cyrillic а) is named the way it resolves, a host of one script
        // as written.
        {item(K::url, std::nullopt, "https://\xd0\xb0pple.com/login"), "xn--pple-43d.com"},
        {item(K::url, std::nullopt, "https://m\xc3\xbcnchen.de/"), "m\xc3\xbcnchen.de"},
        {item(K::url, std::nullopt, "mailto:me@example.com"), "mailto:me@example.com"},  // no host
        {item(K::url, std::nullopt, "not a url"), "not a url"},                          // does not parse
        {item(K::url, std::nullopt, "example.com/page"), "example.com/page"},            // relative
        {item(K::url), "Example"},
        {item(K::app, "/ignored/for/apps.txt"), "Example"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.item.displayName(), c.expected);
}

TEST(ProjectItem, TitleHints) {
    using K = ProjectItem::Kind;
    EXPECT_EQ(item(K::file, "/a/Report.final.pdf").titleHint(), "Report.final");
    EXPECT_EQ(item(K::file, "/a/Notes").titleHint(), "Notes");
    EXPECT_EQ(item(K::file, "/a/Budget.numbers").titleHint(), "Budget");
    EXPECT_EQ(item(K::file).titleHint(), std::nullopt);
    EXPECT_EQ(item(K::url, "/a/page.html", "https://x.y").titleHint(), std::nullopt);
    EXPECT_EQ(item(K::app, "/a/b.txt").titleHint(), std::nullopt);
}

TEST(ProjectItem, FileURLPrefersTheBookmarkAndFallsBackToThePath) {
    SimBookmarks bookmarks;
    auto data = bookmarks.makeBookmark("/Users/me/Plan.pages");
    ASSERT_TRUE(data);
    ProjectItem doc = item(ProjectItem::Kind::file, "/Users/me/Plan.pages");
    doc.bookmark = Bytes{*data};

    bookmarks.moveFile("/Users/me/Plan.pages", "/Users/me/Archive/Plan 2024.pages");
    EXPECT_EQ(doc.fileURL(bookmarks), std::filesystem::path("/Users/me/Archive/Plan 2024.pages"));
    bookmarks.setStale(*data, true);  // stale still counts, unchanged
    EXPECT_EQ(doc.fileURL(bookmarks), std::filesystem::path("/Users/me/Archive/Plan 2024.pages"));
    bookmarks.breakBookmark(*data);
    EXPECT_EQ(doc.fileURL(bookmarks), std::filesystem::path("/Users/me/Plan.pages"));
    doc.path.reset();
    EXPECT_EQ(doc.fileURL(bookmarks), std::nullopt);

    ProjectItem garbage = item(ProjectItem::Kind::file, "/x/y.txt");
    garbage.bookmark = Bytes{"\x01\x02 not a bookmark"};
    EXPECT_EQ(garbage.fileURL(bookmarks), std::filesystem::path("/x/y.txt"));
}

TEST(Project, HotKeyNeedsBothParts) {
    SimUUIDSource uuids;
    Project p = Project::make(uuids, "Work", {});
    EXPECT_EQ(p.id.text, SimUUIDSource::uuid(1));
    EXPECT_FALSE(p.hasHotKey());
    p.keyCode = 18;
    EXPECT_FALSE(p.hasHotKey());
    p.modifiers = 0x0900;
    EXPECT_TRUE(p.hasHotKey());
    p.keyCode.reset();
    EXPECT_FALSE(p.hasHotKey());
}

class ProjectStoreTest : public test::LogCaptureTest {
protected:
    std::shared_ptr<SimFileSystem> fs = std::make_shared<SimFileSystem>();
    std::shared_ptr<SimTextServices> text = std::make_shared<SimTextServices>();
    SimUUIDSource uuids;
    std::filesystem::path path = fs->settingsFolder() / "projects.json";

    ProjectStore make() { return ProjectStore(JSONFile<std::vector<Project>>(fs, "projects.json"), text); }
    Project named(const std::string& name) { return Project::make(uuids, name, {}); }
};

TEST_F(ProjectStoreTest, UniqueNames) {
    auto store = make();
    EXPECT_EQ(store.uniqueName("Project"), "Project");
    store.upsert(named("Project 2"));
    EXPECT_EQ(store.uniqueName("Project"), "Project");
    store.upsert(named("Project"));
    EXPECT_EQ(store.uniqueName("Project"), "Project 3");
    EXPECT_EQ(store.uniqueName("project"), "project");  // letter case matters
    EXPECT_EQ(store.uniqueName("Project 2"), "Project 2 2");
    // Canonically equivalent spellings are the same name.
    store.upsert(named("Caf\xC3\xA9"));
    EXPECT_EQ(store.uniqueName("Cafe\xCC\x81"), "Cafe\xCC\x81 2");
}

TEST_F(ProjectStoreTest, UpsertKeepsPlaceOrAppendsAndEveryOperationWrites) {
    auto store = make();
    Project a = named("A"), b = named("B"), c = named("C");
    store.upsert(a);
    store.upsert(b);
    store.upsert(c);
    b.name = "B renamed";
    store.upsert(b);
    ASSERT_EQ(store.projects().size(), 3u);
    EXPECT_EQ(store.projects()[1].name, "B renamed");
    EXPECT_EQ(store.project(b.id)->name, "B renamed");
    store.remove(*UUID::parse(SimUUIDSource::uuid(99)));
    EXPECT_EQ(store.projects().size(), 3u);
    EXPECT_EQ(fs->writeCount(path), 5u);
    store.remove(a.id);
    EXPECT_EQ(store.projects().front().id, b.id);
    EXPECT_FALSE(store.project(a.id));
}

TEST_F(ProjectStoreTest, JSONFormOmitsAbsentKeysAndRoundTrips) {
    const Display d = display("A", Rect(0, 0, 1000, 820), Rect(0, 0, 1000, 800));
    Project p = named("Work");
    p.items.push_back(ProjectItem::make(uuids, ProjectItem::Kind::app, "com.apple.Mail", "Mail", std::nullopt,
                                        std::nullopt, std::nullopt, std::nullopt,
                                        Placement::inZone(halves(), {0, 0, 1, 1}, "Left", "A")));
    p.items.push_back(ProjectItem::make(uuids, ProjectItem::Kind::file, "com.apple.Preview", "Preview",
                                        "/a/b.pdf", Bytes{std::string("\x00\xFF" "mark", 6)}, std::nullopt, std::nullopt,
                                        Placement::captured(d, Rect(1, 2, 3, 4))));
    p.items.push_back(ProjectItem::make(uuids, ProjectItem::Kind::url, "com.google.Chrome", "Chrome",
                                        std::nullopt, std::nullopt, "https://example.com/a", "Profile 1",
                                        Placement{}));
    {
        auto store = make();
        store.upsert(p);
    }
    const std::string text = *fs->contents(path);
    EXPECT_EQ(text.find("keyCode"), std::string::npos);
    EXPECT_EQ(text.find("modifiers"), std::string::npos);
    EXPECT_NE(text.find("\"url\": \"https:\\/\\/example.com\\/a\""), std::string::npos);
    auto doc = json::parse(text);
    ASSERT_TRUE(doc);
    const auto& app = (*doc)[0]["items"][0];
    for (const char* key : {"path", "bookmark", "url", "browserProfile"}) EXPECT_FALSE(app.contains(key)) << key;
    EXPECT_EQ(app["kind"], "app");
    EXPECT_FALSE((*doc)[0]["items"][2]["placement"].contains("grid"));
    EXPECT_EQ((*doc)[0]["items"][1]["bookmark"], "AP9tYXJr");

    auto again = make();
    ASSERT_EQ(again.projects().size(), 1u);
    EXPECT_EQ(again.projects()[0], p);
}

TEST_F(ProjectStoreTest, UnknownKindOrMissingPlacementMakesTheFileUndecodable) {
    const char* item = R"({"id": "E621E1F8-C36C-495A-93FC-0C247A3E6E5F", "kind": "%s", "bundleID": "b",
        "appName": "B"%s})";
    const std::pair<const char*, const char*> bad[] = {{"folder", R"(, "placement": {"monitorID": ""})"},
                                                       {"app", ""}};
    for (const auto& [kind, placement] : bad) {
        char buf[512];
        std::snprintf(buf, sizeof buf, item, kind, placement);
        fs->put(path, std::string(R"([{"id": "E621E1F8-C36C-495A-93FC-0C247A3E6E5E", "name": "P", "items": [)") +
                          buf + "]}]");
        logs.clear();
        auto store = make();
        EXPECT_TRUE(store.projects().empty()) << kind;
        EXPECT_EQ(logs.errors().size(), 1u) << kind;
    }
    // The same item with a known kind and a placement loads.
    char buf[512];
    std::snprintf(buf, sizeof buf, item, "app", R"(, "placement": {"monitorID": ""})");
    fs->put(path, std::string(R"([{"id": "E621E1F8-C36C-495A-93FC-0C247A3E6E5E", "name": "P", "items": [)") + buf +
                      "]}]");
    EXPECT_EQ(make().projects().size(), 1u);
}

} // namespace
} // namespace qb
