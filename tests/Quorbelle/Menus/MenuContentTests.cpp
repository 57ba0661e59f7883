// The menu-bar menu computed from a started model on the simulated desktop: its items, their
// conditions and key equivalents, and what choosing them does.
#include "Quorbelle/Menus/MenuContent.h"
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
    const MenuItem& item(const Menu& menu, const Strings& path) {
        const MenuItem* found = findMenuItem(menu, path);
        if (!found) {
            static MenuItem missing;
            ADD_FAILURE() << "no item " << path.back();
            return missing;
        }
        return *found;
    }
    bool has(const Menu& menu, const Strings& path) { return findMenuItem(menu, path) != nullptr; }
    void choose(const Strings& path) { item(content().body(), path).choose(); }
    const Display& laptop() { return model->displays->at(0); }
    const Display& external() { return model->displays->at(1); }
    std::string key(A action) { return "\t" + model->shortcuts().effectiveCombo(action)->displayText(); }
    static const MenuItem& sectionTitled(const Menu& menu, const std::string& header) {
        for (const MenuItem& i : menu)
            if (i.kind == Kind::section && i.title == header) return i;
        static MenuItem missing;
        ADD_FAILURE() << "no section " << header;
        return missing;
    }

    std::unique_ptr<MenuContent> menu_;
    int quits = 0;
};

TEST_F(MenuContentTests, TheTopLevelItemsInOrderWithDefaultShortcuts) {
    startModel();
    Strings got = lines(content().body());
    std::string laptopName = model->monitorName(laptop());
    Strings expected{
        "Arrange Windows on This Screen…" + key(A::arrange), "Shuffle Arranged Windows" + key(A::shuffle),
        "[ ] Focus Mode" + key(A::focusMode),
        "> Spaces (experimental)", "> Projects", "---", "[Arrange Notes · " + laptopName + "]", "---",
        "[Zones — " + model->grids().grid(laptop()).name + "]"};
    ASSERT_GE(got.size(), expected.size());
    EXPECT_EQ(Strings(got.begin(), got.begin() + expected.size()), expected);
    // From the motion section on.
    auto motion = std::find(got.begin(), got.end(), "Next Zone (1 → 2 → 3)\t" + model->shortcuts().effectiveCombo(A::cycleNext)->displayText());
    ASSERT_NE(motion, got.end());
    Strings rest(motion, got.end());
    Strings expectedRest{"Next Zone (1 → 2 → 3)" + key(A::cycleNext), "Previous Zone" + key(A::cyclePrevious),
                         "Move Left" + key(A::previousZone), "Move Right" + key(A::nextZone), "Move Up" + key(A::zoneUp),
                         "Move Down" + key(A::zoneDown), "Next Display" + key(A::nextDisplay),
                         "Previous Display" + key(A::previousDisplay), "---", "Grow Width" + key(A::growWidth),
                         "Shrink Width" + key(A::shrinkWidth), "Grow Height" + key(A::growHeight),
                         "Shrink Height" + key(A::shrinkHeight), "---", "Maximize" + key(A::maximize),
                         "Center" + key(A::center), "---", "> Shape: List", "Fit to Shape" + key(A::fitShape), "---",
                         "[App Rules]", "Always Open Notes Here", "Apply App Rules" + key(A::applyRules), "---",
                         "> Grid", "[x] Drag to Snap (hold ⇧ while dragging)", "[Radial menu: hold right ⌥]", "---",
                         "[Restore]", "Restore Window Positions" + key(A::restoreWindows),
                         "[x] Restore After Sleep & Replug", "[" + model->restoreStatusText() + "]", "Take Snapshot Now",
                         "---", "> Monitors", "> Diagnostics", "---", "Settings…\t⌘,", "Quit Quorbelle\t⌘Q"};
    EXPECT_EQ(rest, expectedRest);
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

TEST_F(MenuContentTests, WithoutTargetOrDisplayTheHeaderSaysWindowAndZonesGo) {
    desktop->accessibility->setTrusted(false);  // nothing enters the focus history
    model = makeModel();
    model->start();
    Menu body = content().body();
    std::string header = "Arrange window · " + model->monitorName(model->displays->at(0));
    EXPECT_TRUE(has(body, {header}));
    EXPECT_FALSE(has(body, {"Fit to Shape"}));
    EXPECT_FALSE(has(body, {"Always Open Notes Here"}));
    EXPECT_EQ(lines({sectionTitled(body, "App Rules")}), (Strings{"[App Rules]", "Apply App Rules" + key(A::applyRules)}));
    model->displays = std::vector<Display>{};
    body = content().body();
    EXPECT_TRUE(has(body, {"Arrange window"}));
    for (const MenuItem& i : body) EXPECT_NE(i.title.rfind("Zones — ", 0), 0u) << i.title;
    EXPECT_TRUE(item(body, {"Grid"}).items.empty());
}

}  // namespace
}  // namespace qb
