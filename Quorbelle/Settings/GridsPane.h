#pragma once
// The "Grids" pane: one section per connected display, where the user picks the display's
// grid, sees it as a miniature, opens the editor for it or flashes it on the display. The
// pane keeps nothing of its own: every section is read from the model when asked.
#include "Platform/Types.h"
#include "Quorbelle/LabelPlacement.h"
#include "WindowCore/Display.h"
#include "WindowCore/GridSpec.h"

#include <optional>
#include <string>
#include <vector>

namespace qb {

class AppModel;

// The miniature of a grid, drawn in an area of the width offered and the pane's fixed
// height. Pure geometry: nothing is stored or changed.
struct GridPreview {
    GridSpec spec;
    double aspect = 1;  // the display's width over its height

    // Wider than this the preview area is short; 2.5 itself is tall.
    static constexpr double kWideAspect = 2.5;
    static constexpr double kWideHeight = 110;
    static constexpr double kHeight = 190;
    static constexpr double kCornerRadius = 6;
    static constexpr double kTileCornerRadius = 4;
    static constexpr double kFirstTileOpacity = 0.18;
    static constexpr double kTileOpacity = 0.08;
    static constexpr double kBorderOpacity = 0.6;
    static constexpr double kBorderWidth = 0.75;

    // The height the pane fixes for a display of this aspect.
    static double heightFor(double aspect);

    struct Tile {
        Rect frame;  // in the miniature, origin top-left, y down
        double fillOpacity = kTileOpacity;
        std::string number;
        std::string name;
        // Where the number over the name goes, inside the tile and clear of the labels of
        // the zones before it; none where there is no such place (overlapping zones).
        std::optional<Rect> label;
        // Where this tile's border is left out: round the labels of the other zones that sit
        // across it ("Top" on the line between its two quadrants).
        std::vector<Rect> borderGaps;
    };
    struct Layout {
        Rect bounds;  // the miniature within the offered area (centred, at the top)
        double scale = 0;  // k: gap and margin are multiplied by it
        GridSpec drawn;    // the copy that is drawn
        std::vector<Tile> tiles;
    };
    // Zone labels are measured with the fonts' sizes (an estimate when not given).
    Layout layout(Size offered, const labelplacement::TextSize& numberSize = {},
                  const labelplacement::TextSize& nameSize = {}) const;
    // The padding between a tile's edge and its label, and between number and name.
    static constexpr double kLabelPadding = 2, kLabelLineGap = 1;
    // The least room between two labels, so that two names never read as one.
    static constexpr double kLabelGap = 4;
    static constexpr double kNumberFontSize = 10, kNameFontSize = 9;
};

class GridsPane {
public:
    static constexpr const char* kTitle = "Grids";
    static constexpr const char* kPickerLabel = "Grid";
    static constexpr const char* kEditGrid = "Edit Grid…";
    static constexpr const char* kShowOnScreen = "Show on Screen";
    static constexpr const char* kFootnote = "Zone numbers = ⌃⌥1–9 and the ⌃⌥Tab order.";

    struct Option {
        std::string label;
        std::string value;  // the grid's id
        bool operator==(const Option&) const = default;
    };
    struct Group {
        std::string header;
        std::vector<Option> options;
        bool operator==(const Group&) const = default;
    };
    struct Section {
        Display display;
        std::string title;
        std::string selection;  // the id of the display's grid
        std::vector<Group> groups;
        GridPreview preview;
        double previewHeight = GridPreview::kHeight;
    };

    explicit GridsPane(AppModel& model) : model_(model) {}
    // The footnote with its keys as this session names them.
    std::string footnote() const;

    AppModel& model() const { return model_; }
    // One section per display, in the model's order.
    std::vector<Section> sections() const;

    // The picker's setter: assigns the grid, notifies, and flashes the display's grid.
    void chooseTemplate(const std::string& gridID, const Display& display);
    // "Edit Grid…": the model's editor opens for the display.
    void editGrid(const Display& display);
    // "Show on Screen": flashes the display's grid; nothing is stored.
    void showOnScreen(const Display& display);

private:
    AppModel& model_;
};

} // namespace qb
