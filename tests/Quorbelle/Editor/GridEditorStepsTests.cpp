#include "Support/GridEditorFixture.h"
#include "Support/Grids.h"
#include "WindowCore/BuiltinGrids.h"

#include <gtest/gtest.h>

namespace qb {
namespace {

using test::grid;

class GridEditorSteps : public test::GridEditorFixture {
protected:
    // An editor on Studio 27 whose draft is the grid (as if the grid had been opened).
    GridEditorView& editing(const GridSpec& g) {
        model->grids().saveCustom(g);
        model->grids().assign(g.id, studio.monitorID);
        return open(studio);
    }
};

// ---- Split step -----------------------------------------------------------------------

TEST_F(GridEditorSteps, PercentTextsFollowTheWeights) {
    struct Case {
        std::vector<double> columns;
        std::optional<int64_t> newCount;
        std::string widths;
    };
    const Case cases[] = {
        {{1, 2, 1}, 4, "Widths 19 / 38 / 19 / 25 %"},  // the new column gets the mean, 4/3
        {{1, 2, 1}, 2, "Widths 33 / 67 %"},
        {{1, 1, 1}, std::nullopt, "Widths 33 / 33 / 33 %"},
        {{1}, std::nullopt, "Widths 100 %"},
        {{38, 62}, std::nullopt, "Widths 38 / 62 %"},
    };
    for (const auto& c : cases) {
        auto& editor = editing(grid(c.columns, {1, 2}));
        if (c.newCount) editor.setColumnCount(*c.newCount);
        EXPECT_EQ(editor.widthsText(), c.widths);
        EXPECT_EQ(editor.heightsText(), "Heights 33 / 67 %");
    }
}

TEST_F(GridEditorSteps, FewerColumnsDropAndClampZonesTrimBlocksAndClearTheZone) {
    GridSpec g = test::equalGrid(3, 2);
    g.explicitZones = {{"Left", {0, 0, 1, 2}},
                       {"Middle and Right", {1, 0, 2, 1}},  // shortened to the middle column
                       {"Middle", {1, 0, 1, 1}},            // then the same cells: dropped
                       {"Right", {2, 1, 1, 1}}};            // starts in the third column: dropped
    auto& editor = editing(g);
    editor.nextStep();
    editor.selectZone(3);
    editor.setSelectedBlocks({{1, 1}, {2, 0}, {2, 1}});
    editor.setStep(EditorStep::split);
    editor.setColumnCount(2);
    EXPECT_EQ(editor.draft().explicitZones,
              (std::vector<Zone>{{"Left", {0, 0, 1, 2}}, {"Middle and Right", {1, 0, 1, 1}}}));
    EXPECT_EQ(editor.selectedBlocks(), (std::set<Block>{{1, 1}}));
    EXPECT_FALSE(editor.selectedZone());
    // Raising the count again does not bring the zones back.
    editor.setColumnCount(3);
    EXPECT_EQ(editor.draft().explicitZones.size(), 2u);
    EXPECT_EQ(editor.widthsText(), "Widths 33 / 33 / 33 %");
}

TEST_F(GridEditorSteps, AZoneIndexStillInsideTheListStaysSelected) {
    GridSpec g = test::equalGrid(3, 1);
    g.explicitZones = {{"A", {0, 0, 1, 1}}, {"B", {2, 0, 1, 1}}, {"C", {1, 0, 1, 1}}};
    auto& editor = editing(g);
    editor.selectZone(1);
    editor.setColumnCount(2);  // "B" goes: "A" and "C" are left, and index 1 is "C" now
    EXPECT_EQ(editor.selectedZone(), 1u);
    EXPECT_EQ(editor.zoneName(1), "C");
    editor.setColumnCount(1);  // "C" goes too
    EXPECT_FALSE(editor.selectedZone());
}

TEST_F(GridEditorSteps, MakeEqualChangesOnlyTheWeights) {
    GridSpec g = grid({38, 62}, {1});
    g.explicitZones = {{"Main", {1, 0, 1, 1}}};
    auto& editor = editing(g);
    EXPECT_TRUE(editor.canMakeColumnsEqual());
    EXPECT_FALSE(editor.canMakeRowsEqual());
    editor.makeColumnsEqual();
    EXPECT_EQ(editor.widthsText(), "Widths 50 / 50 %");
    EXPECT_EQ(editor.draft().columns, (std::vector<double>{1, 1}));
    EXPECT_EQ(editor.draft().explicitZones, g.explicitZones);
    // Equal sizes leave nothing to do.
    EXPECT_FALSE(editor.canMakeColumnsEqual());
    editor.setRowCount(2);
    EXPECT_FALSE(editor.canMakeRowsEqual());
}

TEST_F(GridEditorSteps, NewZoneIsOffOnceTheSelectionIsAZone) {
    GridSpec g = test::equalGrid(3, 1);
    g.explicitZones = {{"Left", {0, 0, 1, 1}}};
    auto& editor = editing(g);
    editor.nextStep();
    editor.setSelectedBlocks({{1, 0}, {2, 0}});
    EXPECT_TRUE(editor.canMakeNewZone());
    editor.newZone();
    EXPECT_EQ(editor.draft().explicitZones.size(), 2u);
    EXPECT_FALSE(editor.canMakeNewZone());
    editor.setSelectedBlocks({{0, 0}});
    EXPECT_FALSE(editor.canMakeNewZone());
    editor.setSelectedBlocks({{0, 0}, {1, 0}});
    EXPECT_TRUE(editor.canMakeNewZone());
}

TEST_F(GridEditorSteps, SteppersHoldCountsToTheirRanges) {
    struct Case {
        std::vector<double> columns, rows;
        GridEditorView::Stepper columnsStepper, rowsStepper;
        bool decrementColumns, incrementColumns, decrementRows, incrementRows;
    };
    const Case cases[] = {
        {{1}, {1}, {1, 1, 8}, {1, 1, 6}, false, true, false, true},
        {std::vector<double>(8, 1), std::vector<double>(6, 1), {8, 1, 8}, {6, 1, 6}, true, false, true, false},
        // Hand-edited: no columns or rows at all, and more than the steppers allow.
        {{}, {}, {0, 1, 8}, {0, 1, 6}, false, true, false, true},
        {std::vector<double>(12, 1), std::vector<double>(9, 1), {12, 1, 8}, {9, 1, 6}, true, false, true, false},
    };
    for (const auto& c : cases) {
        auto& editor = editing(grid(c.columns, c.rows));
        auto columns = editor.columnStepper(), rows = editor.rowStepper();
        EXPECT_EQ(columns.value, c.columnsStepper.value);
        EXPECT_EQ(columns.maximum, 8);
        EXPECT_EQ(rows.maximum, 6);
        EXPECT_EQ(columns.canDecrement(), c.decrementColumns);
        EXPECT_EQ(columns.canIncrement(), c.incrementColumns);
        EXPECT_EQ(rows.canDecrement(), c.decrementRows);
        EXPECT_EQ(rows.canIncrement(), c.incrementRows);
    }
    // A stepped count stays in range, and the steppers bring a grid without cells back to one.
    auto& empty = editing(grid({}, {}));
    empty.setColumnCount(empty.columnStepper().stepped(+1));
    empty.setRowCount(empty.rowStepper().stepped(+1));
    EXPECT_EQ(empty.draft().columnCount(), 1);
    EXPECT_EQ(empty.draft().rowCount(), 1);
    auto& wide = editing(grid(std::vector<double>(12, 1), {1}));
    wide.setColumnCount(wide.columnStepper().stepped(-1));
    EXPECT_EQ(wide.draft().columnCount(), 8);
    EXPECT_EQ(wide.columnStepper().stepped(+1), 8);
}

TEST_F(GridEditorSteps, GapAndMarginShowTheirWholePoints) {
    GridSpec g = test::equalGrid(2, 1, 7.5, 60);
    auto& editor = editing(g);
    EXPECT_EQ(editor.gapText(), "7 pt");
    EXPECT_EQ(editor.marginText(), "60 pt");
    editor.setGap(12);
    EXPECT_EQ(editor.gapText(), "12 pt");
    EXPECT_EQ(editor.draft().gap, 12);
    auto& odd = editing(test::equalGrid(2, 1, -0.5, 1e300));
    EXPECT_EQ(odd.gapText(), "0 pt");
    EXPECT_EQ(odd.marginText().size(), 301u + 3u);
}

TEST_F(GridEditorSteps, ProportionsFollowTheEditedDisplaysFrame) {
    auto& editor = open(studio);
    EXPECT_FALSE(editor.isWide());
    EXPECT_EQ(editor.canvasHeight(), 320);
    EXPECT_EQ(editor.thumbnailSize(), (Size{56, 34}));
    EXPECT_DOUBLE_EQ(editor.screenWidth(), 2560);
    Display ultrawide = studio;
    ultrawide.frame = Rect(1512, 0, 5120, 1440);
    ultrawide.monitorID = "wide";
    model->gridEditor().show(ultrawide);
    auto& wide = *model->gridEditor().editor();
    EXPECT_TRUE(wide.isWide());
    EXPECT_EQ(wide.canvasHeight(), 210);
    EXPECT_EQ(wide.thumbnailSize(), (Size{84, 26}));
}

TEST_F(GridEditorSteps, StepTitlesAndExplanations) {
    EXPECT_EQ(editorStepTitle(EditorStep::split), "1  Split the Screen");
    EXPECT_EQ(editorStepTitle(EditorStep::zones), "2  Snap Zones");
    EXPECT_EQ(allEditorSteps(), (std::vector<EditorStep>{EditorStep::split, EditorStep::zones}));
    auto& editor = open(studio);
    EXPECT_EQ(editor.stepIntro().symbol, "square.split.2x2");
    EXPECT_EQ(editor.stepIntro().headline, "Split the screen into **blocks**.");
    editor.nextStep();
    EXPECT_EQ(editor.step(), EditorStep::zones);
    EXPECT_EQ(editor.stepIntro().symbol, "rectangle.stack");
    EXPECT_EQ(editor.stepIntro().headline, "Choose the **zones** windows snap into.");
}

// ---- Zones step -----------------------------------------------------------------------

TEST_F(GridEditorSteps, StatusLineDescribesTheSelection) {
    struct Case {
        std::set<Block> blocks;
        std::string text;
        bool canMakeNewZone;  // not for one block: on this grid every block is a zone already
    };
    const Case cases[] = {
        {{}, "Click a block to start. ⇧-click or ⌘-click to add blocks, or drag across them.", false},
        {{{1, 1}}, "1 block selected. ⇧/⌘-click to add or remove.", false},
        {{{0, 0}, {1, 0}, {0, 1}, {1, 1}}, "4 blocks selected. ⇧/⌘-click to add or remove.", true},
        {{{0, 0}, {1, 0}, {0, 1}}, "3 blocks selected — not a rectangle, so the zone will fill the dashed outline.",
         true},
    };
    auto& editor = editing(test::equalGrid(3, 3));
    editor.nextStep();
    for (const auto& c : cases) {
        editor.setSelectedBlocks(c.blocks);
        EXPECT_EQ(editor.selectionText(), c.text);
        EXPECT_EQ(editor.canMakeNewZone(), c.canMakeNewZone);
    }
    editor.setSelectedBlocks({});
    EXPECT_FALSE(editor.canClearSelection());
    EXPECT_FALSE(editor.updateButton());
}

TEST_F(GridEditorSteps, NewZoneFromSelection) {
    GridSpec g = test::equalGrid(3, 2);
    g.explicitZones = {{"Left", {0, 0, 1, 2}}, {"Top Center", {1, 0, 1, 1}}};
    auto& editor = editing(g);
    editor.nextStep();
    // The range of an existing zone selects it and adds nothing.
    editor.setSelectedBlocks({{0, 0}, {0, 1}});
    editor.newZone();
    EXPECT_EQ(editor.selectedZone(), 0u);
    EXPECT_EQ(editor.draft().explicitZones.size(), 2u);
    // A new range is appended under its position name.
    editor.setSelectedBlocks({{1, 1}, {2, 1}});
    editor.newZone();
    ASSERT_EQ(editor.draft().explicitZones.size(), 3u);
    EXPECT_EQ(editor.draft().explicitZones[2], (Zone{"Bottom Center – Bottom Right", {1, 1, 2, 1}}));
    EXPECT_EQ(editor.selectedZone(), 2u);
    // An L makes a zone of its bounding rectangle; the selection stays as it was.
    const std::set<Block> l{{1, 0}, {2, 0}, {2, 1}};
    editor.setSelectedBlocks(l);
    editor.newZone();
    EXPECT_EQ(editor.draft().explicitZones.back().cells, (CellRange{1, 0, 2, 2}));
    EXPECT_EQ(editor.selectedBlocks(), l);
    // Nothing selected: nothing happens.
    editor.setSelectedBlocks({});
    const GridSpec before = editor.draft();
    editor.newZone();
    EXPECT_EQ(editor.draft(), before);
}

TEST_F(GridEditorSteps, NewZoneOnAPerCellGridTurnsTheToggleOff) {
    model->grids().assign("classic-quarters", studio.monitorID);
    GridSpec quarters = test::equalGrid(2, 2);
    quarters.id = "custom-cells";
    auto& editor = editing(quarters);
    editor.nextStep();
    ASSERT_TRUE(editor.everyBlockIsZone());
    editor.setSelectedBlocks({{0, 1}, {1, 1}});
    editor.newZone();
    EXPECT_FALSE(editor.everyBlockIsZone());
    const auto zones = editor.draft().zones();
    ASSERT_EQ(zones.size(), 5u);
    EXPECT_EQ(zones[0].name, "Top Left");
    EXPECT_EQ(zones[3].name, "Bottom Right");
    EXPECT_EQ(zones[4], (Zone{"Bottom Left – Bottom Right", {0, 1, 2, 1}}));
    EXPECT_EQ(editor.selectedZone(), 4u);
}

TEST_F(GridEditorSteps, UpdateZoneAppearsWhileTheSelectionDiffersAndReshapesTheZone) {
    auto& editor = editing(test::equalGrid(3, 2));
    editor.nextStep();
    editor.selectZone(2);  // "Top Right"
    EXPECT_EQ(editor.selectedBlocks(), (std::set<Block>{{2, 0}}));
    EXPECT_FALSE(editor.updateButton());
    EXPECT_TRUE(editor.canClearSelection());
    editor.setSelectedBlocks({{2, 0}, {2, 1}});  // ⇧-click on the block below
    auto button = editor.updateButton();
    ASSERT_TRUE(button);
    EXPECT_EQ(button->title, "Update Zone 3");
    EXPECT_EQ(button->range, (CellRange{2, 0, 1, 2}));
    editor.updateZone(button->index, button->range);
    EXPECT_EQ(editor.draft().zones()[2], (Zone{"Top Right", {2, 0, 1, 2}}));
    EXPECT_EQ(editor.selectedZone(), 2u);
    EXPECT_FALSE(editor.updateButton());
    // A selected index past the end shows no button.
    editor.setSelectedZone(40);
    EXPECT_FALSE(editor.updateButton());
    editor.clearSelection();
    EXPECT_FALSE(editor.selectedZone());
    EXPECT_TRUE(editor.selectedBlocks().empty());
}

TEST_F(GridEditorSteps, ClearingTheListSelectionKeepsTheBlocks) {
    auto& editor = editing(test::equalGrid(2, 2));
    editor.selectZone(1);
    editor.selectZone(std::nullopt);
    EXPECT_FALSE(editor.selectedZone());
    EXPECT_EQ(editor.selectedBlocks(), (std::set<Block>{{1, 0}}));
}

TEST_F(GridEditorSteps, MovingAZoneTakesTheSelectionAndTheShortcutWithIt) {
    GridSpec g = test::equalGrid(3, 1);
    g.explicitZones = {{"A", {0, 0, 1, 1}}, {"B", {1, 0, 1, 1}}, {"C", {2, 0, 1, 1}}};
    auto& editor = editing(g);
    editor.nextStep();
    editor.selectZone(1);
    EXPECT_TRUE(editor.canMoveZoneUp());
    editor.moveZoneUp();
    EXPECT_EQ(editor.selectedZone(), 0u);
    auto rows = editor.zoneRows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].name, "B");
    EXPECT_EQ(rows[0].number, "1");
    EXPECT_EQ(rows[0].shortcut, "⌃⌥1");
    EXPECT_EQ(rows[1].name, "A");
    EXPECT_EQ(rows[1].shortcut, "⌃⌥2");
    EXPECT_FALSE(editor.canMoveZoneUp());
    editor.moveZoneUp();  // disabled at the top: nothing moves
    EXPECT_EQ(editor.draft().explicitZones[0].name, "B");
    EXPECT_EQ(editor.selectedZone(), 0u);
    editor.moveZoneDown();
    editor.moveZoneDown();
    EXPECT_EQ(editor.selectedZone(), 2u);
    EXPECT_EQ(editor.draft().explicitZones[2].name, "B");
    EXPECT_FALSE(editor.canMoveZoneDown());
    editor.moveZoneDown();
    EXPECT_EQ(editor.selectedZone(), 2u);
    // The blocks stay as they were through the moves.
    EXPECT_EQ(editor.selectedBlocks(), (std::set<Block>{{1, 0}}));
}

TEST_F(GridEditorSteps, ShortcutTextsFollowTheUsersShortcuts) {
    auto& editor = editing(test::equalGrid(5, 2));  // ten zones
    auto rows = editor.zoneRows();
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_EQ(rows[8].shortcut, "⌃⌥9");
    EXPECT_FALSE(rows[9].shortcut);  // zone 10 has no action
    model->shortcuts().set(KeyCombo{0x12, 0x100 | 0x200}, ShortcutAction::zone2);  // ⇧⌘1
    model->shortcuts().set(std::nullopt, ShortcutAction::zone3);                   // cleared
    rows = editor.zoneRows();
    EXPECT_EQ(rows[1].shortcut, "⇧⌘1");
    EXPECT_FALSE(rows[2].shortcut);
    EXPECT_EQ(rows[0].shortcut, "⌃⌥1");
    EXPECT_EQ(rows[0].cells, (CellRange{0, 0, 1, 1}));
    const ZoneThumbnail thumbnail = editor.thumbnail(rows[6]);
    EXPECT_EQ(thumbnail.spec, editor.draft());
    EXPECT_EQ(thumbnail.cells, (CellRange{1, 1, 1, 1}));
    EXPECT_DOUBLE_EQ(thumbnail.aspect, 2560.0 / 1440);
}

TEST_F(GridEditorSteps, TheLastZoneCannotBeDeleted) {
    GridSpec g = test::equalGrid(2, 1);
    g.explicitZones = {{"Only", {0, 0, 2, 1}}};
    auto& editor = editing(g);
    editor.selectZone(0);
    EXPECT_FALSE(editor.canDeleteZone());
    editor.deleteZone();
    EXPECT_EQ(editor.draft().explicitZones.size(), 1u);

    auto& two = editing(test::equalGrid(2, 1));
    two.selectZone(0);
    EXPECT_TRUE(two.canDeleteZone());
    two.deleteZone();
    EXPECT_EQ(two.draft().zones(), (std::vector<Zone>{{"Right", {1, 0, 1, 1}}}));
    EXPECT_FALSE(two.selectedZone());
    EXPECT_TRUE(two.selectedBlocks().empty());
    EXPECT_FALSE(two.canDeleteZone());
}

TEST_F(GridEditorSteps, RenamingAPerCellZoneKeepsTheOthersAndTheToggleOnDiscardsThem) {
    auto& editor = editing(test::equalGrid(2, 2));
    EXPECT_TRUE(editor.everyBlockIsZone());
    editor.renameZone(1, "Mail");
    EXPECT_FALSE(editor.everyBlockIsZone());
    EXPECT_EQ(editor.zoneName(0), "Top Left");
    EXPECT_EQ(editor.zoneName(1), "Mail");
    EXPECT_EQ(editor.zoneName(9), "");
    editor.selectZone(1);
    editor.setEveryBlockIsZone(true);
    EXPECT_TRUE(editor.draft().explicitZones.empty());
    EXPECT_EQ(editor.zoneName(1), "Top Right");
    EXPECT_FALSE(editor.selectedZone());
    EXPECT_TRUE(editor.selectedBlocks().empty());
}

// ---- Keys, undo and redo --------------------------------------------------------------

TEST_F(GridEditorSteps, EnterAndEscapeBelongToTheFocusedControlFirst) {
    struct Case {
        EditorKey key;
        EditorFocus focus;
        EditorKeyOutcome outcome;
        bool stillOpen;
    };
    const Case cases[] = {
        {EditorKey::enter, EditorFocus::textField, EditorKeyOutcome::toControl, true},
        {EditorKey::enter, EditorFocus::button, EditorKeyOutcome::pressControl, true},
        {EditorKey::enter, EditorFocus::none, EditorKeyOutcome::saved, false},
        {EditorKey::escape, EditorFocus::textField, EditorKeyOutcome::toControl, true},
        {EditorKey::escape, EditorFocus::button, EditorKeyOutcome::cancelled, false},
        {EditorKey::escape, EditorFocus::none, EditorKeyOutcome::cancelled, false},
    };
    for (const auto& c : cases) {
        auto& editor = editing(test::equalGrid(2, 1));
        editor.setName("Renamed");
        EXPECT_EQ(editor.keyPressed(c.key, c.focus), c.outcome) << int(c.key) << " " << int(c.focus);
        EXPECT_EQ(model->gridEditor().window()->isVisible(), c.stillOpen) << int(c.key) << " " << int(c.focus);
        // Only a save reaches the store.
        EXPECT_EQ(model->grids().grid(studio).name == "Renamed", c.outcome == EditorKeyOutcome::saved);
    }
}

TEST_F(GridEditorSteps, UndoAndRedoStepThroughEveryEditOfTheSession) {
    auto& editor = editing(test::equalGrid(2, 1));
    const GridSpec start = editor.draft();
    EXPECT_EQ(editor.keyPressed(EditorKey::undo, EditorFocus::none), EditorKeyOutcome::nothing);
    editor.setColumnCount(3);
    const GridSpec three = editor.draft();
    editor.setGap(12);
    const GridSpec gapped = editor.draft();
    // Selecting is no edit: it leaves no step.
    editor.nextStep();
    editor.setSelectedBlocks({{0, 0}});
    editor.newZone();
    const GridSpec withZone = editor.draft();
    editor.revert();
    EXPECT_EQ(editor.draft(), start);

    const std::vector<GridSpec> back = {withZone, gapped, three, start};
    for (const auto& expected : back) {
        EXPECT_EQ(editor.keyPressed(EditorKey::undo, EditorFocus::textField), EditorKeyOutcome::undone);
        EXPECT_EQ(editor.draft(), expected);
    }
    EXPECT_FALSE(editor.canUndo());
    EXPECT_EQ(editor.keyPressed(EditorKey::redo, EditorFocus::none), EditorKeyOutcome::redone);
    EXPECT_EQ(editor.draft(), three);
    editor.redo();
    EXPECT_EQ(editor.draft(), gapped);
    // A new edit drops what could be redone.
    editor.setMargin(5);
    EXPECT_FALSE(editor.canRedo());
    editor.undo();
    EXPECT_EQ(editor.draft(), gapped);
    EXPECT_TRUE(model->gridEditor().window()->isVisible());
}

TEST_F(GridEditorSteps, EditsThatReplaceTheUsersZonesUndoInOneStep) {
    // Ticking "Every block is a zone" drops the named zones; unticking does not bring them back.
    auto& editor = editing(grid({1, 1}, {1, 1}, 0, 0, {{"Left", {0, 0, 1, 2}}, {"Right", {1, 0, 1, 2}}}));
    const GridSpec own = editor.draft();
    editor.nextStep();
    editor.selectZone(1);
    editor.setEveryBlockIsZone(true);
    ASSERT_NE(editor.draft().zones(), own.zones());
    editor.setEveryBlockIsZone(false);
    editor.undo();
    editor.undo();
    EXPECT_EQ(editor.draft(), own);
    EXPECT_EQ(editor.zoneName(0), "Left");

    // A row added to Halves shrinks its zones to the top row; one step brings them back.
    model->grids().assign("halves", studio.monitorID);
    auto& halves = open(studio);
    const GridSpec builtIn = *GridTemplates::grid("halves");
    ASSERT_EQ(halves.draft(), builtIn);
    halves.setRowCount(2);
    // The zones keep their names and cells, which now cover only the top row.
    ASSERT_EQ(halves.draft().rowCount(), 2);
    ASSERT_EQ(halves.draft().zones(), builtIn.zones());
    halves.undo();
    EXPECT_EQ(halves.draft(), builtIn);
    EXPECT_FALSE(halves.canUndo());
}

TEST_F(GridEditorSteps, AFieldEditIsOneStepAndEscapeDropsIt) {
    auto& editor = editing(test::equalGrid(2, 1));
    editor.nextStep();
    // Typed key by key into a zone's name field, then committed.
    editor.beginTextEdit();
    for (const char* typed : {"M", "Ma", "Mai", "Mail"}) editor.renameZone(1, typed);
    EXPECT_EQ(editor.keyPressed(EditorKey::enter, EditorFocus::textField), EditorKeyOutcome::toControl);
    EXPECT_EQ(editor.zoneName(1), "Mail");
    // The next edit cancelled: the name from before its first keystroke comes back.
    editor.beginTextEdit();
    editor.renameZone(1, "X");
    editor.renameZone(1, "XY");
    EXPECT_EQ(editor.keyPressed(EditorKey::escape, EditorFocus::textField), EditorKeyOutcome::toControl);
    EXPECT_EQ(editor.zoneName(1), "Mail");
    EXPECT_FALSE(editor.canRedo());
    // The whole committed name is one step.
    editor.undo();
    EXPECT_EQ(editor.zoneName(1), "Right");
    EXPECT_FALSE(editor.canUndo());
    // Escape with nothing typed changes nothing.
    editor.beginTextEdit();
    editor.cancelTextEdit();
    EXPECT_EQ(editor.zoneName(1), "Right");
    EXPECT_TRUE(editor.canRedo());
}

} // namespace
} // namespace qb
