#include "Support/GridEditorFixture.h"
#include "Support/Grids.h"
#include "WindowCore/BuiltinGrids.h"
#include "WindowCore/JSONFile.h"

#include <gtest/gtest.h>

#include <regex>

namespace qb {
namespace {


class GridEditorSave : public test::GridEditorFixture {
protected:
    // A custom grid of the user's, assigned to Studio 27.
    GridSpec storeCustom() {
        GridSpec mine = test::equalGrid(2, 2, 8, 8);
        mine.id = "custom-1a2b3c4d";
        mine.name = "Mine";
        mine.explicitZones = {{"Top", {0, 0, 2, 1}}, {"Bottom Left", {0, 1, 1, 1}}};
        model->grids().saveCustom(mine);
        model->grids().assign(mine.id, studio.monitorID);
        return mine;
    }
    // The close hides every panel, and then the grid in effect flashes for 1.2 s: shown
    // after the close's order out, so it stays its full time.
    void expectHideThenFlash(const GridSpec& inEffect) {
        EXPECT_EQ(overlayOn(studio), ZoneOverlay::Content::of(inEffect));
        EXPECT_LT(overlayCallIndex(studio, "orderOut"), overlayCallIndex(studio, "orderFront"));
        loop->advance(1.19);
        EXPECT_TRUE(overlayOn(studio));
        loop->advance(0.02);
        EXPECT_FALSE(overlayOn(studio));
    }
};

TEST_F(GridEditorSave, AnUnchangedBuiltInGridIsOnlyAssigned) {
    auto& editor = open(studio);
    int changes = 0;
    auto token = model->changed.subscribe([&] { ++changes; });
    editor.save();
    EXPECT_TRUE(model->grids().data().custom.empty());
    EXPECT_EQ(model->grids().data().assignments.at(studio.monitorID), "halves");
    EXPECT_GE(changes, 1);
    EXPECT_FALSE(newestWindow()->isVisible());
    expectHideThenFlash(*GridTemplates::grid("halves"));
}

TEST_F(GridEditorSave, AChangedBuiltInGridBecomesTheUsersOwnCopy) {
    struct Case {
        const char* name;
        std::optional<std::string> typed;
        std::string stored;
    };
    const Case cases[] = {{"untouchedName", std::nullopt, "Halves (edited)"}, {"typedName", "Wide Desk", "Wide Desk"}};
    for (const auto& c : cases) {
        auto& editor = open(studio);
        ASSERT_EQ(editor.original().id, "halves") << c.name;
        editor.setColumnCount(3);
        if (c.typed) editor.setName(*c.typed);
        // The caption names the built-in grid whatever the draft is called now.
        EXPECT_EQ(editor.builtInCaption(), "Saved as your own copy; the built-in “Halves” stays as it is.");
        const GridSpec draft = editor.draft();
        editor.save();
        const auto& custom = model->grids().data().custom;
        ASSERT_FALSE(custom.empty()) << c.name;
        const GridSpec& saved = custom.back();
        EXPECT_EQ(saved.id, "custom-ab12cd34") << c.name;
        EXPECT_TRUE(std::regex_match(saved.id, std::regex("custom-[0-9a-z]{8}")));
        EXPECT_EQ(saved.name, c.stored) << c.name;
        EXPECT_EQ(saved.family, "Custom");
        EXPECT_EQ(saved.columns, draft.columns);
        EXPECT_EQ(saved.explicitZones, draft.explicitZones);
        EXPECT_EQ(model->grids().data().assignments.at(studio.monitorID), saved.id);
        EXPECT_EQ(model->grids().grid(studio), saved);
        // The built-in grid itself stays as it is.
        EXPECT_EQ(GridTemplates::grid("halves")->columns.size(), 2u);
        expectHideThenFlash(saved);
        // The next edit starts from the user's copy: a custom grid now.
        model->grids().assign("halves", studio.monitorID);
        model->grids().removeCustom(saved.id);
    }
}

TEST_F(GridEditorSave, ACustomGridIsReplacedInPlace) {
    const GridSpec mine = storeCustom();
    auto& editor = open(studio);
    EXPECT_FALSE(editor.isBuiltIn());
    EXPECT_FALSE(editor.builtInCaption());
    editor.setGap(12);
    editor.setName("Mine, wider gaps");
    editor.save();
    const auto& custom = model->grids().data().custom;
    ASSERT_EQ(custom.size(), 1u);
    EXPECT_EQ(custom[0].id, mine.id);
    EXPECT_EQ(custom[0].name, "Mine, wider gaps");
    EXPECT_EQ(custom[0].gap, 12);
    EXPECT_EQ(custom[0].family, mine.family);
    EXPECT_EQ(model->grids().data().assignments.at(studio.monitorID), mine.id);
    expectHideThenFlash(custom[0]);
}

TEST_F(GridEditorSave, TheDraftIsCleanedBeforeItIsStored) {
    const GridSpec mine = storeCustom();
    auto& editor = open(studio);
    GridSpec damaged = editor.draft();
    damaged.explicitZones = {{"Top", {0, 0, 5, 1}},        // span clamped to 2
                             {"Outside", {4, 0, 1, 1}},    // dropped
                             {"Again", {0, 0, 2, 1}},      // the same cells as the first now: dropped
                             {"Bottom Right", {1, 1, 1, 1}}};
    editor.setDraft(damaged);
    editor.save();
    const auto& saved = model->grids().data().custom.at(0);
    EXPECT_EQ(saved.explicitZones,
              (std::vector<Zone>{{"Top", {0, 0, 2, 1}}, {"Bottom Right", {1, 1, 1, 1}}}));
}

TEST_F(GridEditorSave, ExplicitPerCellZonesMakeACopyAndTurningThemBackMatchesTheOriginal) {
    model->grids().assign("classic-top-bottom", studio.monitorID);
    auto& editor = open(studio);
    ASSERT_TRUE(editor.everyBlockIsZone());
    EXPECT_FALSE(editor.canRevert());
    editor.setEveryBlockIsZone(false);
    EXPECT_FALSE(editor.everyBlockIsZone());
    EXPECT_TRUE(editor.canRevert());
    EXPECT_EQ(editor.draft().explicitZones, GridTemplates::grid("classic-top-bottom")->zones());
    editor.setEveryBlockIsZone(true);
    EXPECT_EQ(editor.draft(), editor.original());
    EXPECT_FALSE(editor.canRevert());

    editor.setEveryBlockIsZone(false);
    editor.save();
    ASSERT_EQ(model->grids().data().custom.size(), 1u);
    EXPECT_EQ(model->grids().data().custom[0].name, "Top / Bottom (edited)");
    EXPECT_EQ(model->grids().data().custom[0].zones(), GridTemplates::grid("classic-top-bottom")->zones());
}

TEST_F(GridEditorSave, DeleteIsOfferedOnlyForCustomGridsAndDropsTheirAssignments) {
    for (const char* id : {"halves", "auto-cols-3"}) {
        model->grids().assign(id, studio.monitorID);
        auto& builtIn = open(studio);
        EXPECT_EQ(builtIn.original().id, id);
        EXPECT_FALSE(builtIn.offersDelete()) << id;
        EXPECT_TRUE(builtIn.builtInCaption()) << id;
    }
    const GridSpec mine = storeCustom();
    model->grids().assign(mine.id, laptop.monitorID);
    auto& editor = open(studio);
    EXPECT_TRUE(editor.offersDelete());
    ASSERT_TRUE(overlayOn(studio));
    editor.deleteGrid();
    EXPECT_TRUE(model->grids().data().custom.empty());
    EXPECT_FALSE(model->grids().data().assignments.count(studio.monitorID));
    EXPECT_FALSE(model->grids().data().assignments.count(laptop.monitorID));
    // Studio 27 is back on its default grid; the window closed, and nothing flashed.
    EXPECT_EQ(model->grids().grid(studio).id, "halves");
    EXPECT_FALSE(newestWindow()->isVisible());
    EXPECT_FALSE(overlayOn(studio));
    loop->advance(2);
    EXPECT_FALSE(overlayOn(studio));
}

TEST_F(GridEditorSave, RevertIsEnabledByAnyChangeAndRestoresTheGridAsOpened) {
    auto& editor = open(studio);
    EXPECT_FALSE(editor.canRevert());
    editor.setName("Halves!");
    EXPECT_TRUE(editor.canRevert());
    editor.setName("Halves");  // undone by hand
    EXPECT_FALSE(editor.canRevert());

    editor.setColumnCount(4);
    editor.nextStep();
    editor.setSelectedBlocks({{3, 0}});
    editor.newZone();
    // A store change made meanwhile does not move the target of Revert.
    model->grids().assign("thirds", studio.monitorID);
    editor.revert();
    EXPECT_EQ(editor.draft(), editor.original());
    EXPECT_EQ(editor.draft().id, "halves");
    EXPECT_FALSE(editor.selectedZone());
    EXPECT_TRUE(editor.selectedBlocks().empty());
    EXPECT_EQ(editor.step(), EditorStep::zones);
    EXPECT_FALSE(editor.canRevert());
}

TEST_F(GridEditorSave, AFailedWriteStillClosesTheEditor) {
    auto& editor = open(studio);
    editor.setColumnCount(3);
    fs->failWrite(jsonfile::folder(*fs) / "grids.json");
    editor.save();
    ASSERT_FALSE(logs.errors().empty());
    EXPECT_NE(logs.errors()[0].find("Could not write"), std::string::npos);
    EXPECT_FALSE(newestWindow()->isVisible());
    // The grid is in effect for this session, and it flashed.
    EXPECT_EQ(model->grids().grid(studio).columns.size(), 3u);
    EXPECT_EQ(overlayOn(studio), ZoneOverlay::Content::of(model->grids().grid(studio)));
}

} // namespace
} // namespace qb
