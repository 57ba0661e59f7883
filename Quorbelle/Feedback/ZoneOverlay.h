#pragma once
// The zone overlay: a grid's zones, its cells, an arrangement plan or a drop target drawn
// over a whole monitor, above every other window, without taking focus or clicks. One
// click-through panel and one model per monitor identifier, made on the first show for that
// monitor and kept for the life of the overlay (a disconnected monitor keeps its hidden
// panel). The overlay only draws: it reports nothing back.
#include "Platform/PanelHost.h"
#include "Platform/RunLoop.h"
#include "Platform/UIPreferences.h"
#include "WindowCore/Display.h"
#include "WindowCore/GridSpec.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace qb {

class HighlightSettings;
class OverlayModel;

class ZoneOverlay {
public:
    // What is drawn.
    enum class Style { zones, blocks, editingZones, dragging, plan };

    // What the overlay shows on one display.
    struct Content {
        GridSpec spec;
        std::optional<int64_t> highlighted;  // 0-based index into spec.zones()
        std::set<Block> blocks;              // selected cells
        Style style = Style::zones;
        std::optional<CellRange> target;     // cells a dragged window would cover
        std::optional<std::string> hint;     // a line under a target's label
        std::vector<CellRange> pieces;       // an arrangement plan
        std::vector<std::string> labels;     // by piece; missing or empty: an empty piece
        std::optional<Rect> targetRect;      // a swap target, screen coordinates (y up)
        std::optional<std::string> targetTitle;
        // A rectangle (screen coordinates) the target's label stays clear of: the radial
        // ring's panel while the ring previews its zone here, or the arrange panel over its
        // plan's pieces. Without a compositor the two
        // panels are cut to their opaque parts and would show through each other.
        std::optional<Rect> labelClearOf;

        bool operator==(const Content&) const = default;

        // A content of a grid alone: every other field as when not given.
        static Content of(GridSpec spec) {
            Content c;
            c.spec = std::move(spec);
            return c;
        }
    };

    static constexpr double kFadeIn = 0.12;
    // A grid choice is confirmed by a flash this long.
    static constexpr double kFlashSeconds = 1.2;
    static constexpr double kCornerRadius = 12;
    // The panel of a display: a click-through status-level panel on every desktop,
    // stationary, out of window cycling, beside full-screen applications.
    static PanelSpec panelSpec();

    // `highlight` is drawn from and must outlive the overlay.
    ZoneOverlay(std::shared_ptr<PanelHost> panels, std::shared_ptr<RunLoop> runLoop,
                std::shared_ptr<UIPreferences> preferences, HighlightSettings& highlight);
    ~ZoneOverlay();
    ZoneOverlay(const ZoneOverlay&) = delete;
    ZoneOverlay& operator=(const ZoneOverlay&) = delete;

    // Draws the content on the display's panel; a hidden panel fades in (0.12 s, none under
    // Reduce Motion), a visible one changes its content in place.
    void show(const Content& content, const Display& display);
    // Orders out the display's panel, or every panel (disconnected displays' too); no fade.
    void hide(const std::optional<std::string>& monitorID = std::nullopt);
    // Shows, then hides that display's panel after `seconds`. The hide is never cancelled: a
    // later show on the display within the time is hidden with it.
    void flash(const Content& content, const Display& display, double seconds);
    // Writes what the display's panel shows now as a PNG file at the path; failures are
    // silent.
    void snapshot(const std::string& monitorID, const std::string& path);

    // The panel and model of a monitor; none before its first show.
    std::shared_ptr<Panel> panel(const std::string& monitorID) const;
    std::shared_ptr<OverlayModel> model(const std::string& monitorID) const;

private:
    std::shared_ptr<PanelHost> panels_;
    std::shared_ptr<RunLoop> runLoop_;
    std::shared_ptr<UIPreferences> preferences_;
    HighlightSettings& highlight_;
    std::map<std::string, std::shared_ptr<Panel>> panelsByMonitor_;
    std::map<std::string, std::shared_ptr<OverlayModel>> models_;
    // Delayed hides hold this weakly: they do nothing once the overlay is gone.
    std::shared_ptr<ZoneOverlay*> alive_;
};

} // namespace qb
