// The menu-bar menu computed from a started model on the simulated desktop: its items, their
// conditions and key equivalents, and what choosing them does.
#include "Quorbelle/Menus/MenuContent.h"
#include "Platform/Sim/SimDesktopPreset.h"
#include "Quorbelle/Editor/GridEditorView.h"
#include "Quorbelle/Feedback/OverlayModel.h"
#include "Quorbelle/Settings/SettingsWindow.h"
#include "Support/AppModelFixture.h"

#include <gtest/gtest.h>

namespace qb {
namespace {

using A = ShortcutAction;
using Kind = MenuItem::Kind;
using Strings = std::vector<std::string>;

constexpr uint32_t kControlOption = 0x1800;

// The menu as lines: separators "---", text lines "[text]", toggles "[x] " or "[ ] ", disabled
// buttons "(off) ", submenus "> ", key equivalents after a tab.
Strings lines(const Menu& menu) {
    Strings out;
    for (const MenuItem& item : flattenSections(menu)) {
        std::string line;
        switch (item.kind) {
        case Kind::separator: line = "---"; break;
        case Kind::text: line = "[" + item.title + "]"; break;
        case Kind::toggle: line = (item.checked ? "[x] " : "[ ] ") + item.title; break;
        case Kind::submenu: line = "> " + item.title; break;
        default: line = (item.enabled ? "" : "(off) ") + item.title; break;
        }
        if (item.key) line += "\t" + item.key->displayText();
        out.push_back(line);
    }
    return out;
}

class MenuContentTests : public test::DesktopModelFixture {
protected:
    MenuContent& content() {
        if (!menu_) menu_ = std::make_unique<MenuContent>(*model, [this] { ++quits; });
        return *menu_;
    }
    // The item at the path; a one-step path also finds an item in a submenu of the menu,
    // as the groups that open as submenus hold them.
    static const MenuItem* find(const Menu& menu, const Strings& path) {
        if (const MenuItem* found = findMenuItem(menu, path)) return found;
        if (path.size() != 1) return nullptr;
        return inSubmenus(menu, path);
    }
    // Looked for in the menu's own items, sections opened where they stand, and never in a
    // flattened copy: the item found lives as long as the menu the caller holds.
    static const MenuItem* inSubmenus(const Menu& menu, const Strings& path) {
        for (const MenuItem& i : menu) {
            const MenuItem* inner = i.kind == Kind::submenu   ? findMenuItem(i.items, path)
                                    : i.kind == Kind::section ? inSubmenus(i.items, path)
                                                              : nullptr;
            if (inner) return inner;
        }
        return nullptr;
    }
    const MenuItem& item(const Menu& menu, const Strings& path) {
        const MenuItem* found = find(menu, path);
        if (!found) {
            static MenuItem missing;
            ADD_FAILURE() << "no item " << path.back();
            return missing;
        }
        return *found;
    }
    bool has(const Menu& menu, const Strings& path) { return find(menu, path) != nullptr; }
    void choose(const Strings& path) { item(content().body(), path).choose(); }
    const Display& laptop() { return model->displays->at(0); }
    const Display& external() { return model->displays->at(1); }
    std::string key(A action) { return "\t" + model->shortcuts().effectiveCombo(action)->displayText(); }
    static const MenuItem& sectionTitled(const Menu& menu, const std::string& header) {
        // A group that opens as a submenu counts, as its section would.
        for (const MenuItem& i : menu)
            if ((i.kind == Kind::section || i.kind == Kind::submenu) && i.title == header) return i;
        static MenuItem missing;
        ADD_FAILURE() << "no section " << header;
        return missing;
    }

    std::unique_ptr<MenuContent> menu_;
    int quits = 0;
};

// The longer groups (zones, moves, sizes, app rules, restore) open as submenus, so that the
// menu stands in one column on a small screen.
TEST_F(MenuContentTests, TheTopLevelItemsInOrderWithDefaultShortcuts) {
    startModel();
    const Menu body = content().body();
    std::string laptopName = model->monitorName(laptop());
    const std::string zones = "Zones — " + model->grids().grid(laptop()).name;
    EXPECT_EQ(lines(body),
              (Strings{"Arrange Windows on This Screen…" + key(A::arrange), "Shuffle Arranged Windows" + key(A::shuffle),
                       "[ ] Focus Mode" + key(A::focusMode), "> Spaces (experimental)", "> Projects", "---",
                       "[Arrange Notes · " + laptopName + "]", "> " + zones, "> Move", "> Size", "---",
                       "Maximize" + key(A::maximize), "Center" + key(A::center), "---", "> Shape: List",
                       "Fit to Shape" + key(A::fitShape), "> App Rules", "---", "> Grid",
                       "[x] Drag to Snap (hold ⇧ while dragging)", "[Radial menu: hold right ⌥]", "> Restore",
                       "> Monitors", "> Diagnostics", "---", "Settings…\t⌘,", "Quit Quorbelle\t⌘Q"}));
    EXPECT_EQ(lines(item(body, {zones}).items), (Strings{"Left" + key(A::zone1), "Right" + key(A::zone2),
                                                         "Full" + key(A::zone3)}));
    EXPECT_EQ(lines(item(body, {"Move"}).items),
              (Strings{"Next Zone (1 → 2 → 3)" + key(A::cycleNext), "Previous Zone" + key(A::cyclePrevious),
                       "Move Left" + key(A::previousZone), "Move Right" + key(A::nextZone), "Move Up" + key(A::zoneUp),
                       "Move Down" + key(A::zoneDown), "Next Display" + key(A::nextDisplay),
                       "Previous Display" + key(A::previousDisplay)}));
    EXPECT_EQ(lines(item(body, {"Size"}).items),
              (Strings{"Grow Width" + key(A::growWidth), "Shrink Width" + key(A::shrinkWidth),
                       "Grow Height" + key(A::growHeight), "Shrink Height" + key(A::shrinkHeight)}));
    EXPECT_EQ(lines(item(body, {"App Rules"}).items),
              (Strings{"Always Open Notes Here", "Apply App Rules" + key(A::applyRules)}));
    EXPECT_EQ(lines(item(body, {"Restore"}).items),
              (Strings{"Restore Window Positions" + key(A::restoreWindows), "[x] Restore After Sleep & Replug",
                       "[" + model->restoreStatusText() + "]", "Take Snapshot Now"}));
    // Lines that carry names the user gave are shortened where shown, whole in their tooltip.
    EXPECT_TRUE(item(body, {"Arrange Notes · " + laptopName}).elides);
    EXPECT_TRUE(item(body, {zones}).elides);
    model->lastResult = "Saved project " + std::string(200, 'x') + " · 4 windows";
    const Menu after = content().body();  // held while its item is read
    const MenuItem& result = item(after, {*model->lastResult.get()});
    EXPECT_EQ(result.kind, Kind::text);
    EXPECT_TRUE(result.elides);
}

TEST_F(MenuContentTests, AccessItemFollowsTrustAndReAdd) {
    startModel();
    struct Case {
        bool trusted, reAdd;
        std::optional<std::string> first;
        std::string diagnostics;
    };
    std::vector<Case> cases{{true, false, std::nullopt, "Accessibility: working"},
                            {true, true, std::nullopt, "Accessibility: working"},
                            {false, false, "Grant Accessibility Access…", "Accessibility: not granted"},
                            {false, true, "Re-add Quorbelle in Accessibility…", "Accessibility: on but blocked — re-add"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.trusted) + std::to_string(c.reAdd));
        model->isTrusted = c.trusted;
        model->needsReAdd = c.reAdd;
        Menu body = content().body();
        if (c.first) {
            EXPECT_EQ(body[0].title, *c.first);
            EXPECT_EQ(body[1].kind, Kind::separator);
        } else {
            EXPECT_EQ(body[0].title, "Arrange Windows on This Screen…");
        }
        EXPECT_EQ(lines(item(body, {"Diagnostics"}).items)[0], "[" + c.diagnostics + "]");
    }
    model->isTrusted = false;
    model->needsReAdd = false;
    int shows = permissionShows();
    choose({"Grant Accessibility Access…"});
    EXPECT_EQ(permissionShows(), shows + 1);
}

TEST_F(MenuContentTests, TheTargetsApplicationDecidesHeaderShapeAndRuleItems) {
    startModel();
    model->addRule(*desktop->workspace->application(kNotes), laptop(), 0);
    std::string onLaptop = " · " + model->monitorName(laptop());
    struct Case {
        std::string name;
        std::function<void(RunningApplication&)> change;
        std::string header;
        bool shape, rule, always;
    };
    std::vector<Case> cases{
        {"named with bundle", [](RunningApplication&) {}, "Arrange Notes" + onLaptop, true, true, true},
        {"no bundle", [](RunningApplication& a) { a.bundleIdentifier.reset(); }, "Arrange Notes" + onLaptop, false, false, true},
        {"no name", [](RunningApplication& a) { a.localizedName.reset(); }, "Arrange window" + onLaptop, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto entry = entryOf(kNotes, "Shopping List");
        c.change(entry.app);
        model->focus().record(*desktop->workspace->application(kMail));  // so that Notes enters again
        model->focus().record(entry.app);
        loop->advance(1);
        ASSERT_EQ(model->menuTargetEntry()->app.bundleIdentifier, entry.app.bundleIdentifier);
        ASSERT_EQ(model->menuTargetEntry()->app.localizedName, entry.app.localizedName);
        Menu body = content().body();
        EXPECT_TRUE(has(body, {c.header}));
        EXPECT_EQ(has(body, {"Shape: List"}), c.shape);
        EXPECT_EQ(has(body, {"Fit to Shape"}), c.shape);
        EXPECT_EQ(has(body, {"Notes opens in " + model->ruleDestination(*model->rules().rule("com.apple.Notes"))}), c.rule);
        EXPECT_EQ(has(body, {"Always Open Notes Here"}), c.always);
        EXPECT_TRUE(has(body, {"Apply App Rules"}));
    }
}

// An open menu names the window it acts on: the one fixed when it opened, whatever gains focus
// meanwhile; "Always Open … Here" makes the rule of the application it names and no other.
// The next menu takes the window focused by then.
TEST_F(MenuContentTests, AnOpenMenusHeaderAndActionsMeanTheWindowFixedWhenItOpened) {
    startModel();  // Notes has focus since 0 s
    model->addRule(*desktop->workspace->application(kTerminal), external(), 0);
    const AppRule terminalRule = *model->rules().rule("com.apple.Terminal");
    loop->advance(2);
    model->focus().menuBegan();
    desktop->focusWindow(kTerminal, windowTitled("zsh — 80×24"));
    loop->advance(2);  // Terminal now had focus long enough to be a menu's target
    Menu body = content().body();
    EXPECT_TRUE(has(body, {"Arrange Notes · " + model->monitorName(laptop())})) << testing::PrintToString(lines(body));
    ASSERT_TRUE(has(body, {"Always Open Notes Here"})) << testing::PrintToString(lines(body));
    item(body, {"Always Open Notes Here"}).choose();
    loop->runPending();
    EXPECT_TRUE(model->rules().rule("com.apple.Notes"));
    EXPECT_EQ(model->rules().rule("com.apple.Terminal"), terminalRule);
    model->focus().menuEnded();

    model->focus().menuBegan();
    body = content().body();
    EXPECT_TRUE(has(body, {"Arrange Terminal · " + model->monitorName(laptop())})) << testing::PrintToString(lines(body));
    EXPECT_EQ(model->focus().menuTargetOrCurrent()->app.pid, kTerminal);
    model->focus().menuEnded();
}

// A window that opens in the application in front (a project's new browser window) takes focus,
// and a menu opened a while later acts on it.
TEST_F(MenuContentTests, AWindowThatOpensInTheApplicationInFrontIsTheNextMenusTarget) {
    startModel();
    SimWindow list;
    list.title = "Groceries";
    list.frame = Rect(200, 150, 500, 400);
    ax().addWindow(kNotes, list);
    loop->runPending();
    loop->advance(2);
    model->focus().menuBegan();
    ASSERT_TRUE(model->focus().menuTargetOrCurrent());
    EXPECT_EQ(model->focus().menuTargetOrCurrent()->window->title(), "Groceries");
    EXPECT_EQ(model->menuTargetEntry()->window->title(), "Groceries");
    model->focus().menuEnded();
}

TEST_F(MenuContentTests, AnApplicationNameWithControlsAndAnOverrideStaysOneIsolatedLineInItsItems) {
    startModel();
    const std::string rlo = "\xe2\x80\xae", fsi = "\xe2\x81\xa8", pdi = "\xe2\x81\xa9";
    auto entry = entryOf(kNotes, "Shopping List");
    entry.app.localizedName = "No\x1btes\n" + rlo + "x";
    model->focus().record(*desktop->workspace->application(kMail));
    model->focus().record(entry.app);
    loop->advance(1);
    ASSERT_EQ(model->menuTargetEntry()->app.localizedName, entry.app.localizedName);
    const std::string shown = fsi + "Notes " + rlo + "x" + pdi;
    Menu body = content().body();
    EXPECT_TRUE(has(body, {"Arrange " + shown + " · " + model->monitorName(laptop())})) << testing::PrintToString(lines(body));
    EXPECT_TRUE(has(body, {"Always Open " + shown + " Here"}));
}

TEST_F(MenuContentTests, WithoutTargetOrDisplayTheHeaderSaysWindowAndZonesGo) {
    desktop->accessibility->setTrusted(false);  // nothing enters the focus history
    model = makeModel();
    model->start();
    Menu body = content().body();
    std::string header = "Arrange window · " + model->monitorName(model->displays->at(0));
    EXPECT_TRUE(has(body, {header}));
    EXPECT_FALSE(has(body, {"Fit to Shape"}));
    EXPECT_FALSE(has(body, {"Always Open Notes Here"}));
    EXPECT_EQ(lines(sectionTitled(body, "App Rules").items), (Strings{"Apply App Rules" + key(A::applyRules)}));
    model->displays = std::vector<Display>{};
    body = content().body();
    EXPECT_TRUE(has(body, {"Arrange window"}));
    for (const MenuItem& i : body) EXPECT_NE(i.title.rfind("Zones — ", 0), 0u) << i.title;
    EXPECT_TRUE(item(body, {"Grid"}).items.empty());
}

TEST_F(MenuContentTests, ResultLineDragKeyAndRadialHint) {
    startModel();
    Strings before = lines(content().body());
    for (const std::string& l : before) EXPECT_EQ(l.find("Moved"), std::string::npos);
    model->lastResult = "Moved · Halves";
    Strings after = lines(content().body());
    auto at = std::find(after.begin(), after.end(), "[Moved · Halves]");
    ASSERT_NE(at, after.end());
    EXPECT_EQ(*(at - 1), "---");  // its own divider
    EXPECT_EQ(*(at + 1), "---");
    EXPECT_EQ(after.size(), before.size() + 2);

    model->dragKey = DragKey::command;
    model->dragSnapEnabled = false;
    model->radialTrigger = RadialTrigger::fn;
    Menu body = content().body();
    EXPECT_FALSE(item(body, {"Drag to Snap (hold ⌘ while dragging)"}).checked);
    EXPECT_TRUE(has(body, {"Radial menu: hold fn"}));
    item(body, {"Drag to Snap (hold ⌘ while dragging)"}).choose();
    EXPECT_TRUE(model->dragSnapEnabled.get());
    model->radialTrigger = RadialTrigger::off;
    for (const std::string& l : lines(content().body())) EXPECT_EQ(l.rfind("[Radial menu", 0), std::string::npos);
}

TEST_F(MenuContentTests, ZoneItemsCarryTheZoneShortcutsUpToNine) {
    startModel();
    GridSpec twelve;
    twelve.id = "test-12";
    twelve.name = "Twelve";
    twelve.family = "Custom";
    twelve.columns = {1, 1, 1, 1};
    twelve.rows = {1, 1, 1};
    model->grids().saveCustom(twelve);
    model->grids().assign("test-12", laptop().monitorID);
    Menu body = content().body();
    const MenuItem& zones = sectionTitled(body, "Zones — Twelve");
    ASSERT_EQ(zones.items.size(), 12u);
    std::vector<Zone> named = model->grids().grid(laptop()).zones();
    for (size_t i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(zones.items[i].title, named[i].name);
        if (i < 9) {
            ASSERT_TRUE(zones.items[i].key);
            EXPECT_EQ(zones.items[i].key->displayText(), "⌃⌥" + std::to_string(i + 1));
        } else {
            EXPECT_FALSE(zones.items[i].key);
        }
    }
    zones.items[10].choose();  // moves Notes into the eleventh zone
    finishMoves();
    ASSERT_TRUE(model->lastResult.get());
    EXPECT_EQ(model->lastResult.get(), "Zone 11 → Notes");  // the dispatcher names zones by number
}

TEST_F(MenuContentTests, OverriddenAndClearedCombosShowAtOnce) {
    startModel();
    EXPECT_FALSE(item(content().body(), {"Always Open Notes Here"}).key);  // no default
    model->shortcuts().set(KeyCombo{35, 0x1800}, A::rememberPlace);         // ⌃⌥P
    model->shortcuts().set(std::nullopt, A::arrange);
    Menu body = content().body();
    ASSERT_TRUE(item(body, {"Always Open Notes Here"}).key);
    EXPECT_EQ(item(body, {"Always Open Notes Here"}).key->displayText(), "⌃⌥P");
    EXPECT_FALSE(item(body, {"Arrange Windows on This Screen…"}).key);
    EXPECT_EQ(item(body, {"Arrange Windows on This Screen…"}).title, "Arrange Windows on This Screen…");
    // Diagnostics follow the menu-at-pointer combo.
    EXPECT_EQ(lines(item(body, {"Diagnostics"}).items)[1], "[Menu at pointer: ⌃⌥Space]");
    model->shortcuts().set(std::nullopt, A::showMenu);
    EXPECT_EQ(lines(item(content().body(), {"Diagnostics"}).items),
              (Strings{"[Accessibility: working]", "Show Settings Folder"}));
}

TEST_F(MenuContentTests, ACombinationTheSystemRefusedIsNoItemsKey) {
    // Another program holds ⌃⌥1, ⌃⌥→ and ⌃⌥Z: those hot keys never reach the program.
    desktop->hotKeys->takeByAnotherProgram(18, kControlOption);   // ⌃⌥1
    desktop->hotKeys->takeByAnotherProgram(124, kControlOption);  // ⌃⌥→
    desktop->hotKeys->takeByAnotherProgram(6, kControlOption);    // ⌃⌥Z
    desktop->hotKeys->takeByAnotherProgram(49, kControlOption);   // ⌃⌥Space
    startModel();
    std::vector<A> failed = model->hotkeys().failed();
    std::sort(failed.begin(), failed.end());
    std::vector<A> expected{A::focusMode, A::nextZone, A::zone1, A::showMenu};
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(failed, expected);
    Menu body = content().body();
    EXPECT_FALSE(item(body, {"Move Right"}).key);
    EXPECT_FALSE(item(body, {"Focus Mode"}).key);
    ASSERT_TRUE(item(body, {"Move Left"}).key) << "a combination the system took still shows";
    EXPECT_EQ(item(body, {"Move Left"}).key->displayText(), "⌃⌥←");
    const MenuItem& zones = sectionTitled(body, "Zones — " + model->grids().grid(laptop()).name);
    ASSERT_GE(zones.items.size(), 2u);
    EXPECT_FALSE(zones.items[0].key);
    ASSERT_TRUE(zones.items[1].key);
    EXPECT_EQ(zones.items[1].key->displayText(), "⌃⌥2");
    // The menu at the pointer shows the same keys.
    EXPECT_FALSE(zoneKeyEquivalent(*model, 0));
    EXPECT_EQ(zoneKeyEquivalent(*model, 1), model->shortcuts().effectiveCombo(A::zone2));
    // Diagnostics name no refused key for the menu at the pointer.
    EXPECT_EQ(lines(item(body, {"Diagnostics"}).items), (Strings{"[Accessibility: working]", "Show Settings Folder"}));
}

TEST_F(MenuContentTests, ShapeTogglesChangeTheStoreOnlyWhenProposedOn) {
    startModel();
    int changes = 0;
    auto token = model->changed.subscribe([&] { ++changes; });
    Menu body = content().body();
    const MenuItem& shape = item(body, {"Shape: List"});
    EXPECT_EQ(lines(shape.items),
              (Strings{"[x] List — Narrow and tall: Reminders, Messages, chat", "[ ] Document — Page width: Pages, Word, PDFs",
                       "[ ] Browser — Medium width: web, mail, Finder",
                       "[ ] Canvas — As wide as possible: Figma, video, 3D, code",
                       "[ ] Utility — Small, floating: Calculator, panels", "---", "[ ] No Shape"}));
    item(body, {"Shape: List", "List — Narrow and tall: Reminders, Messages, chat"}).choose();
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(fs->fileExists(fs->settingsFolder() / "shapes.json"));

    item(body, {"Shape: List", "No Shape"}).choose();
    EXPECT_EQ(changes, 1);
    body = content().body();
    EXPECT_FALSE(item(body, {"Fit to Shape"}).enabled);
    EXPECT_TRUE(item(body, {"Shape: None", "No Shape"}).checked);
    item(body, {"Shape: None", "No Shape"}).choose();  // checked: nothing
    EXPECT_EQ(changes, 1);
    item(body, {"Shape: None", "Canvas — As wide as possible: Figma, video, 3D, code"}).choose();
    EXPECT_EQ(changes, 2);
    body = content().body();
    EXPECT_TRUE(item(body, {"Fit to Shape"}).enabled);
    EXPECT_TRUE(has(body, {"Shape: Canvas"}));
}

TEST_F(MenuContentTests, ABrowserGetsItsBuiltInShapeBack) {
    startModel();
    model->focus().record(*desktop->workspace->application(kSafari));
    loop->advance(1);
    Menu body = content().body();
    ASSERT_TRUE(has(body, {"Shape: Browser"}));
    EXPECT_FALSE(has(body, {"Shape: Browser", "Use Built-in (Browser)"}));
    item(body, {"Shape: Browser", "No Shape"}).choose();
    body = content().body();
    EXPECT_FALSE(item(body, {"Fit to Shape"}).enabled);
    ASSERT_TRUE(has(body, {"Shape: None", "Use Built-in (Browser)"}));
    item(body, {"Shape: None", "Use Built-in (Browser)"}).choose();
    body = content().body();
    EXPECT_TRUE(has(body, {"Shape: Browser"}));
    EXPECT_FALSE(has(body, {"Shape: Browser", "Use Built-in (Browser)"}));
    // Choosing the built-in shape itself leaves no override.
    item(body, {"Shape: Browser", "Canvas — As wide as possible: Figma, video, 3D, code"}).choose();
    item(content().body(), {"Shape: Canvas", "Browser — Medium width: web, mail, Finder"}).choose();
    EXPECT_FALSE(has(content().body(), {"Shape: Browser", "Use Built-in (Browser)"}));
    // An application not in the built-in table never gets the item, not even without a shape.
    ASSERT_EQ(BuiltInShapes::table().count("com.example.Unlisted"), 0u);
    for (const std::string& l : lines(content().shapeMenu(std::nullopt, "com.example.Unlisted")))
        EXPECT_EQ(l.rfind("Use Built-in (", 0), std::string::npos) << l;
}

TEST_F(MenuContentTests, GridChoicesAssignToOneDisplayAndFlashThere) {
    startModel();
    Menu grid = item(content().body(), {"Grid"}).items;
    ASSERT_EQ(grid.size(), 2u);  // a section per display
    EXPECT_EQ(grid[0].title, model->monitorName(laptop()));
    EXPECT_EQ(grid[1].title, model->monitorName(external()));
    std::string laptopGrid = model->grids().grid(laptop()).id;
    std::string externalGrid = model->grids().grid(external()).id;
    // Find a grid of the laptop's menu that is not its current one.
    const MenuItem* other = nullptr;
    const MenuItem* current = nullptr;
    for (const MenuItem& family : grid[0].items) {
        if (family.kind != Kind::submenu) continue;
        EXPECT_NE(family.title, "Custom");
        for (const MenuItem& g : family.items) {
            if (g.checked) current = &g;
            else if (!other) other = &g;
        }
    }
    ASSERT_TRUE(current && other);
    EXPECT_EQ(current->title, model->grids().grid(laptop()).name);
    EXPECT_EQ(grid[0].items[0].title, model->gridFamilyLabel("For This Screen", laptop()));

    current->choose();  // already chosen: no save, no flash
    EXPECT_FALSE(fs->fileExists(fs->settingsFolder() / "grids.json"));
    EXPECT_FALSE(model->overlay().panel(laptop().monitorID));

    int changes = 0;
    auto token = model->changed.subscribe([&] { ++changes; });
    other->choose();
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(fs->fileExists(fs->settingsFolder() / "grids.json"));
    EXPECT_NE(model->grids().grid(laptop()).id, laptopGrid);
    EXPECT_EQ(model->grids().grid(external()).id, externalGrid);
    auto panel = model->overlay().panel(laptop().monitorID);
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(model->overlay().model(laptop().monitorID)->content(),
              ZoneOverlay::Content::of(model->grids().grid(laptop())));
    EXPECT_FALSE(model->overlay().panel(external().monitorID));
    loop->advance(1.19);
    EXPECT_TRUE(panel->isVisible());
    loop->advance(0.02);
    EXPECT_FALSE(panel->isVisible());
    // The check mark follows at the next computation.
    Menu again = item(content().body(), {"Grid"}).items;
    std::string chosenName = model->grids().grid(laptop()).name;
    for (const MenuItem& family : again[0].items)
        for (const MenuItem& g : family.items) EXPECT_EQ(g.checked, g.title == chosenName) << g.title;

    // "Show on Screen" flashes the external grid without changing anything; "Edit Grid…" opens the editor there.
    findMenuItem(again[1].items, {"Show on Screen"})->choose();
    EXPECT_TRUE(model->overlay().panel(external().monitorID)->isVisible());
    EXPECT_EQ(model->grids().grid(external()).id, externalGrid);
    EXPECT_EQ(changes, 1);
    findMenuItem(again[1].items, {"Edit Grid…"})->choose();
    ASSERT_TRUE(model->gridEditor().editor());
    EXPECT_EQ(model->gridEditor().editor()->display().monitorID, external().monitorID);
}

TEST_F(MenuContentTests, SpacesOffOnAndDesktopItems) {
    std::string laptopUUID = *SimDesktopPreset::laptop().uuid;
    desktop->spaces->setDisplays({{laptopUUID, 2, {{1, 0}, {2, 0}, {3, 0}}}});
    startModel();
    EXPECT_EQ(lines(item(content().body(), {"Spaces (experimental)"}).items),
              (Strings{"[Moves windows between desktops by holding them and switching Space, as you would by hand.]",
                       "Turn On (Experimental)"}));
    choose({"Spaces (experimental)", "Turn On (Experimental)"});
    EXPECT_TRUE(model->spacesEnabled.get());
    ASSERT_TRUE(defaults->object("spacesEnabled"));
    EXPECT_EQ(*defaults->object("spacesEnabled"), DefaultsValue(true));
    Menu spaces = item(content().body(), {"Spaces (experimental)"}).items;
    Strings expected;
    for (const std::string& l : model->spaces().desktopLines()) expected.push_back("[" + l + "]");
    ASSERT_FALSE(expected.empty());
    auto key = [&](A a) { return "\t" + model->shortcuts().effectiveCombo(a)->displayText(); };
    for (std::string l : {"---", "Move Window to Next Desktop", "Move Window to Previous Desktop",
                          "> Move Window to Desktop", "---", "Turn Off Spaces Features"})
        expected.push_back(l);
    expected[expected.size() - 5] += key(A::spaceNext);
    expected[expected.size() - 4] += key(A::spacePrevious);
    EXPECT_EQ(lines(spaces), expected);
    EXPECT_EQ(lines(item(spaces, {"Move Window to Desktop"}).items),
              (Strings{"Desktop 1", "(off) Desktop 2", "Desktop 3"}));

    desktop->spaces->setDisplays({{laptopUUID, 1, {{1, 0}}}});
    EXPECT_FALSE(has(item(content().body(), {"Spaces (experimental)"}).items, {"Move Window to Desktop"}));
    choose({"Spaces (experimental)", "Turn Off Spaces Features"});
    EXPECT_FALSE(model->spacesEnabled.get());
}

TEST_F(MenuContentTests, ProjectsWithAndWithoutHotKeys) {
    startModel();
    EXPECT_EQ(lines(item(content().body(), {"Projects"}).items),
              (Strings{"[No projects yet]", "---", "Capture Current Layout as Project…", "Edit Projects…"}));
    Project keyed = Project::make(*uuids, "Writing", {});
    keyed.keyCode = 18;
    keyed.modifiers = kControlOption;
    Project half = Project::make(*uuids, "Half", {});
    half.keyCode = 18;  // no modifiers: no key equivalent
    model->projects().upsert(keyed);
    model->projects().upsert(half);
    Menu projects = item(content().body(), {"Projects"}).items;
    EXPECT_EQ(lines(projects)[0], "Writing\t⌃⌥1");
    EXPECT_EQ(lines(projects)[1], "Half");
    EXPECT_EQ(lines(projects)[2], "---");
    item(projects, {"Writing"}).choose();
    Strings runs = logs.infosStartingWith("project: ");
    ASSERT_FALSE(runs.empty());
    EXPECT_NE(runs[0].find("Writing"), std::string::npos) << runs[0];
    item(projects, {"Edit Projects…"}).choose();
    ASSERT_TRUE(windows->latest(SettingsWindow::kTitle));
    EXPECT_TRUE(windows->latest(SettingsWindow::kTitle)->isVisible());
    EXPECT_EQ(model->settings().view()->pane(), Pane::projects);
    EXPECT_FALSE(model->requestedPane.get());
}

// Items that carry a name the user chose (projects, grids, zones, monitors) are shortened
// where shown, as the main menu's own lines are, however deep the submenu that holds them.
TEST_F(MenuContentTests, NamedItemsInSubmenusElide) {
    startModel();
    const std::string longName = "Quarterly planning for the enterprise resource rollout across every regional office";
    model->projects().upsert(Project::make(*uuids, longName, {}));
    GridSpec custom;
    custom.id = "test-long";
    custom.name = longName + " grid";
    custom.family = "Custom";
    custom.columns = {1, 1};
    custom.rows = {1};
    model->grids().saveCustom(custom);
    model->grids().assign("test-long", laptop().monitorID);
    const Menu body = content().body();
    const std::string monitor = model->monitorName(laptop());
    const Strings zoneHeader{"Zones — " + custom.name};
    struct Case {
        Strings path;
        Kind kind;
    };
    for (const Case& c : std::vector<Case>{{{"Projects", longName}, Kind::button},
                                           {{"Grid", "Custom", custom.name}, Kind::toggle},
                                           {{zoneHeader[0], model->grids().grid(laptop()).zones()[0].name}, Kind::button},
                                           {{"Monitors", "Setup: " + model->setupName(MonitorConfiguration(
                                                                          model->displays.get()).key())},
                                            Kind::text}}) {
        SCOPED_TRACE(c.path.back());
        const MenuItem& named = item(body, c.path);
        EXPECT_EQ(named.kind, c.kind);
        EXPECT_TRUE(named.elides);
    }
    // A section's header naming a monitor stays shortened where the section is drawn flat.
    bool monitorHeader = false;
    for (const MenuItem& line : flattenSections(item(body, {"Grid"}).items)) {
        if (line.kind == Kind::text && line.title == monitor) {
            monitorHeader = true;
            EXPECT_TRUE(line.elides);
        }
    }
    EXPECT_TRUE(monitorHeader);
    // Fixed titles stay whole.
    EXPECT_FALSE(item(body, {"Projects", "Edit Projects…"}).elides);
    EXPECT_FALSE(item(body, {"Grid", "Custom"}).elides);
}

TEST_F(MenuContentTests, RestoreSectionAndSnapshotNow) {
    startModel();
    std::vector<std::string> reasons;
    auto prior = model->restorer().onSnapshot;
    model->restorer().onSnapshot = [&](const WindowSnapshot& s) {
        reasons.push_back(s.reason);
        if (prior) prior(s);
    };
    Menu body = content().body();
    const MenuItem& restore = sectionTitled(body, "Restore");
    EXPECT_EQ(restore.items.size(), 4u);  // no last-restore line yet
    choose({"Take Snapshot Now"});
    loop->runPending();
    EXPECT_EQ(reasons, Strings{"manual"});
    choose({"Restore After Sleep & Replug"});
    EXPECT_FALSE(model->autoRestore.get());
    EXPECT_FALSE(model->restorer().isEnabled);
    EXPECT_FALSE(item(content().body(), {"Restore After Sleep & Replug"}).checked);
    WindowRestorer::Status status = model->restoreStatus.get();
    status.lastRestore = "Restored 3 windows";
    model->restoreStatus = status;
    Menu withLastBody = content().body();
    const MenuItem& withLast = sectionTitled(withLastBody, "Restore");
    EXPECT_EQ(lines(withLast.items)[3], "[Restored 3 windows]");
}

TEST_F(MenuContentTests, MonitorsAndDiagnostics) {
    startModel();
    Menu monitors = item(content().body(), {"Monitors"}).items;
    std::string key = MonitorConfiguration(model->displays.get()).key();
    Strings expected{"[Setup: " + model->setupName(key) + "]", "Save Layout for This Setup", "Monitor Setups…", "---"};
    if (model->lastMonitorChange.get()) expected.push_back("[" + *model->lastMonitorChange.get() + "]");
    for (const Display& d : model->displays.get()) {
        expected.push_back("---");
        expected.push_back("[" + model->monitorName(d) + "]");
        expected.push_back("[" + model->displaySummary(d) + "]");
        expected.push_back("[ID " + d.monitorID.substr(0, 8) + "]");
        expected.push_back("Rename…");
    }
    for (std::string l : {"---", "Refresh", "Copy Monitor Info"}) expected.push_back(l);
    // Separators next to each other show once.
    Strings collapsed;
    for (const std::string& l : expected)
        if (!(l == "---" && !collapsed.empty() && collapsed.back() == "---")) collapsed.push_back(l);
    EXPECT_EQ(lines(monitors), collapsed);
    ASSERT_GT(laptop().monitorID.size(), 8u);

    model->saveLayoutForSetup();
    EXPECT_TRUE(has(item(content().body(), {"Monitors"}).items, {"Apply Saved Layout"}));
    choose({"Monitors", "Monitor Setups…"});
    EXPECT_EQ(model->settings().view()->pane(), Pane::setups);
    model->settings().view()->select(Pane::general);
    windows->latest(SettingsWindow::kTitle)->userClose();
    choose({"Settings…"});  // no pane asked for: the window comes back as it was
    EXPECT_TRUE(windows->latest(SettingsWindow::kTitle)->isVisible());
    EXPECT_EQ(model->settings().view()->pane(), Pane::general);
    choose({"Quit Quorbelle"});
    EXPECT_EQ(quits, 1);

    // A short identifier shows whole.
    std::vector<Display> displays = model->displays.get();
    displays[0].monitorID = "ab12";
    model->displays = displays;
    EXPECT_TRUE(has(item(content().body(), {"Monitors"}).items, {"ID ab12"}));
}

TEST_F(MenuContentTests, FocusModeFollowsTheControllerNotTheProposal) {
    startModel();
    choose({"Focus Mode"});
    EXPECT_TRUE(model->focusModeOn.get());
    EXPECT_TRUE(item(content().body(), {"Focus Mode"}).checked);
    // A stale item (still showing off) turns it off all the same.
    MenuItem stale = MenuItem::toggle("Focus Mode", false, item(content().body(), {"Focus Mode"}).toggled);
    stale.choose();
    EXPECT_FALSE(model->focusModeOn.get());
    EXPECT_FALSE(model->focusMode().isOn());
}

}  // namespace
}  // namespace qb
