// Texts that name the computer and its system: the simulated desktop's own words, and on a
// real X session "this computer", "the system", and Spaces said to be unavailable.
#include "Quorbelle/Onboarding/UseCaseView.h"
#include "Quorbelle/Settings/GeneralPane.h"
#include "Quorbelle/Settings/ShortcutsPane.h"
#include "Quorbelle/Tools/SpacesController.h"
#include "Support/AppModelFixture.h"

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

class SessionWordsTests : public test::DesktopModelFixture, public ::testing::WithParamInterface<Words> {
protected:
    void startOn(bool x11) {
        AppServices s = services();
        s.x11Session = x11;
        model = AppModel::make(s);
        model->start();
        loop->runPending();
    }
};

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
    if (w.x11) {
        model->perform(ShortcutAction::spaceNext, AppModel::Source::hotkey());
        EXPECT_EQ(model->lastResult.get(), "Spaces are not available on X11");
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

TEST(GeneralPaneDragCaption, OnX11ItSaysWhatToDoWhenTheWindowManagerRefusesADragWithTheKeyHeld) {
    struct Case {
        DragKey key;
        std::string held;
    };
    for (const Case& c : {Case{DragKey::shift, "⇧"}, Case{DragKey::command, "⌘"}}) {
        const std::string text = GeneralPane::dragCaptionX11(c.key);
        EXPECT_EQ(text.rfind(GeneralPane::dragCaption(c.key), 0), 0u) << "the simulated desktop's caption first";
        EXPECT_NE(text.find("won’t start a drag while " + c.held + " is held: then press " + c.held +
                            " once the window moves."),
                  std::string::npos)
            << text;
    }
}

} // namespace
} // namespace qb
