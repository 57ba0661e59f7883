#include "Quorbelle/Editor/GridEditorView.h"

#include "Quorbelle/AppModel.h"
#include "WindowCore/ShownName.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace qb {

namespace {

std::string joinPercents(const std::vector<int64_t>& percents) {
    std::string out;
    for (size_t i = 0; i < percents.size(); ++i) out += (i ? " / " : "") + std::to_string(percents[i]);
    return out;
}

// The whole part toward zero, in decimal ("7" for 7.5), without a sign for −0.
std::string wholePart(double value) {
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.0f", std::trunc(value) + 0.0);
    return buffer;
}

} // namespace

const std::vector<EditorStep>& allEditorSteps() {
    static const std::vector<EditorStep> steps = {EditorStep::split, EditorStep::zones};
    return steps;
}

std::string editorStepTitle(EditorStep step) {
    return step == EditorStep::split ? "1  Split the Screen" : "2  Snap Zones";
}

GridEditorView::GridEditorView(AppModel& model, Display display, std::function<void()> close, GridSpec grid)
    : model_(model), display_(std::move(display)), close_(std::move(close)), original_(grid), draft_(std::move(grid)) {}

// ---- State ----------------------------------------------------------------------------

void GridEditorView::change(const std::function<void()>& body) {
    const State before{draft_, step_, selectedZone_, selectedBlocks_};
    ++changeDepth_;
    body();
    --changeDepth_;
    if (changeDepth_ > 0 || State{draft_, step_, selectedZone_, selectedBlocks_} == before) return;
    // Every change of the draft is one step back, whatever it replaced; the selection
    // alone is no edit.
    if (draft_ != before.draft && !(textEditOpen_ && textEditRecorded_)) {
        undo_.push_back({before.draft, before.selectedZone, before.selectedBlocks});
        redo_.clear();
        textEditRecorded_ = textEditOpen_;
    }
    previewOverlay();
    changed.notify();
}

void GridEditorView::editDraft(const std::function<void(GridSpec&)>& edit) {
    GridSpec copy = draft_;
    edit(copy);
    draft_ = std::move(copy);
}

void GridEditorView::setDraft(GridSpec draft) {
    change([&] { draft_ = std::move(draft); });
}
void GridEditorView::setStep(EditorStep step) {
    change([&] { step_ = step; });
}
void GridEditorView::setSelectedZone(std::optional<size_t> zone) {
    change([&] { selectedZone_ = zone; });
}
void GridEditorView::setSelectedBlocks(std::set<Block> blocks) {
    change([&] { selectedBlocks_ = std::move(blocks); });
}

void GridEditorView::appeared() { previewOverlay(); }

ZoneOverlay::Content GridEditorView::previewContent() const {
    ZoneOverlay::Content content;
    content.spec = draft_;
    if (step_ == EditorStep::split) {
        content.style = ZoneOverlay::Style::blocks;
    } else {
        content.style = ZoneOverlay::Style::editingZones;
        if (selectedZone_) content.highlighted = int64_t(*selectedZone_);
        content.blocks = selectedBlocks_;
    }
    return content;
}

void GridEditorView::previewOverlay() { model_.overlay().show(previewContent(), display_); }

// ---- Header and explanation -----------------------------------------------------------

void GridEditorView::setName(const std::string& name) {
    change([&] { draft_.name = name; });
}

GridEditorView::StepIntro GridEditorView::stepIntro() const {
    if (step_ == EditorStep::split)
        return {"square.split.2x2", "Split the screen into **blocks**.",
                "Set how many columns and rows, then drag the ↔ handles to make columns wider or narrower (for "
                "example 25 / 50 / 25). Blocks are only the building pieces — windows don’t go into them yet."};
    return {"rectangle.stack", "Choose the **zones** windows snap into.",
            model_.words().keysIn(
                "A zone is one block, or several blocks joined. Click a block to select it, **⇧-click** or **⌘-click** "
                "to add more, then **New Zone**. Each zone’s number is its shortcut: zone 1 = ⌃⌥1, and ⌃⌥Tab goes 1 → "
                "2 → 3.")};
}

// ---- Bottom bar -----------------------------------------------------------------------

bool GridEditorView::isBuiltIn() const { return original_.isBuiltIn(); }

std::optional<std::string> GridEditorView::builtInCaption() const {
    if (!isBuiltIn()) return std::nullopt;
    return "Saved as your own copy; the built-in “" + isolatedName(original_.name) + "” stays as it is.";
}

void GridEditorView::revert() {
    change([&] {
        draft_ = original_;
        selectedZone_.reset();
        selectedBlocks_.clear();
    });
}

void GridEditorView::deleteGrid() {
    model_.grids().removeCustom(original_.id);
    model_.changed.notify();
    close_();
}

void GridEditorView::save() {
    GridSpec cleaned = draft_;
    cleaned.sanitizeZones();
    auto& grids = model_.grids();
    const std::string& monitorID = display_.monitorID;
    if (isBuiltIn() && cleaned == original_) {
        grids.assign(original_.id, monitorID);
    } else if (isBuiltIn()) {
        std::optional<std::string> name;
        if (cleaned.name != original_.name) name = cleaned.name;
        GridSpec copy = cleaned.editableCopy(*model_.services().uuids, name);
        grids.saveCustom(copy);
        grids.assign(copy.id, monitorID);
    } else {
        grids.saveCustom(cleaned);
        grids.assign(cleaned.id, monitorID);
    }
    model_.changed.notify();
    GridSpec inEffect = grids.grid(display_);
    // Closing hides every overlay panel; the flash comes after it, so it stays its full time.
    close_();
    model_.overlay().flash(ZoneOverlay::Content::of(std::move(inEffect)), display_, ZoneOverlay::kFlashSeconds);
}

void GridEditorView::cancel() { close_(); }

// ---- Keys, undo and redo --------------------------------------------------------------

EditorKeyOutcome GridEditorView::keyPressed(EditorKey key, EditorFocus focus) {
    switch (key) {
    case EditorKey::enter:
        if (focus == EditorFocus::textField) {
            endTextEdit();
            return EditorKeyOutcome::toControl;
        }
        if (focus == EditorFocus::button) return EditorKeyOutcome::pressControl;
        save();
        return EditorKeyOutcome::saved;
    case EditorKey::escape:
        if (focus == EditorFocus::textField) {
            cancelTextEdit();
            return EditorKeyOutcome::toControl;
        }
        cancel();
        return EditorKeyOutcome::cancelled;
    case EditorKey::undo:
        if (!canUndo()) return EditorKeyOutcome::nothing;
        undo();
        return EditorKeyOutcome::undone;
    case EditorKey::redo:
        if (!canRedo()) return EditorKeyOutcome::nothing;
        redo();
        return EditorKeyOutcome::redone;
    }
    return EditorKeyOutcome::nothing;
}

void GridEditorView::restore(Snapshot s) {
    // Not through change(): a step back is no new edit.
    const State before{draft_, step_, selectedZone_, selectedBlocks_};
    draft_ = std::move(s.draft);
    selectedZone_ = s.selectedZone;
    selectedBlocks_ = std::move(s.selectedBlocks);
    if (selectedZone_ && *selectedZone_ >= draft_.zones().size()) selectedZone_.reset();
    if (State{draft_, step_, selectedZone_, selectedBlocks_} == before) return;
    previewOverlay();
    changed.notify();
}

void GridEditorView::undo() {
    if (undo_.empty()) return;
    // Typing after a step back starts a new step.
    textEditRecorded_ = false;
    Snapshot previous = std::move(undo_.back());
    undo_.pop_back();
    redo_.push_back(snapshot());
    restore(std::move(previous));
}

void GridEditorView::redo() {
    if (redo_.empty()) return;
    textEditRecorded_ = false;
    Snapshot next = std::move(redo_.back());
    redo_.pop_back();
    undo_.push_back(snapshot());
    restore(std::move(next));
}

void GridEditorView::beginTextEdit() {
    textEditOpen_ = true;
    textEditRecorded_ = false;
}

void GridEditorView::endTextEdit() {
    textEditOpen_ = false;
    textEditRecorded_ = false;
}

void GridEditorView::cancelTextEdit() {
    const bool recorded = textEditOpen_ && textEditRecorded_;
    endTextEdit();
    if (!recorded || undo_.empty()) return;
    // The edit leaves no trace: neither a step back nor one forward.
    Snapshot before = std::move(undo_.back());
    undo_.pop_back();
    restore(std::move(before));
}

// ---- Proportions ----------------------------------------------------------------------

double GridEditorView::aspect() const { return display_.frame.width() / std::max(1.0, display_.frame.height()); }

// ---- Split step -----------------------------------------------------------------------

int64_t GridEditorView::Stepper::stepped(int delta) const {
    return std::clamp(value + delta, minimum, maximum);
}

GridEditorView::Stepper GridEditorView::columnStepper() const { return {draft_.columnCount(), 1, GridSpec::maxColumns}; }
GridEditorView::Stepper GridEditorView::rowStepper() const { return {draft_.rowCount(), 1, GridSpec::maxRows}; }

void GridEditorView::setColumnCount(int64_t count) {
    change([&] {
        editDraft([&](GridSpec& g) { g.setColumnCount(count); });
        trimSelection();
    });
}

void GridEditorView::setRowCount(int64_t count) {
    change([&] {
        editDraft([&](GridSpec& g) { g.setRowCount(count); });
        trimSelection();
    });
}

void GridEditorView::trimSelection() {
    change([&] {
        std::erase_if(selectedBlocks_, [&](const Block& b) {
            return !(b.col < draft_.columnCount() && b.row < draft_.rowCount());
        });
        if (selectedZone_ && *selectedZone_ >= draft_.zones().size()) selectedZone_.reset();
    });
}

bool GridEditorView::canMakeColumnsEqual() const {
    if (draft_.columnCount() < 2) return false;
    GridSpec equal = draft_;
    equal.equalizeColumns();
    return equal.columns != draft_.columns;
}

bool GridEditorView::canMakeRowsEqual() const {
    if (draft_.rowCount() < 2) return false;
    GridSpec equal = draft_;
    equal.equalizeRows();
    return equal.rows != draft_.rows;
}

void GridEditorView::makeColumnsEqual() {
    change([&] { editDraft([](GridSpec& g) { g.equalizeColumns(); }); });
}
void GridEditorView::makeRowsEqual() {
    change([&] { editDraft([](GridSpec& g) { g.equalizeRows(); }); });
}

std::string GridEditorView::widthsText() const { return "Widths " + joinPercents(draft_.columnPercents()) + " %"; }
std::string GridEditorView::heightsText() const { return "Heights " + joinPercents(draft_.rowPercents()) + " %"; }
std::string GridEditorView::gapText() const { return wholePart(draft_.gap) + " " + model_.words().sizeUnit(); }
std::string GridEditorView::marginText() const { return wholePart(draft_.margin) + " " + model_.words().sizeUnit(); }

void GridEditorView::setGap(double gap) {
    change([&] { draft_.gap = gap; });
}
void GridEditorView::setMargin(double margin) {
    change([&] { draft_.margin = margin; });
}

// ---- Zones step -----------------------------------------------------------------------

std::string GridEditorView::selectionText() const {
    const size_t n = selectedBlocks_.size();
    const PlatformWords words = model_.words();
    if (n == 0) return words.keysIn("Click a block to start. ⇧-click or ⌘-click to add blocks, or drag across them.");
    if (Block::formsRectangle(selectedBlocks_))
        return std::to_string(n) + " block" + (n == 1 ? "" : "s") + words.keysIn(" selected. ⇧/⌘-click to add or remove.");
    return std::to_string(n) + " blocks selected — not a rectangle, so the zone will fill the dashed outline.";
}

bool GridEditorView::canMakeNewZone() const {
    const auto range = CellRange::bounding(selectedBlocks_);
    if (!range) return false;
    const auto zones = draft_.zones();
    return std::none_of(zones.begin(), zones.end(), [&](const Zone& z) { return z.cells == *range; });
}

void GridEditorView::newZone() {
    auto range = CellRange::bounding(selectedBlocks_);
    if (!range) return;
    change([&] {
        size_t index = 0;
        editDraft([&](GridSpec& g) { index = g.addZone(*range); });
        selectedZone_ = index;
    });
}

std::optional<GridEditorView::UpdateButton> GridEditorView::updateButton() const {
    if (!selectedZone_ || selectedBlocks_.empty()) return std::nullopt;
    const auto zones = draft_.zones();
    if (*selectedZone_ >= zones.size()) return std::nullopt;
    const CellRange range = *CellRange::bounding(selectedBlocks_);
    if (zones[*selectedZone_].cells == range) return std::nullopt;
    return UpdateButton{*selectedZone_, range, "Update Zone " + std::to_string(*selectedZone_ + 1)};
}

void GridEditorView::updateZone(size_t index, const CellRange& range) {
    change([&] { editDraft([&](GridSpec& g) { g.setZoneCells(int64_t(index), range); }); });
}

void GridEditorView::clearSelection() {
    change([&] {
        selectedBlocks_.clear();
        selectedZone_.reset();
    });
}

void GridEditorView::selectZone(std::optional<size_t> index) {
    change([&] {
        selectedZone_ = index;
        if (!index) return;
        const auto zones = draft_.zones();
        if (*index < zones.size()) selectedBlocks_ = zones[*index].cells.blocks();
    });
}

void GridEditorView::setEveryBlockIsZone(bool on) {
    change([&] {
        editDraft([&](GridSpec& g) { g.setCellZones(on); });
        selectedZone_.reset();
        selectedBlocks_.clear();
    });
}

bool GridEditorView::canMoveZoneUp() const { return selectedZone_ && *selectedZone_ > 0; }
bool GridEditorView::canMoveZoneDown() const {
    return selectedZone_ && *selectedZone_ + 1 < draft_.zones().size();
}
bool GridEditorView::canDeleteZone() const { return selectedZone_ && draft_.zones().size() >= 2; }

// Moving past either end would leave the list pointing at no row: the buttons are disabled
// there, and the actions do nothing.
void GridEditorView::moveZoneUp() {
    if (!canMoveZoneUp()) return;
    const size_t i = *selectedZone_;
    change([&] {
        editDraft([&](GridSpec& g) { g.moveZone(int64_t(i), -1); });
        selectedZone_ = i - 1;
    });
}

void GridEditorView::moveZoneDown() {
    if (!canMoveZoneDown()) return;
    const size_t i = *selectedZone_;
    change([&] {
        editDraft([&](GridSpec& g) { g.moveZone(int64_t(i), 1); });
        selectedZone_ = i + 1;
    });
}

void GridEditorView::deleteZone() {
    if (!selectedZone_) return;
    const size_t i = *selectedZone_;
    change([&] {
        editDraft([&](GridSpec& g) { g.removeZone(int64_t(i)); });
        selectedZone_.reset();
        selectedBlocks_.clear();
    });
}

std::string GridEditorView::zoneName(size_t index) const {
    const auto zones = draft_.zones();
    return index < zones.size() ? zones[index].name : std::string();
}

void GridEditorView::renameZone(size_t index, const std::string& name) {
    change([&] { editDraft([&](GridSpec& g) { g.renameZone(int64_t(index), name); }); });
}

std::optional<std::string> GridEditorView::shortcutText(size_t index) const {
    if (index > 8) return std::nullopt;
    auto action = shortcutaction::fromRawValue("zone" + std::to_string(index + 1));
    if (!action) return std::nullopt;
    auto combo = model_.shortcuts().effectiveCombo(*action);
    if (!combo) return std::nullopt;
    return model_.words().combo(*combo);
}

std::vector<GridEditorView::ZoneRow> GridEditorView::zoneRows() const {
    std::vector<ZoneRow> rows;
    const auto zones = draft_.zones();
    rows.reserve(zones.size());
    for (size_t i = 0; i < zones.size(); ++i)
        rows.push_back({i, std::to_string(i + 1), zones[i].cells, zones[i].name, shortcutText(i)});
    return rows;
}

} // namespace qb
