#pragma once
// The grid editor's state and every rule of its two steps: the draft being edited, the
// step, the zone selected in the list and the blocks selected on the canvas, the grid as
// it was when the editor opened, and the actions of the header, the steps and the bottom
// bar. The draft is shown live on the edited monitor through the zone overlay after every
// change. Nothing reaches the grid store before "Save & Use" or "Delete Grid".
#include "Platform/AppWindows.h"
#include "Platform/Subscription.h"
#include "Platform/Types.h"
#include "Quorbelle/Editor/ZoneThumbnail.h"
#include "Quorbelle/Feedback/ZoneOverlay.h"
#include "Quorbelle/Published.h"
#include "WindowCore/Display.h"
#include "WindowCore/GridSpec.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace qb {

class AppModel;

// The keys the editor window gives meaning to, and what has the keyboard focus when one is
// pressed: the focused control has Enter and Escape first.
enum class EditorKey { enter, escape, undo, redo };
enum class EditorFocus { none, textField, button };
enum class EditorKeyOutcome { toControl, pressControl, saved, cancelled, undone, redone, nothing };

enum class EditorStep { split, zones };
// Both steps in their order, and each one's title in the step picker.
const std::vector<EditorStep>& allEditorSteps();
std::string editorStepTitle(EditorStep step);

class GridEditorView : public AppWindowContent {
public:
    // `close` closes the editor's window (and does nothing once it is gone).
    GridEditorView(AppModel& model, Display display, std::function<void()> close, GridSpec grid);

    AppModel& model() const { return model_; }
    const Display& display() const { return display_; }
    const GridSpec& original() const { return original_; }
    const GridSpec& draft() const { return draft_; }
    EditorStep step() const { return step_; }
    std::optional<size_t> selectedZone() const { return selectedZone_; }
    const std::set<Block>& selectedBlocks() const { return selectedBlocks_; }

    // Each setter previews the draft and tells the observers, when it changes anything.
    void setDraft(GridSpec draft);
    void setStep(EditorStep step);
    void setSelectedZone(std::optional<size_t> zone);
    void setSelectedBlocks(std::set<Block> blocks);
    // Runs after every change of the state (once per action).
    ChangeNotifier changed;

    // The view is shown: its first preview.
    void appeared();
    // The draft on the edited monitor, in the current step's style.
    void previewOverlay();
    ZoneOverlay::Content previewContent() const;

    // ---- Header and explanation ----
    void setName(const std::string& name);
    struct StepIntro {
        std::string symbol;
        std::string headline;     // "**bold**" spans
        std::string explanation;  // "**bold**" spans
    };
    StepIntro stepIntro() const;

    // ---- Bottom bar ----
    bool isBuiltIn() const;
    bool offersDelete() const { return !isBuiltIn(); }
    bool canRevert() const { return draft_ != original_; }
    // Only for a built-in grid: the user's copy is saved, the built-in one stays.
    std::optional<std::string> builtInCaption() const;
    void revert();
    void deleteGrid();
    void save();
    void cancel();

    // ---- Keys, undo and redo ----
    // Enter commits a field's edit or presses a focused button, and saves only otherwise;
    // Escape cancels a field's edit, and closes the editor otherwise. ⌃Z and ⌃⇧Z step
    // through every change of the draft in this session.
    EditorKeyOutcome keyPressed(EditorKey key, EditorFocus focus);
    bool canUndo() const { return !undo_.empty(); }
    bool canRedo() const { return !redo_.empty(); }
    // Each step brings back the draft and the selection as they were before (after) it.
    void undo();
    void redo();
    // A field's editing: every keystroke is stored, yet the whole edit is one undo step,
    // and cancelling it brings back the draft from before its first keystroke.
    void beginTextEdit();
    void endTextEdit();
    void cancelTextEdit();

    // ---- Proportions of the edited display ----
    double aspect() const;
    bool isWide() const { return aspect() > 2.5; }
    // The canvas's height where the window has room for it; a smaller window takes height
    // from the canvas (it keeps its proportions) down to the least below, never from the
    // controls under it.
    double canvasHeight() const { return isWide() ? 210 : 320; }
    static constexpr double kCanvasMinimumHeight = 110;
    double screenWidth() const { return display_.frame.width(); }

    // ---- Split step ----
    struct Stepper {
        int64_t value = 0;
        int64_t minimum = 1;
        int64_t maximum = 1;
        bool canDecrement() const { return value > minimum; }
        bool canIncrement() const { return value < maximum; }
        // The count a step gives, held to the range.
        int64_t stepped(int delta) const;
    };
    Stepper columnStepper() const;
    Stepper rowStepper() const;
    void setColumnCount(int64_t count);
    void setRowCount(int64_t count);
    // After a count change: the blocks outside the grid and a zone index past the end go.
    void trimSelection();
    // Only while there are sizes to make equal and they differ: otherwise it would do nothing.
    bool canMakeColumnsEqual() const;
    bool canMakeRowsEqual() const;
    void makeColumnsEqual();
    void makeRowsEqual();
    std::string widthsText() const;
    std::string heightsText() const;
    static constexpr double kMaxGap = GridSpec::kMaxGap, kMaxMargin = GridSpec::kMaxMargin;
    std::string gapText() const;
    std::string marginText() const;
    void setGap(double gap);
    void setMargin(double margin);
    // "Next: Snap Zones".
    void nextStep() { setStep(EditorStep::zones); }

    // ---- Zones step ----
    std::string selectionText() const;
    // Not while the selection's cells are a zone already: adding it again would do nothing.
    bool canMakeNewZone() const;
    void newZone();
    struct UpdateButton {
        size_t index = 0;
        CellRange range;
        std::string title;  // "Update Zone " + number
    };
    // Shown only while the selected zone's cells differ from the selected blocks' range.
    std::optional<UpdateButton> updateButton() const;
    void updateZone(size_t index, const CellRange& range);
    bool canClearSelection() const { return !selectedBlocks_.empty() || selectedZone_.has_value(); }
    void clearSelection();
    // The list's selection changed.
    void selectZone(std::optional<size_t> index);
    bool everyBlockIsZone() const { return draft_.usesCellZones(); }
    void setEveryBlockIsZone(bool on);
    bool canMoveZoneUp() const;
    bool canMoveZoneDown() const;
    bool canDeleteZone() const;
    void moveZoneUp();
    void moveZoneDown();
    void deleteZone();
    // The name field of a row: the zone's name, empty once the row's zone is gone.
    std::string zoneName(size_t index) const;
    void renameZone(size_t index, const std::string& name);

    // One row of the zone list; its thumbnail lights `cells` on the draft.
    struct ZoneRow {
        size_t index = 0;
        std::string number;
        CellRange cells;
        std::string name;
        std::optional<std::string> shortcut;  // zones 1 to 9 with a hot key
        bool operator==(const ZoneRow&) const = default;
    };
    std::vector<ZoneRow> zoneRows() const;
    ZoneThumbnail thumbnail(const ZoneRow& row) const { return {draft_, row.cells, aspect()}; }
    // The hot key of zone index + 1 as the user has it; none from zone 10 on.
    std::optional<std::string> shortcutText(size_t index) const;
    Size thumbnailSize() const { return isWide() ? Size{84, 26} : Size{56, 34}; }

private:
    struct State {
        GridSpec draft;
        EditorStep step;
        std::optional<size_t> selectedZone;
        std::set<Block> selectedBlocks;
        bool operator==(const State&) const = default;
    };
    // Runs the change, then previews and notifies once when the state differs.
    void change(const std::function<void()>& body);
    // Applies one grid-model operation to a copy of the draft and stores the copy.
    void editDraft(const std::function<void(GridSpec&)>& edit);

    struct Snapshot {
        GridSpec draft;
        std::optional<size_t> selectedZone;
        std::set<Block> selectedBlocks;
    };
    Snapshot snapshot() const { return {draft_, selectedZone_, selectedBlocks_}; }
    void restore(Snapshot snapshot);

    AppModel& model_;
    Display display_;
    std::function<void()> close_;
    GridSpec original_;
    GridSpec draft_;
    EditorStep step_ = EditorStep::split;
    std::optional<size_t> selectedZone_;
    std::set<Block> selectedBlocks_;
    int changeDepth_ = 0;
    std::vector<Snapshot> undo_, redo_;
    bool textEditOpen_ = false;
    // The open field edit has its undo step already: later keystrokes join it.
    bool textEditRecorded_ = false;
};

} // namespace qb
