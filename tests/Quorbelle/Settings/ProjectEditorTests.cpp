// The project editor's plain parts on the simulated desktop: item rows, the Add Web Page
// sheet and the editor itself.
#include "Platform/GlobalHotKeys.h"
#include "Platform/Sim/SimApplicationLocator.h"
#include "Platform/Sim/SimDesktopPreset.h"
#include "Quorbelle/Settings/AddURLSheet.h"
#include "Quorbelle/Settings/ItemRow.h"
#include "Quorbelle/Settings/ProjectDetail.h"
#include "Support/AppModelFixture.h"
#include "Support/Grids.h"

#include <gtest/gtest.h>

#include <fstream>

namespace qb {
namespace {

constexpr uint32_t kKeyP = 35;
constexpr uint32_t kControlOption = kControlKey | kOptionKey;
const std::string kLaptop = "Built-in Retina Display";
const std::string kExternal = "Studio 27";

class ProjectEditorTests : public test::DesktopModelFixture {
protected:
    ProjectEditorTests() { startModel(); }

    // A stored project of the items.
    Project stored(const std::string& name, std::vector<ProjectItem> items = {}) {
        Project p = Project::make(*uuids, name, std::move(items));
        model->projects().upsert(p);
        return p;
    }
    ProjectItem item(ProjectItem::Kind kind, const std::string& bundleID, const std::string& appName,
                     Placement placement = {}) {
        return ProjectItem::make(*uuids, kind, bundleID, appName, std::nullopt, std::nullopt, std::nullopt,
                                 std::nullopt, std::move(placement));
    }
    Project current(const Project& p) { return *model->projects().project(p.id); }
    // The editor of the stored project, with the pane's sheet flag kept here.
    ProjectDetail editor(const Project& p) {
        return ProjectDetail(current(p), *model, [this](bool on) { addingURL.push_back(on); });
    }
    // The connected display of the name.
    Display display(const std::string& name) {
        for (const auto& d : model->displays.get())
            if (d.name == name) return d;
        ADD_FAILURE() << "no display " << name;
        return {};
    }
    void unplug(uint32_t id) {
        desktop->displays->remove(id);
        desktop->displays->postScreenParametersChanged();
        loop->advance(1);
    }
    SimApplicationLocator& apps() { return *desktop->applications; }

    std::vector<bool> addingURL;
};

// ---- Item rows ----

TEST_F(ProjectEditorTests, KindCaptionsNameEachKindWithItsApplicationAndProfile) {
    ProjectItem file = item(ProjectItem::Kind::file, "com.apple.TextEdit", "TextEdit");
    file.path = "/Users/a/Notes.txt";
    ProjectItem page = item(ProjectItem::Kind::url, "com.google.Chrome", "Google Chrome");
    page.url = "https://example.com/a";
    ProjectItem profiled = page;
    profiled.browserProfile = "Profile 1";
    struct Case {
        ProjectItem item;
        std::string kind;
    } cases[] = {
        {item(ProjectItem::Kind::app, "com.apple.Notes", "Notes"), "app"},
        {file, "document · TextEdit"},
        {page, "page · Google Chrome"},
        {profiled, "page · Google Chrome · Profile 1"},
    };
    Project p = stored("P");
    for (const auto& c : cases) EXPECT_EQ(ItemRow(c.item, p, *model).kindText(), c.kind);
}

TEST_F(ProjectEditorTests, AWebItemIsNamedByItsHostOrAsTyped) {
    Project p = stored("P");
    struct Case {
        std::string url, name;
    } cases[] = {{"https://news.example.org/today", "news.example.org"}, {"not a url", "not a url"},
                 {"mailto:someone", "mailto:someone"}};
    for (const auto& c : cases) {
        ProjectItem page = item(ProjectItem::Kind::url, "com.apple.Safari", "Safari");
        page.url = c.url;
        EXPECT_EQ(ItemRow(page, p, *model).name(), c.name) << c.url;
    }
}

TEST_F(ProjectEditorTests, ACapturedPlacementReadsCapturedPositionAndHasNoMiniature) {
    Placement captured = Placement::captured(display(kLaptop), Rect(100, 100, 400, 300));
    Project p = stored("P", {item(ProjectItem::Kind::app, "com.apple.Notes", "Notes", captured)});
    ItemRow row(p.items[0], p, *model);
    EXPECT_EQ(row.placementText(), "captured position on Built-in Retina Display");
    EXPECT_FALSE(row.miniZone());

    ItemRow zoned(item(ProjectItem::Kind::app, "com.apple.Notes", "Notes", model->defaultPlacement(1)), p, *model);
    ASSERT_TRUE(zoned.miniZone());
    EXPECT_EQ(zoned.miniZone()->cells, *model->defaultPlacement(1).cells);
}

TEST_F(ProjectEditorTests, PlaceChangesOnlyThatItemAndADisconnectedMonitorIsNamed) {
    Project p = stored("P", {item(ProjectItem::Kind::app, "com.apple.Notes", "Notes", model->defaultPlacement(0)),
                             item(ProjectItem::Kind::app, "com.apple.Terminal", "Terminal", model->defaultPlacement(1))});
    ItemRow row(p.items[1], p, *model);
    auto menus = row.placeMenus();
    ASSERT_EQ(menus.size(), 2u);
    EXPECT_EQ(menus[1].title, "Studio 27");
    ASSERT_FALSE(menus[1].zones.empty());
    row.placeInZone(menus[1].display, menus[1].grid, menus[1].zones[0]);

    Project after = current(p);
    EXPECT_EQ(after.items[0], p.items[0]);
    EXPECT_EQ(after.items[1].placement,
              Placement::inZone(menus[1].grid, menus[1].zones[0].cells, menus[1].zones[0].name,
                                display(kExternal).monitorID));
    const std::string zoneName = menus[1].zones[0].name;
    EXPECT_EQ(ItemRow(after.items[1], after, *model).placementText(), zoneName + " on Studio 27");

    unplug(SimDesktopPreset::kExternalID);
    ASSERT_EQ(model->displays->size(), 1u);
    EXPECT_EQ(ItemRow(after.items[1], after, *model).placementText(),
              zoneName + " on Studio 27 (not connected — main screen)");
    EXPECT_EQ(current(p).items[1].placement, after.items[1].placement);
}

TEST_F(ProjectEditorTests, AGridWithoutExplicitZonesOffersOneEntryPerCell) {
    useCustomGrid(test::equalGrid(2, 2), "two-by-two", display(kExternal).monitorID);
    Project p = stored("P", {item(ProjectItem::Kind::app, "com.apple.Notes", "Notes")});
    auto menus = ItemRow(p.items[0], p, *model).placeMenus();
    ASSERT_EQ(menus.size(), 2u);
    EXPECT_EQ(menus[1].zones.size(), 4u);
    EXPECT_EQ(menus[1].zones, test::equalGrid(2, 2).zones());
}

TEST_F(ProjectEditorTests, ADeletedItemIsNeitherMovedNorDeletedAgain) {
    Project p = stored("P", {item(ProjectItem::Kind::app, "com.apple.Notes", "Notes"),
                             item(ProjectItem::Kind::app, "com.apple.Terminal", "Terminal")});
    ItemRow first(p.items[0], p, *model);
    first.remove();
    EXPECT_EQ(current(p).items, std::vector<ProjectItem>{p.items[1]});

    // The same row, built before the deletion, acts on a project where the item is gone.
    ItemRow stale(p.items[0], current(p), *model);
    int notifications = 0;
    auto token = model->changed.subscribe([&] { ++notifications; });
    stale.remove();
    auto menus = stale.placeMenus();
    stale.placeInZone(menus[0].display, menus[0].grid, menus[0].zones[1]);
    EXPECT_EQ(current(p).items, std::vector<ProjectItem>{p.items[1]});
    EXPECT_EQ(notifications, 0);
}

// Rows built before a rename or a new hot key act on the project as stored when they act.
TEST_F(ProjectEditorTests, ARowBuiltBeforeAnEditKeepsThatEdit) {
    Project p = stored("P", {item(ProjectItem::Kind::app, "com.apple.Notes", "Notes", model->defaultPlacement(0)),
                             item(ProjectItem::Kind::app, "com.apple.Terminal", "Terminal", model->defaultPlacement(1))});
    auto rows = editor(p).rows();

    editor(p).rename("Desk");
    rows[0].remove();
    EXPECT_EQ(current(p).name, "Desk");
    EXPECT_EQ(current(p).items, std::vector<ProjectItem>{p.items[1]});

    editor(p).setShortcut(KeyCombo{kKeyP, kControlOption});
    auto menus = rows[1].placeMenus();
    ASSERT_EQ(menus.size(), 2u);
    rows[1].placeInZone(menus[1].display, menus[1].grid, menus[1].zones[0]);
    const Project after = current(p);
    EXPECT_EQ(after.name, "Desk");
    EXPECT_EQ(after.keyCode, kKeyP);
    EXPECT_EQ(after.modifiers, kControlOption);
    EXPECT_TRUE(desktop->hotKeys->press(kKeyP, kControlOption));
    ASSERT_EQ(after.items.size(), 1u);
    EXPECT_EQ(after.items[0].placement.monitorID, display(kExternal).monitorID);

    // A deleted project stays deleted.
    model->projects().remove(p.id);
    rows[1].remove();
    EXPECT_FALSE(model->projects().project(p.id));
}

// ---- The Add Web Page sheet ----

class AddURLSheetTests : public ProjectEditorTests {
protected:
    AddURLSheet sheet(Placement placement = {}) {
        return AddURLSheet(*model, [this](std::optional<ProjectItem> i) { done.push_back(std::move(i)); },
                           std::move(placement));
    }
    void writeLocalState(const std::string& path, const std::string& bytes) {
        auto full = fs->home() / path;
        std::filesystem::create_directories(full.parent_path());
        std::ofstream(full) << bytes;
    }
    std::vector<std::optional<ProjectItem>> done;
};

TEST_F(AddURLSheetTests, BrowsersComeInTheKnownOrderNamedWithoutTheirSuffix) {
    apps().install("com.brave.Browser", "Brave Browser");
    apps().install("org.mozilla.firefox", "Firefox.app");
    apps().install("com.google.Chrome", "Google Chrome");
    EXPECT_EQ(installedBrowsers(apps()), (std::vector<InstalledBrowser>{{"com.apple.Safari", "Safari"},
                                                                        {"com.google.Chrome", "Google Chrome"},
                                                                        {"org.mozilla.firefox", "Firefox"},
                                                                        {"com.brave.Browser", "Brave Browser"}}));
    apps().uninstall("com.apple.Safari");
    EXPECT_EQ(installedBrowsers(apps()).front().id, "com.google.Chrome");
}

TEST_F(AddURLSheetTests, OpensWithTheStartAddressTheFirstBrowserNoProfilesAndAddDisabled) {
    auto s = sheet();
    s.prefill();
    EXPECT_EQ(s.url(), "https://");
    EXPECT_EQ(s.browser(), "com.apple.Safari");
    EXPECT_TRUE(s.profileOptions().empty());
    EXPECT_FALSE(s.canAdd());
}

TEST_F(AddURLSheetTests, TheAddressIsJudgedAsTypedAndStoredTrimmed) {
    struct Case {
        std::string typed;
        bool enabled;
        std::string stored;
    } cases[] = {
        {"https://", false, ""},
        {"example.com", false, ""},
        {"", false, ""},
        {"   ", false, ""},
        {"localhost:8080", false, ""},
        {"https://example.com", true, "https://example.com"},
        {"https://example.com ", true, "https://example.com"},
        {"\t https://example.com/a?b=c \t", true, "https://example.com/a?b=c"},
        {"http://[::1]:8080/", true, "http://[::1]:8080/"},
        {"https://exa mple.com", false, ""},
        // A pasted address keeps its line ending in the field: what is stored is what the
        // check read.
        {"https://example.com/a\n", true, "https://example.com/a"},
        {"\r\nhttps://example.com/a\r\n", true, "https://example.com/a"},
        {"https://exam\nple.com/", true, "https://example.com/"},
        {"javascript:alert(1)", false, ""},
        {"file:///etc/passwd", false, ""},
        {"data:text/html,<b>x</b>", false, ""},
        {"javascript://example.com/%0Aalert(1)", false, ""},
        {"file://localhost/etc/passwd", false, ""},
        {"steam://rungameid/1", false, ""},
        {"HTTP://example.com", true, "HTTP://example.com"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("'" + c.typed + "'");
        done.clear();
        auto s = sheet(model->defaultPlacement(2));
        s.prefill();
        s.setURL(c.typed);
        EXPECT_EQ(s.canAdd(), c.enabled);
        s.add();
        if (!c.enabled) {
            EXPECT_TRUE(done.empty());
            continue;
        }
        ASSERT_EQ(done.size(), 1u);
        ASSERT_TRUE(done[0]);
        const ProjectItem& i = *done[0];
        EXPECT_EQ(i.kind, ProjectItem::Kind::url);
        EXPECT_EQ(i.url, c.stored);
        EXPECT_EQ(i.bundleID, "com.apple.Safari");
        EXPECT_EQ(i.appName, "Safari");
        EXPECT_EQ(i.browserProfile, std::nullopt);
        EXPECT_EQ(i.path, std::nullopt);
        EXPECT_EQ(i.placement, model->defaultPlacement(2));
    }
}

TEST_F(AddURLSheetTests, TheReasonAddIsOffNamesWhatIsWrong) {
    struct Case {
        std::string typed;
        std::string reason;
    } cases[] = {
        {"https://", ""},  // as the sheet opens
        {"http://  ", ""},
        {"https://example.com", ""},
        {"example.org", AddURLSheet::kNoScheme},
        {"javascript:alert(1)", AddURLSheet::kOnlyWeb},
        {"javascript://example.com/%0Aalert(1)", AddURLSheet::kOnlyWeb},
        {"file://localhost/etc/passwd", AddURLSheet::kOnlyWeb},
        {"steam://rungameid/1", AddURLSheet::kOnlyWeb},
        {"https:///docs", AddURLSheet::kNoHost},
        {"https://exa mple.com", AddURLSheet::kBlanks},
        {"https://example.com:99999/", AddURLSheet::kBadPort},
        {"https://-bad-.com", AddURLSheet::kBadHost},
        {"https://bücher.de", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("'" + c.typed + "'");
        auto s = sheet();
        s.prefill();
        s.setURL(c.typed);
        EXPECT_EQ(s.reason(), c.reason);
    }
    apps().uninstall("com.apple.Safari");
    auto s = sheet();
    s.prefill();
    EXPECT_EQ(s.reason(), AddURLSheet::kNoBrowser);
    s.setURL("javascript:alert(1)");  // the address first: it is what the user just typed
    EXPECT_EQ(s.reason(), AddURLSheet::kOnlyWeb);
}

TEST_F(AddURLSheetTests, WithoutAKnownBrowserAddNeverEnables) {
    apps().uninstall("com.apple.Safari");
    auto s = sheet();
    s.prefill();
    EXPECT_EQ(s.browser(), "");
    EXPECT_TRUE(s.browsers().empty());
    s.setURL("https://example.com");
    EXPECT_FALSE(s.canAdd());
    s.add();
    EXPECT_TRUE(done.empty());
    s.cancel();
    EXPECT_EQ(done, std::vector<std::optional<ProjectItem>>{std::nullopt});
}

TEST_F(AddURLSheetTests, ProfilesFromLocalStateLastUsedFirstThenDefaultThenByName) {
    apps().install("com.google.Chrome", "Google Chrome");
    writeLocalState("Library/Application Support/Google/Chrome/Local State",
                    R"({"profile":{"info_cache":{"Profile 2":{"name":"Anna"},"Default":{"name":"Work"},
                       "Profile 1":{"name":"Bert"}}}})");
    auto s = sheet();
    s.prefill();
    EXPECT_TRUE(s.profileOptions().empty());  // Safari keeps no "Local State"
    s.setBrowser("com.google.Chrome");
    EXPECT_EQ(s.profileOptions(), (std::vector<AddURLSheet::ProfileOption>{
                                      {"Last used", ""}, {"Work", "Default"}, {"Anna", "Profile 2"}, {"Bert", "Profile 1"}}));
    s.setProfile("Profile 2");
    s.setURL("https://example.com");
    s.add();
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0]->browserProfile, "Profile 2");
    EXPECT_EQ(done[0]->appName, "Google Chrome");
    EXPECT_EQ(ItemRow(*done[0], stored("P"), *model).kindText(), "page · Google Chrome · Profile 2");

    // An unreadable file means no picker.
    writeLocalState("Library/Application Support/Google/Chrome/Local State", "{not json");
    EXPECT_TRUE(s.profileOptions().empty());
}

// Editing a page starts from its address, browser and profile; "Save" gives back that page
// (same identity and place) with what was changed. A browser no longer installed gives way
// to the first installed one.
TEST_F(AddURLSheetTests, EditingAPageStartsFromItAndKeepsItsIdentity) {
    apps().install("com.google.Chrome", "Google Chrome");
    writeLocalState("Library/Application Support/Google/Chrome/Local State",
                    R"({"profile":{"info_cache":{"Default":{"name":"Work"},"Profile 1":{"name":"Bert"}}}})");
    const Placement place = model->defaultPlacement(1);
    const ProjectItem page =
        ProjectItem::make(*uuids, ProjectItem::Kind::url, "com.google.Chrome", "Google Chrome", std::nullopt,
                          std::nullopt, std::string("https://example.com/a"), std::string("Profile 1"), place);
    AddURLSheet s(*model, [this](std::optional<ProjectItem> i) { done.push_back(std::move(i)); }, {}, page);
    s.prefill();
    EXPECT_TRUE(s.editing());
    EXPECT_STREQ(s.title(), AddURLSheet::kEditTitle);
    EXPECT_STREQ(s.confirmText(), AddURLSheet::kSave);
    EXPECT_EQ(s.url(), "https://example.com/a");
    EXPECT_EQ(s.browser(), "com.google.Chrome");
    EXPECT_EQ(s.profile(), "Profile 1");
    EXPECT_TRUE(s.reason().empty());
    s.setURL("https://example.com:70000/");
    EXPECT_EQ(s.reason(), AddURLSheet::kBadPort);
    s.add();
    EXPECT_TRUE(done.empty());
    s.setURL(" https://example.org/b ");
    s.add();
    ASSERT_EQ(done.size(), 1u);
    ASSERT_TRUE(done[0]);
    EXPECT_EQ(done[0]->id, page.id);
    EXPECT_EQ(done[0]->placement, place);
    EXPECT_EQ(done[0]->url, "https://example.org/b");
    EXPECT_EQ(done[0]->bundleID, "com.google.Chrome");
    EXPECT_EQ(done[0]->browserProfile, "Profile 1");

    apps().uninstall("com.google.Chrome");
    AddURLSheet gone(*model, [this](std::optional<ProjectItem> i) { done.push_back(std::move(i)); }, {}, page);
    gone.prefill();
    EXPECT_EQ(gone.browser(), "com.apple.Safari");
    EXPECT_EQ(gone.profile(), "");
    // A sheet that adds says so.
    EXPECT_STREQ(sheet().title(), AddURLSheet::kTitle);
    EXPECT_STREQ(sheet().confirmText(), AddURLSheet::kAdd);
}

TEST_F(AddURLSheetTests, ABrowserSwitchGoesBackToLastUsed) {
    apps().install("com.google.Chrome", "Google Chrome");
    auto s = sheet();
    s.prefill();
    s.setBrowser("com.google.Chrome");
    s.setProfile("Profile 1");
    s.setBrowser("com.google.Chrome");  // the same browser again is no switch
    EXPECT_EQ(s.profile(), "Profile 1");
    s.setBrowser("com.apple.Safari");
    EXPECT_EQ(s.profile(), "");
    s.setBrowser("com.google.Chrome");
    EXPECT_EQ(s.profile(), "");
}

// ---- The editor ----

TEST_F(ProjectEditorTests, RenameStoresEveryKeystrokeAsTypedAlsoEmpty) {
    Project p = stored("P");
    int notifications = 0;
    auto token = model->changed.subscribe([&] { ++notifications; });
    for (std::string typed : {"D", "De", "De ", ""}) {
        editor(p).rename(typed);
        EXPECT_EQ(current(p).name, typed);
    }
    EXPECT_EQ(notifications, 4);
}

TEST_F(ProjectEditorTests, AShortcutIsStoredAsAWorkingHotKeyAndClearedWhole) {
    Project p = stored("P", {item(ProjectItem::Kind::app, "com.apple.Notes", "Notes", model->defaultPlacement(0))});
    editor(p).setShortcut(KeyCombo{kKeyP, kControlOption});
    EXPECT_EQ(current(p).keyCode, kKeyP);
    EXPECT_EQ(current(p).modifiers, kControlOption);
    EXPECT_EQ(editor(p).combo(), (KeyCombo{kKeyP, kControlOption}));
    EXPECT_TRUE(desktop->hotKeys->press(kKeyP, kControlOption));

    editor(p).setShortcut(std::nullopt);
    EXPECT_EQ(current(p).keyCode, std::nullopt);
    EXPECT_EQ(current(p).modifiers, std::nullopt);
    EXPECT_FALSE(editor(p).combo());
    EXPECT_FALSE(desktop->hotKeys->press(kKeyP, kControlOption));
}

TEST_F(ProjectEditorTests, OpenNowNeedsItemsAndTheEmptyTextGoesWithTheFirstItem) {
    Project p = stored("P");
    EXPECT_FALSE(editor(p).canOpenNow());
    EXPECT_TRUE(editor(p).showsNoItemsText());
    auto apps = editor(p).runningApps();
    ASSERT_FALSE(apps.empty());
    editor(p).addRunningApp(apps.front());
    EXPECT_TRUE(editor(p).canOpenNow());
    EXPECT_FALSE(editor(p).showsNoItemsText());
    editor(p).rows()[0].remove();
    EXPECT_FALSE(editor(p).canOpenNow());
}

TEST_F(ProjectEditorTests, RunningAppsComeByNameAndAFourthItemOnThreeZonesGoesToTheFirst) {
    Project p = stored("P");
    std::vector<std::string> titles;
    for (const auto& a : editor(p).runningApps()) titles.push_back(ProjectDetail::entryTitle(a));
    EXPECT_EQ(titles, (std::vector<std::string>{"Finder", "Mail", "Notes", "Safari", "Terminal"}));

    const GridSpec laptopGrid = model->grids().grid(display(kLaptop));
    ASSERT_EQ(laptopGrid.zones().size(), 3u);
    for (const auto& a : editor(p).runningApps())
        if (a.localizedName != "Finder") editor(p).addRunningApp(a);
    const auto items = current(p).items;
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].appName, "Mail");
    EXPECT_EQ(items[0].kind, ProjectItem::Kind::app);
    EXPECT_EQ(items[0].bundleID, "com.apple.mail");
    for (size_t i = 0; i < 4; ++i) {
        const Zone zone = laptopGrid.zones()[i % 3];  // a copy: zones() gives a new list each time
        EXPECT_EQ(items[i].placement, Placement::inZone(laptopGrid, zone.cells, zone.name, display(kLaptop).monitorID))
            << i;
    }
}

TEST_F(ProjectEditorTests, AnApplicationWithoutANameIsNamedByItsIdentifierAndOneWithoutAnIdentifierIsRefused) {
    desktop->workspace->install({"org.example.Nameless", "", "/Applications/Nameless.app"});
    Project p = stored("P");
    editor(p).addRunningApp(RunningApplication{900, "org.example.Nameless", std::nullopt});
    editor(p).addRunningApp(RunningApplication{901, std::nullopt, "No Identifier"});
    ASSERT_EQ(current(p).items.size(), 1u);
    EXPECT_EQ(current(p).items[0].appName, "org.example.Nameless");
    EXPECT_EQ(ProjectDetail::entryTitle(RunningApplication{900, "org.example.Nameless", std::nullopt}), "");
}

// A running program that no installed application stands for (a window without a desktop
// entry) is kept with the command line that starts it again, or refused with the reason.
TEST_F(ProjectEditorTests, AProgramWithoutAnApplicationKeepsItsCommandLineOrIsRefused) {
    Project p = stored("P");
    desktop->workspace->setStartCommand(910, {"/usr/bin/xlogo", "-fg", "red"});
    editor(p).addRunningApp(RunningApplication{910, "XLogo", "XLogo"});
    editor(p).addRunningApp(RunningApplication{911, "Stray", "Stray"});
    ASSERT_EQ(current(p).items.size(), 1u);
    const ProjectItem logo = current(p).items[0];
    EXPECT_EQ(logo.bundleID, "XLogo");
    EXPECT_EQ(logo.command, (std::vector<std::string>{"/usr/bin/xlogo", "-fg", "red"}));
    EXPECT_EQ(model->lastResult.get(), std::string("Couldn’t add Stray") + ProjectDetail::kCannotStart);
    // An installed application is kept by its identifier alone.
    editor(p).addRunningApp(RunningApplication{kMail, "com.apple.mail", "Mail"});
    EXPECT_EQ(current(p).items.at(1).command, std::nullopt);
}

TEST_F(ProjectEditorTests, WithoutADisplayANewItemGetsAnEmptyPlacement) {
    unplug(SimDesktopPreset::kExternalID);
    unplug(SimDesktopPreset::kLaptopID);
    ASSERT_TRUE(model->displays->empty());
    Project p = stored("P");
    editor(p).addRunningApp(RunningApplication{900, "com.apple.Notes", "Notes"});
    EXPECT_EQ(current(p).items.at(0).placement, Placement{});
    EXPECT_TRUE(ItemRow(current(p).items[0], current(p), *model).placeMenus().empty());
}

TEST_F(ProjectEditorTests, OtherAppAndDocumentsAddWhatTheOpenPanelChose) {
    apps().install("com.apple.TextEdit", "TextEdit.app");
    apps().setDefaultApplication(".txt", "com.apple.TextEdit");
    const std::string document = (fs->home() / "Notes.txt").string();
    std::ofstream(document) << "x";
    Project p = stored("P");
    alerts->scriptPanel("/Applications/TextEdit.app.app");
    editor(p).addOtherApp();
    alerts->scriptPanel(document);
    editor(p).addDocument();
    ASSERT_EQ(alerts->panelsShown, (std::vector<OpenPanel>{{OpenPanel::Content::applications}, {OpenPanel::Content::anyFile}}));
    const auto items = current(p).items;
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].kind, ProjectItem::Kind::app);
    EXPECT_EQ(items[0].bundleID, "com.apple.TextEdit");
    EXPECT_EQ(items[0].appName, "TextEdit");
    EXPECT_EQ(items[1].kind, ProjectItem::Kind::file);
    EXPECT_EQ(items[1].bundleID, "com.apple.TextEdit");
    EXPECT_EQ(items[1].appName, "TextEdit");
    EXPECT_EQ(items[1].path, document);
    EXPECT_TRUE(items[1].bookmark);
    EXPECT_EQ(items[1].placement, model->defaultPlacement(1));
    EXPECT_EQ(ItemRow(items[1], current(p), *model).kindText(), "document · TextEdit");
}

// The open panel answers after the action that opened it returned: the choice joins the
// project as it is stored then, keeping what was edited meanwhile, and a project deleted
// meanwhile is not brought back.
TEST_F(ProjectEditorTests, APanelAnsweredLaterAddsToTheProjectAsItIsThen) {
    apps().install("com.apple.TextEdit", "TextEdit.app");
    Project p = stored("P");
    alerts->holdAnswers = true;
    alerts->scriptPanel("/Applications/TextEdit.app.app");
    editor(p).addOtherApp();
    ASSERT_EQ(alerts->heldCount(), 1u);
    EXPECT_TRUE(current(p).items.empty());
    editor(current(p)).rename("Renamed");
    editor(current(p)).addRunningApp(RunningApplication{kMail, "com.apple.mail", "Mail"});
    alerts->answerHeld();
    const Project now = current(p);
    EXPECT_EQ(now.name, "Renamed");
    ASSERT_EQ(now.items.size(), 2u);
    EXPECT_EQ(now.items[0].bundleID, "com.apple.mail");
    EXPECT_EQ(now.items[1].bundleID, "com.apple.TextEdit");
    EXPECT_EQ(now.items[1].placement, model->defaultPlacement(1));

    Project gone = stored("Gone");
    alerts->scriptPanel("/Applications/TextEdit.app.app");
    editor(gone).addOtherApp();
    model->projects().remove(gone.id);
    alerts->answerHeld();
    EXPECT_FALSE(model->projects().project(gone.id));
}

TEST_F(ProjectEditorTests, EachRefusalChangesNothing) {
    Project p = stored("P");
    int notifications = 0;
    auto token = model->changed.subscribe([&] { ++notifications; });
    struct Case {
        const char* name;
        std::function<void()> act;
    } cases[] = {
        {"cancelled application panel", [&] { editor(p).addOtherApp(); }},
        {"no application there",
         [&] {
             alerts->scriptPanel("/usr/share/applications/unknown.desktop");
             editor(p).addOtherApp();
         }},
        {"cancelled document panel", [&] { editor(p).addDocument(); }},
        {"cancelled sheet", [&] { editor(p).finishWebPage(std::nullopt); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.act();
        EXPECT_EQ(current(p), p);
        EXPECT_EQ(notifications, 0);
    }
}

TEST_F(ProjectEditorTests, ADocumentNoApplicationOpensIsRefusedWithItsReason) {
    const std::string document = (fs->home() / "Picture.xyz").string();
    std::ofstream(document) << "x";
    Project p = stored("P");
    alerts->scriptPanel(document);
    editor(p).addDocument();
    EXPECT_EQ(current(p), p);
    EXPECT_EQ(model->lastResult.get(), std::string("Couldn’t add Picture.xyz") + ProjectDetail::kNoApplication);
}

TEST_F(ProjectEditorTests, TheWebPageSheetOpensAndClosesThroughThePanesFlag) {
    Project p = stored("P", {item(ProjectItem::Kind::app, "com.apple.Notes", "Notes", model->defaultPlacement(0))});
    auto e = editor(p);
    e.addWebPage();
    EXPECT_EQ(addingURL, std::vector<bool>{true});
    EXPECT_EQ(e.nextPlacement(), model->defaultPlacement(1));
    AddURLSheet s(*model, [&](std::optional<ProjectItem> i) { e.finishWebPage(std::move(i)); }, e.nextPlacement());
    s.prefill();
    s.setURL("https://example.com/docs");
    s.add();
    EXPECT_EQ(addingURL, (std::vector<bool>{true, false}));
    ASSERT_EQ(current(p).items.size(), 2u);
    EXPECT_EQ(current(p).items[1].url, "https://example.com/docs");
    EXPECT_EQ(current(p).items[1].placement, model->defaultPlacement(1));
}

} // namespace
} // namespace qb
