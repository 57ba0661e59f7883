// Texts that name the computer and its system: the simulated desktop's own words, and on a
// real X session "this computer", "the system", and Spaces said to be unavailable.
#include "Quorbelle/Editor/GridEditorView.h"
#include "Quorbelle/Feedback/Toasts.h"
#include "Quorbelle/Menus/MenuContent.h"
#include "Quorbelle/Onboarding/UseCaseView.h"
#include "Quorbelle/Settings/AppRulesPane.h"
#include "Quorbelle/Settings/GeneralPane.h"
#include "Quorbelle/Settings/GridsPane.h"
#include "Quorbelle/Settings/ShapesPane.h"
#include "Quorbelle/Settings/ShortcutsPane.h"
#include "Quorbelle/Tools/ArrangeController.h"
#include "Quorbelle/Tools/RadialRing.h"
#include "Quorbelle/Tools/SpacesController.h"
#include "Support/AppModelFixture.h"
#include "Support/Grids.h"

#include <gtest/gtest.h>

namespace qb {
namespace {

struct Words {
    const char* session;
    bool x11;
    std::string question;
    std::string workCaption;
    std::string conflictStart;
    // What ⌃⌥⇧→ reports with Spaces off.
    std::string spacesOff;
};

// A model started on the simulated desktop, or as on an X session.
template <class Param>
class SessionFixture : public test::DesktopModelFixture, public ::testing::WithParamInterface<Param> {
protected:
    void startOn(bool x11) {
        AppServices s = services();
        s.x11Session = x11;
        model = AppModel::make(s);
        model->start();
        loop->runPending();
    }
};

class SessionWordsTests : public SessionFixture<Words> {};

TEST_P(SessionWordsTests, TextsNameTheComputerAndItsSystemAsTheSessionHasThem) {
    const Words& w = GetParam();
    desktop->hotKeys->takeByAnotherProgram(6, 0x1800);  // ⌃⌥Z held by another program
    startOn(w.x11);

    EXPECT_EQ(UseCaseView(*model, false, nullptr, {}).question(), w.question);
    const GeneralPane::State general = GeneralPane(*model).state();
    EXPECT_EQ(general.workCaption, w.workCaption);
    EXPECT_EQ(general.dragCaption, w.x11 ? GeneralPane::dragCaptionX11(DragKey::shift) : GeneralPane::dragCaption(DragKey::shift));
    auto conflict = ShortcutsPane(*model).conflictRow();
    ASSERT_TRUE(conflict);
    EXPECT_EQ(*conflict, w.conflictStart + "Focus Mode. Pick other keys.");
    for (const std::string& text : {w.question, general.workCaption, general.spacesCaption, general.dragCaption, *conflict})
        if (w.x11) {
            EXPECT_EQ(text.find("Mac"), std::string::npos) << text;
        }

    model->spacesEnabled = false;
    model->perform(ShortcutAction::spaceNext, AppModel::Source::hotkey());
    EXPECT_EQ(model->lastResult.get(), w.spacesOff);
    // Turned on, X11 still has no Spaces to move to.
    model->spacesEnabled = true;
    // A session without Spaces offers no control for them in the menu, on or off.
    EXPECT_EQ(findMenuItem(MenuContent(*model).body(), {"Spaces (experimental)"}) != nullptr, !w.x11);
    if (w.x11) {
        model->perform(ShortcutAction::spaceNext, AppModel::Source::hotkey());
        EXPECT_EQ(model->lastResult.get(), "Spaces are not available on X11");
        EXPECT_EQ(Toasts::symbolFor(*model->lastResult.get()), "exclamationmark.circle") << "a failure, not a success";
        EXPECT_EQ(model->spaces().desktopLines(), std::vector<std::string>{"Spaces are not available on X11"});
        EXPECT_EQ(general.spacesCaption, "Spaces are not available on X11.");
    } else {
        EXPECT_EQ(general.spacesCaption, GeneralPane::kSpacesCaption);
        EXPECT_NE(model->spaces().desktopLines(), std::vector<std::string>{"Spaces are not available on X11"});
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, SessionWordsTests,
    ::testing::Values(
        Words{"simulated", false, "What do you mainly use this Mac for?",
              "Choose what you use this Mac for; Quorbelle suggests grids, app shapes and starter projects to match.",
              "Taken by another app or macOS: ", "Spaces is off — Settings → General → Spaces (experimental)"},
        Words{"x11", true, "What do you mainly use this computer for?",
              "Choose what you use this computer for; Quorbelle suggests grids, app shapes and starter projects to "
              "match.",
              "Taken by another app or the system: ", "Spaces are not available on X11"}),
    [](const ::testing::TestParamInfo<Words>& info) { return std::string(info.param.session); });

// Keys, sizes and applications as the session's keyboard and desktop name them.
struct Naming {
    const char* session;
    bool x11;
    std::string arrangeKey;   // the menu's key for Arrange (⌃⌥G)
    std::string dragToggle;   // the menu's drag-to-snap toggle with the drag key ⌥
    std::string radialLine;   // the menu's ring line with the right ⌘ trigger
    std::string dragCaption;  // the General pane's caption start with ⌥
    std::vector<std::string> dragKeys, triggers;  // the General pane's choices
    std::string gap;          // the grid editor's gap
    std::string summary;      // a monitor's one-line description
};

class SessionNamingTests : public SessionFixture<Naming> {};

TEST_P(SessionNamingTests, KeysSizesAndApplicationsAreNamedAsTheSessionNamesThem) {
    const Naming& n = GetParam();
    startOn(n.x11);
    model->dragKey = DragKey::option;
    model->radialTrigger = RadialTrigger::rightCommand;

    MenuContent content(*model);
    const Menu menu = content.body();
    const MenuItem* arrange = findMenuItem(menu, {"Arrange Windows on This Screen…"});
    ASSERT_TRUE(arrange);
    EXPECT_EQ(arrange->keyText, n.arrangeKey);
    EXPECT_TRUE(findMenuItem(menu, {n.dragToggle})) << n.dragToggle;
    EXPECT_TRUE(findMenuItem(menu, {n.radialLine})) << n.radialLine;
    // The system's own keys for settings and quitting, where it has them.
    for (const char* title : {"Settings…", "Quit Quorbelle"}) {
        const MenuItem* item = findMenuItem(menu, {title});
        ASSERT_TRUE(item) << title;
        EXPECT_EQ(item->key.has_value(), !n.x11) << title;
    }
    EXPECT_EQ(findMenuItem(menu, {"Quit Quorbelle"})->keyText, n.x11 ? "" : "⌘Q");
    // A permission to grant exists only where the system has one.
    EXPECT_EQ(findMenuItem(content.diagnosticsMenu(), {"Accessibility: working"}) != nullptr, !n.x11);
    const GeneralPane::State general = GeneralPane(*model).state();
    EXPECT_EQ(general.showsPermission, !n.x11);
    EXPECT_EQ(general.dragCaption.rfind(n.dragCaption, 0), 0u) << general.dragCaption;
    std::vector<std::string> dragKeys, triggers;
    for (const auto& o : GeneralPane::dragKeyOptions(model->words())) dragKeys.push_back(o.label);
    for (const auto& o : GeneralPane::radialTriggerOptions(model->words())) triggers.push_back(o.label);
    EXPECT_EQ(dragKeys, n.dragKeys);
    EXPECT_EQ(triggers, n.triggers);

    // Shapes name applications the user can have.
    std::vector<std::string> shapeTexts;
    for (const MenuItem& item : content.shapeMenu(AppShape::list, "com.example.app")) shapeTexts.push_back(item.title);
    for (const auto& row : ShapesPane(*model).widthRows()) shapeTexts.push_back(row.caption);
    for (const std::string& text : shapeTexts)
        for (const char* app : {"Finder", "Pages", "Word", "Reminders", "Messages"})
            if (n.x11) EXPECT_EQ(text.find(app), std::string::npos) << text;
    EXPECT_NE(shapeTexts.front().find(n.x11 ? "chat" : "Reminders"), std::string::npos) << shapeTexts.front();

    // Sizes in the session's unit.
    GridSpec grid = test::equalGrid(2, 1, 12, 8);
    GridEditorView editor(*model, model->displays.get().front(), [] {}, grid);
    EXPECT_EQ(editor.gapText(), n.gap);
    Display display = model->displays.get().front();
    display.frame = Rect(0, 0, 1920, 1080);
    display.fingerprint.pixelWidth = 1920;
    display.fingerprint.pixelHeight = 1080;
    display.fingerprint.widthMM = 0;
    EXPECT_EQ(model->displaySummary(display).rfind(n.summary, 0), 0u) << model->displaySummary(display);
    EXPECT_EQ(model->pointsText(100).find(n.x11 ? " pt " : " px "), std::string::npos) << model->pointsText(100);

    // The panes' fixed texts that name keys.
    const ShapesPane shapes(*model);
    for (const std::string& text : {GridsPane(*model).footnote(), AppRulesPane(*model).footer(),
                                    ShortcutsPane(*model).footer(), shapes.placeFootnote(), shapes.noCorrections(),
                                    shapes.sizesText()}) {
        EXPECT_EQ(text.find("⌃⌥") == std::string::npos, n.x11) << text;
        EXPECT_EQ(text.find("Ctrl+Alt+") != std::string::npos, n.x11) << text;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, SessionNamingTests,
    ::testing::Values(
        Naming{"simulated", false, "⌃⌥G", "Drag to Snap (hold ⌥ while dragging)", "Radial menu: hold right ⌘",
               "Drag a window by its title bar, hold ⌥, drop it on a zone. Add ⌘ to stretch",
               {"⇧ Shift", "⌥ Option", "⌃ Control", "⌘ Command"},
               {"Off", "Right ⌥ Option", "Right ⌘ Command", "Right ⌃ Control", "fn / ⊕"}, "12 pt",
               "1920×1080 pt · 1920×1080 px"},
        Naming{"x11", true, "Ctrl+Alt+G", "Drag to Snap (hold Alt while dragging)", "Radial menu: hold right Super",
               "Drag a window by its title bar, hold Alt, drop it on a zone. Add Super to stretch",
               {"Shift", "Alt", "Ctrl", "Super"}, {"Off", "Right Alt", "Right Super", "Right Ctrl"}, "12 px",
               "1920×1080 px"}),
    [](const ::testing::TestParamInfo<Naming>& info) { return std::string(info.param.session); });

// The ring's footer names its keys as the session's keyboard labels them.
class SessionRingTests : public SessionFixture<bool> {};

TEST_P(SessionRingTests, TheRingsFooterNamesItsKeysAsTheSessionDoes) {
    const bool x11 = GetParam();
    startOn(x11);
    ASSERT_GE(model->displays.get().size(), 2u);
    desktop->pointer->setLocation({700, 500});
    desktop->changeFlags(61, kEventFlagOption);  // right ⌥ held until the ring opens
    loop->runPending();
    loop->advance(0.25);
    ASSERT_TRUE(model->radial().isOpen());
    const std::vector<std::string> caption = RadialRing::caption(*model->radial().state());
    ASSERT_GE(caption.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(caption.end() - 2, caption.end()),
              x11 ? (std::vector<std::string>{"Tab other monitor", "Esc cancel"})
                  : (std::vector<std::string>{"⇥ other monitor", "⎋ cancel"}));
    desktop->changeFlags(61, 0);
    loop->runPending();
}

INSTANTIATE_TEST_SUITE_P(Sessions, SessionRingTests, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "x11" : "simulated"; });

// The arrange panel's key hint and the log lines the user reads in their session's words.
struct Lines {
    const char* session;
    bool x11;
    std::string arrangeHint;
    std::string radialDown;  // the ring's trigger (right ⌘) pressed
    std::string asleep, woke;
    std::string listGridsUnit;
};

class SessionLinesTests : public SessionFixture<Lines> {};

TEST_P(SessionLinesTests, ThePanelHintAndTheLogNameKeysSizesAndSleepAsTheSessionDoes) {
    const Lines& l = GetParam();
    defaults->setArgument("listgrids", "YES");  // lists the grids at start
    startOn(l.x11);
    EXPECT_EQ(model->arranger().state->hint, l.arrangeHint);

    model->radialTrigger = RadialTrigger::rightCommand;
    loop->runPending();
    desktop->changeFlags(54, kEventFlagCommand);  // right ⌘ down and up
    loop->runPending();
    desktop->changeFlags(54, 0);
    loop->runPending();
    desktop->workspace->post(WorkspaceEvent::willSleep);
    desktop->workspace->post(WorkspaceEvent::didWake);
    loop->advance(10);  // the restore passes after waking

    EXPECT_TRUE(logs.contains(l.radialDown)) << ::testing::PrintToString(logs.infos());
    EXPECT_TRUE(logs.contains("restore: frozen (" + l.asleep + ")")) << ::testing::PrintToString(logs.infos());
    const auto listed = logs.infosStartingWith("listgrids: ");
    ASSERT_FALSE(listed.empty());
    EXPECT_NE(listed.front().find(l.listGridsUnit), std::string::npos) << listed.front();
    bool wokeSaid = false;
    for (const std::string& line : logs.infos()) {
        wokeSaid = wokeSaid || line.find(l.woke) != std::string::npos;
        // On an X session no process has the identifier the permission probe looks for, so
        // its line never appears there.
        if (!l.x11 || line.rfind("permission probe", 0) == 0) continue;
        for (const char* mac : {"Mac", "macOS", "Finder", " pt", "Option", "Command", "Accessibility", "⌘", "⌥", "⌃", "⇧"})
            EXPECT_EQ(line.find(mac), std::string::npos) << line;
    }
    EXPECT_TRUE(wokeSaid) << l.woke;
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, SessionLinesTests,
    ::testing::Values(Lines{"simulated", false, "1–3 or ← → · ↩ apply · ⎋ cancel", "radial: right ⌘ down", "Mac sleeping",
                            "Mac woke", "pt, "},
                      Lines{"x11", true, "1–3 or ← → · Enter apply · Esc cancel", "radial: right Super down",
                            "system suspending", "system resumed", "px, "}),
    [](const ::testing::TestParamInfo<Lines>& info) { return std::string(info.param.session); });

// Keys written into fixed texts read as the keyboard labels them on an X session.
TEST(PlatformWordsKeys, FixedTextsNameTheKeysAsTheSessionDoes) {
    struct Case {
        std::string text, x11;
    };
    const Case cases[] = {
        {"Focus Mode (⌃⌥Z)", "Focus Mode (Ctrl+Alt+Z)"},
        {"⌃⌥⇧→ / ⌃⌥⇧← move the focused window.", "Ctrl+Alt+Shift+→ / Ctrl+Alt+Shift+← move the focused window."},
        {"**⇧-click** or **⌘-click** to add", "**Shift-click** or **Super-click** to add"},
        {" selected. ⇧/⌘-click to add or remove.", " selected. Shift/Super-click to add or remove."},
        {"zone 1 = ⌃⌥1, and ⌃⌥Tab goes 1 → 2", "zone 1 = Ctrl+Alt+1, and Ctrl+Alt+Tab goes 1 → 2"},
        {"⇥ switches monitor, ⎋ cancels.", "Tab switches monitor, Esc cancels."},
        {"Arrange first (⌃⌥G), then ⌃⌥S shuffles", "Arrange first (Ctrl+Alt+G), then Ctrl+Alt+S shuffles"},
        {"Nothing to change", "Nothing to change"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PlatformWords(true).keysIn(c.text), c.x11);
        EXPECT_EQ(PlatformWords(false).keysIn(c.text), c.text);
    }
}

TEST(GeneralPaneDragCaption, OnX11ItSaysWhatToDoWhenTheWindowManagerRefusesADragWithTheKeyHeld) {
    struct Case {
        DragKey key;
        std::string held;
    };
    for (const Case& c : {Case{DragKey::shift, "Shift"}, Case{DragKey::command, "Super"}}) {
        const std::string text = GeneralPane::dragCaptionX11(c.key);
        EXPECT_EQ(text.rfind("Drag a window by its title bar, hold " + c.held + ", drop it on a zone.", 0), 0u) << text;
        EXPECT_NE(text.find("won’t start a drag while " + c.held + " is held: then press " + c.held +
                            " once the window moves."),
                  std::string::npos)
            << text;
    }
}

} // namespace
} // namespace qb
