#pragma once
// The grid editor's owner: one per program, kept by the model. Every show opens a new
// editor window for one display, closing the previous one first; the window floats above
// the zone overlay's panels and opens over another monitor than the one it edits. Every
// way of closing it hides every overlay panel.
#include "Platform/AppWindows.h"
#include "Platform/Types.h"
#include "WindowCore/Display.h"

#include <memory>
#include <optional>
#include <vector>

namespace qb {

class AppModel;
class GridEditorView;

class GridEditorWindow {
public:
    static constexpr Size kContentSize{1000, 660};
    static constexpr Size kMinimumContentSize{940, 600};
    // One above the zone overlay's panels.
    static constexpr int kLevel = 26;
    static constexpr const char* kTitlePrefix = "Edit Grid — ";

    explicit GridEditorWindow(AppModel& model);
    ~GridEditorWindow();
    GridEditorWindow(const GridEditorWindow&) = delete;
    GridEditorWindow& operator=(const GridEditorWindow&) = delete;

    // Opens a new editor for the display with fresh state, closing any open one (its
    // unsaved draft is dropped).
    void show(const Display& display);
    // Where a window of the size editing the display goes (its bottom-left corner, screen
    // coordinates): centred on the visible frame of the first other display; none when
    // every display is the edited one, and the window centres itself.
    static std::optional<Point> position(const std::vector<Display>& displays, const Display& edited, Size window);
    // The window's close handler: hides every overlay panel, nothing else.
    void windowWillClose();

    // The latest window (kept, closed, after it closes) and its editor; none before the
    // first show.
    AppWindow* window() const { return window_.get(); }
    GridEditorView* editor() const { return editor_.get(); }

private:
    AppModel& model_;
    std::shared_ptr<AppWindow> window_;
    std::shared_ptr<GridEditorView> editor_;
};

} // namespace qb
