#pragma once
// The grid editor's canvas: the draft grid drawn to the monitor's proportions, with
// divider handles that change column widths and row heights (split mode) and blocks that
// clicks and drags select (zones mode). The canvas owns no editor state: it reads the
// draft and the block selection through bindings and writes back what it changes. All
// grid arithmetic is the grid model's.
//
// Coordinates: the container is the space the canvas is offered; the canvas is centred in
// it, and "canvas" points have their origin at the canvas's top-left corner, y down.
#include "Platform/Types.h"
#include "Quorbelle/LabelPlacement.h"
#include "WindowCore/GridSpec.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace qb {

class EditorCanvas {
public:
    enum class Mode { split, zones };

    // Where the draft and the block selection live.
    struct Bindings {
        std::function<GridSpec()> spec;
        std::function<void(GridSpec)> setSpec;
        std::function<std::set<Block>()> blocks;
        std::function<void(std::set<Block>)> setBlocks;
    };

    // The least shown gap and margin, and how much wider than on the monitor they appear.
    static constexpr double kMinGap = 3, kMinMargin = 4, kSpacingMagnification = 2.5;
    // A press that moves less than this is a click; one that moves this far drags blocks.
    static constexpr double kClickTolerance = 6;
    // A handle starts dragging after this distance.
    static constexpr double kHandleDragDistance = 1;
    static constexpr double kHandleSide = 26, kActiveHandleScale = 1.15;
    // How far a column and a row handle that would cover each other move apart.
    static constexpr double kHandleStepAside = 24;
    static constexpr double kCornerRadius = 8, kTileCornerRadius = 4, kOutlineCornerRadius = 5;
    static constexpr double kZoneCornerRadius = 6;

    struct Handle {
        std::string id;  // "c" + column boundary, "r" + row boundary
        bool column = true;
        int64_t index = 0;
        Point centre;  // canvas points
        bool active = false;
        bool focused = false;  // the keyboard's: drawn with a focus ring
        bool operator==(const Handle&) const = default;
    };

    // The layout for one offered size.
    struct Geometry {
        Rect canvas;        // in the container: w × h, centred
        double scale = 0;   // canvas points per monitor point
        GridSpec shown;     // the draft with the shown gap and margin
        // The frame of a range in canvas points (row 0 at the top).
        Rect frame(const CellRange& range) const;
        // The block under a canvas point; outer margins and gaps belong to the nearest block
        // whose share covers them.
        Block blockAt(Point p) const;
        // The fraction of the usable width (height) at a canvas point, not clamped.
        double dividerPosition(bool column, Point p) const;
        // Handle centres: columns first, then rows; none for a grid beyond the cell bound.
        std::vector<Handle> handles() const;
        std::optional<Handle> handleAt(Point p) const;
        // The column and the row handle whose dividers cross under a point they stepped
        // aside from.
        std::optional<std::pair<Handle, Handle>> crossingAt(Point p) const;

    private:
        // Every handle at the middle of its divider, before any steps aside.
        std::vector<Handle> dividerHandles() const;
    };

    struct Tile {
        Block block;
        Rect frame;          // canvas points
        bool selected = false;
        std::string label;   // split mode: the block's size ("50 % × 33 %")
        // The label as drawn: on one line, or broken after the width where the block is
        // narrow; inside the block and clear of the divider handles. None where it cannot
        // be read whole.
        std::vector<std::string> labelLines;
        std::optional<Rect> labelFrame;
        bool check = false;  // zones mode: the selected mark
    };
    struct ZoneMark {
        Rect frame;
        std::string label;  // "Zone " + number
    };
    // What the canvas draws, bottom to top.
    struct Scene {
        Geometry geometry;
        std::vector<Tile> tiles;
        std::optional<Rect> selectionOutline;  // dashed: the rectangle a zone would fill
        std::optional<ZoneMark> zone;
        std::vector<Handle> handles;
    };

    EditorCanvas(Mode mode, Bindings bindings, double aspect, double screenWidth);

    Mode mode() const { return mode_; }
    void setSelectedZone(std::optional<size_t> zone) { selectedZone_ = zone; }
    std::optional<size_t> selectedZone() const { return selectedZone_; }
    // The proportions follow the edited display.
    void setProportions(double aspect, double screenWidth);

    // How wide and high the size labels' texts are (an estimate until the view sets it).
    void setLabelMeasure(labelplacement::TextSize measure) { labelMeasure_ = std::move(measure); }
    static constexpr double kLabelFontSize = 11, kLabelPadding = 3;

    Geometry geometry(Size offered) const;
    Scene scene(Size offered) const;
    // The size label of a block in split mode.
    static std::string sizeLabel(const GridSpec& grid, const Block& block);

    // ---- Pointer (canvas points; `extend` is ⇧ or ⌘ held now) ----
    void press(Point p, Size offered);
    void move(Point p, Size offered, bool extend);
    void release(Point p, Size offered, bool extend);

    // ---- Keyboard (split mode): Tab walks the divider handles, arrows move the focused one ----
    // An arrow moves a divider by a hundredth of the whole, with ⇧ by a tenth.
    static constexpr double kKeyStep = 0.01, kLargeKeyStep = 0.1;
    enum class Arrow { left, right, up, down };
    // Focuses the handle after (before) the focused one, the first (last) when none is;
    // false, and no handle focused, past the last (first), where the focus leaves the canvas.
    bool focusNextHandle(bool forward, Size offered);
    void clearHandleFocus() { focusedHandle_.reset(); }
    // The focused handle's id while that handle is shown.
    std::optional<std::string> focusedHandle(Size offered) const;
    // Moves the focused handle's divider: a column's with ← and →, a row's with ↑ and ↓;
    // false when the key moves nothing (no handle focused, or the other direction).
    bool arrow(Arrow key, bool large, Size offered);

    const std::optional<std::string>& activeDivider() const { return activeDivider_; }
    const std::set<Block>& dragBase() const { return dragBase_; }

private:
    void click(const Geometry& g, Point p, bool extend);
    void dragBlocks(const Geometry& g, Point p, bool extend);
    void dragDivider(const Geometry& g, const Handle& handle, Point p);
    // Sets the tile's label lines and frame from its label.
    void placeLabel(Tile& tile, const std::vector<Rect>& handleAreas) const;

    struct Press {
        Point start;
        std::optional<Handle> handle;
        std::optional<std::pair<Handle, Handle>> crossing;
        bool dragging = false;
    };

    Mode mode_;
    Bindings bindings_;
    double aspect_;
    double screenWidth_;
    std::optional<size_t> selectedZone_;
    std::optional<std::string> activeDivider_;
    std::optional<std::string> focusedHandle_;
    std::set<Block> dragBase_;
    std::optional<Press> press_;
    labelplacement::TextSize labelMeasure_;
};

} // namespace qb
