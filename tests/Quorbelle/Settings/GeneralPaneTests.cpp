#include "Quorbelle/Onboarding/UseCaseView.h"
#include "Quorbelle/Settings/GeneralPane.h"
#include "Support/AppModelFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qb {
namespace {

class GeneralPaneTest : public test::DesktopModelFixture {
protected:
    void SetUp() override { startModel(); }
    std::optional<DefaultsValue> stored(const std::string& key) {
        auto all = defaults->stored();
        auto it = all.find(key);
        return it == all.end() ? std::nullopt : std::optional<DefaultsValue>(it->second);
    }
};

TEST(GeneralPaneTexts, TheDimPercentageIsTheWholePercentTruncated) {
    const struct {
        double fraction;
        const char* text;
    } cases[] = {{0.55, "55 %"}, {0.2, "20 %"}, {0.85, "85 %"}, {0.29, "28 %"}, {0.999, "99 %"}};
    for (const auto& c : cases) EXPECT_EQ(GeneralPane::focusDimText(c.fraction), c.text) << c.fraction;
}

TEST(GeneralPaneTexts, TheDragCaptionNamesTheHeldKeyAndTheSpanKey) {
    const struct {
        DragKey key;
        const char* caption;
    } cases[] = {
        {DragKey::shift, "Drag a window by its title bar, hold ⇧, drop it on a zone. Add ⌘ to stretch across several "
                         "zones. Let go of ⇧ before dropping to cancel."},
        {DragKey::option, "Drag a window by its title bar, hold ⌥, drop it on a zone. Add ⌘ to stretch across several "
                          "zones. Let go of ⌥ before dropping to cancel."},
        {DragKey::control, "Drag a window by its title bar, hold ⌃, drop it on a zone. Add ⌘ to stretch across "
                           "several zones. Let go of ⌃ before dropping to cancel."},
        {DragKey::command, "Drag a window by its title bar, hold ⌘, drop it on a zone. Add ⇧ to stretch across "
                           "several zones. Let go of ⌘ before dropping to cancel."},
    };
    for (const auto& c : cases) EXPECT_EQ(GeneralPane::dragCaption(c.key), c.caption) << dragkey::rawValue(c.key);
}

TEST(GeneralPaneTexts, PickerLabelsInOrder) {
    using DragOption = GeneralPane::Option<DragKey>;
    EXPECT_EQ(GeneralPane::dragKeyOptions(),
              (std::vector<DragOption>{{"⇧ Shift", DragKey::shift},
                                       {"⌥ Option", DragKey::option},
                                       {"⌃ Control", DragKey::control},
                                       {"⌘ Command", DragKey::command}}));
    using RadialOption = GeneralPane::Option<RadialTrigger>;
    EXPECT_EQ(GeneralPane::radialTriggerOptions(),
              (std::vector<RadialOption>{{"Off", RadialTrigger::off},
                                         {"Right ⌥ Option", RadialTrigger::rightOption},
                                         {"Right ⌘ Command", RadialTrigger::rightCommand},
                                         {"Right ⌃ Control", RadialTrigger::rightControl},
                                         {"fn / ⊕", RadialTrigger::fn}}));
}

TEST_F(GeneralPaneTest, TheDimSliderStaysWithinItsBounds) {
    GeneralPane pane(*model);
    EXPECT_EQ(pane.state().focusDimSlider, 550);
    EXPECT_EQ(pane.state().focusDimText, "55 %");
    pane.setFocusDimSlider(290);
    EXPECT_DOUBLE_EQ(model->focusDim, 0.29);
    EXPECT_EQ(pane.state().focusDimText, "28 %");
    pane.setFocusDim(0.05);
    EXPECT_DOUBLE_EQ(model->focusDim, 0.2);
    EXPECT_EQ(pane.state().focusDimSlider, 200);
    pane.setFocusDimSlider(1000);
    EXPECT_DOUBLE_EQ(model->focusDim, 0.85);
    EXPECT_EQ(pane.state().focusDimText, "85 %");
    EXPECT_EQ(stored("focusDim"), DefaultsValue(0.85));
}

TEST_F(GeneralPaneTest, TheMotionCaptionFollowsReduceMotionAndTheTogglesStillWork) {
    GeneralPane pane(*model);
    EXPECT_EQ(pane.state().motionCaption,
              "A short snap (about 0.2 s) when arranging, swapping, snapping and shuffling. Restore after sleep is "
              "never animated.");
    // Read anew each time the section is built.
    uiPreferences->reduceMotionOn = true;
    EXPECT_EQ(pane.state().motionCaption, "Off while Reduce Motion is on in System Settings → Accessibility.");
    pane.setAnimateMoves(false);
    EXPECT_FALSE(model->animateMoves);
    EXPECT_FALSE(pane.state().animateMoves);
    EXPECT_EQ(stored("animateMoves"), DefaultsValue(false));
    pane.setShowToasts(false);
    EXPECT_FALSE(model->showToasts);
}

TEST_F(GeneralPaneTest, DragToSnapOffGreysTheKeyPickerAndKeepsItsKey) {
    GeneralPane pane(*model);
    pane.setDragKey(DragKey::command);
    EXPECT_EQ(stored("dragKey"), DefaultsValue("command"));
    const std::string caption = pane.state().dragCaption;
    pane.setDragSnapEnabled(false);
    const auto s = pane.state();
    EXPECT_FALSE(s.dragSnapEnabled);
    EXPECT_FALSE(s.dragKeyEnabled);
    EXPECT_EQ(s.dragKey, DragKey::command);
    EXPECT_EQ(s.dragCaption, caption);
    EXPECT_EQ(model->dragKey.get(), DragKey::command);
    pane.setDragSnapEnabled(true);
    EXPECT_TRUE(pane.state().dragKeyEnabled);
}

TEST_F(GeneralPaneTest, OffForTheRadialMenuIsStoredAsOff) {
    GeneralPane pane(*model);
    EXPECT_EQ(pane.state().radialTrigger, RadialTrigger::rightOption);
    pane.setRadialTrigger(RadialTrigger::off);
    EXPECT_EQ(model->radialTrigger.get(), RadialTrigger::off);
    EXPECT_EQ(stored("radialTrigger"), DefaultsValue("off"));
}

TEST_F(GeneralPaneTest, RestoreOffSwitchesTheRestorerOffAtOnce) {
    GeneralPane pane(*model);
    ASSERT_TRUE(model->restorer().isEnabled);
    EXPECT_TRUE(pane.state().autoRestore);
    EXPECT_EQ(pane.state().restoreStatus.rfind("Snapshot ", 0), 0u) << pane.state().restoreStatus;
    pane.setAutoRestore(false);
    EXPECT_FALSE(model->restorer().isEnabled);
    EXPECT_EQ(stored("autoRestore"), DefaultsValue(false));
    pane.setAutoRestore(true);
    EXPECT_TRUE(model->restorer().isEnabled);
}

TEST_F(GeneralPaneTest, SettingsWithoutSideEffectsAreStored) {
    GeneralPane pane(*model);
    pane.setSpacesEnabled(true);
    pane.setFocusCentre(true);
    const auto s = pane.state();
    EXPECT_TRUE(s.spacesEnabled);
    EXPECT_TRUE(s.focusCentre);
    EXPECT_EQ(stored("spacesEnabled"), DefaultsValue(true));
    EXPECT_EQ(stored("focusCentre"), DefaultsValue(true));
}

TEST_F(GeneralPaneTest, SetUpForMyWorkOpensTheUseCaseSetUpAsAVisit) {
    GeneralPane pane(*model);
    ASSERT_FALSE(model->useCaseSetup().view());
    pane.setUpForMyWork();
    ASSERT_TRUE(model->useCaseSetup().view());
    EXPECT_FALSE(model->useCaseSetup().view()->firstRun());
    ASSERT_TRUE(model->useCaseSetup().window());
    EXPECT_TRUE(model->useCaseSetup().window()->isVisible());
}

// Started without access: the row follows the access poll by itself.
class GeneralPaneWithoutAccessTest : public test::DesktopModelFixture {
protected:
    void SetUp() override {
        ax().setTrusted(false);
        startModel();
    }
};

TEST_F(GeneralPaneWithoutAccessTest, ThePermissionRowFollowsTheAccessPoll) {
    GeneralPane pane(*model);
    EXPECT_EQ(pane.state().accessValue, "Not granted");
    EXPECT_TRUE(pane.state().showsGrantAccess);
    const int before = permissionShows();
    pane.grantAccess();
    EXPECT_EQ(permissionShows(), before + 1);
    ax().setTrusted(true);
    loop->advance(AppModel::kTrustPollMissing);
    EXPECT_EQ(pane.state().accessValue, "Working");
    EXPECT_FALSE(pane.state().showsGrantAccess);
}

} // namespace
} // namespace qb
