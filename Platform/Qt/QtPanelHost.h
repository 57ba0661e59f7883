#pragma once
// Panels drawn with Qt's painter. The host keeps the panels' state (shared with the
// simulated host), posts a change on every frame of a running fade so a view can repaint,
// and draws each panel's content with the painter registered for its kind. The desktop's
// view paints the visible panels over the displays; PNG pictures are rendered offscreen.
#include "Platform/DisplayServices.h"
#include "Platform/Qt/RetainedCanvas.h"
#include "Platform/Support/BasicPanelHost.h"
#include "Platform/UIPreferences.h"

#include <QColor>
#include <QImage>
#include <QRegion>
#include <QSizeF>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

class QPainter;

namespace qb {

// What a solid panel shows: the region it covers, in panel points (whole points from the
// top left), and its colour with the colour's opacity.
struct SolidLook {
    QRegion region;
    QColor color;
};

class QtPanelHost : public BasicPanelHost {
public:
    // Draws a content in panel points: origin at the panel's top-left, y down, `size` the
    // panel's size in points.
    using Painter = std::function<void(QPainter&, const PanelContent&, const PanelEnvironment&, QSizeF size)>;

    // Repaint notifications while a fade runs, per second.
    static constexpr double kFramesPerSecond = 60;

    QtPanelHost(std::shared_ptr<RunLoop> runLoop, std::shared_ptr<DisplayServices> displays,
                std::shared_ptr<UIPreferences> preferences);

    // The painter of one kind of content (its dynamic type).
    template <class Content>
    void setPainter(std::function<void(QPainter&, const Content&, const PanelEnvironment&, QSizeF)> painter) {
        painters_[std::type_index(typeid(Content))] = [painter](QPainter& p, const PanelContent& c,
                                                                const PanelEnvironment& env, QSizeF size) {
            painter(p, static_cast<const Content&>(c), env, size);
        };
    }
    // How a window draws a kind's items: on the pool while it waits, unless its picture is
    // large (then aside, as every large picture); or always aside, the window showing once the
    // drawing is done, for a kind whose drawing would hold the main loop too long even small.
    enum class ItemDrawing { waited, aside };
    // The painter of a kind that describes its drawing as retained-canvas items, and what
    // all of its items' looks depend on besides their own values. The items draw only on the
    // picture: they are drawn on a thread of the application's pool.
    template <class Content>
    void setItems(std::function<std::vector<PaintItem>(const Content&, const PanelEnvironment&, QSizeF)> items,
                  std::function<std::string(const Content&, const PanelEnvironment&, QSizeF)> environment,
                  ItemDrawing drawing = ItemDrawing::waited) {
        const std::type_index kind(typeid(Content));
        itemMakers_[kind] = ItemMaker{
            [items](const PanelContent& c, const PanelEnvironment& env, QSizeF size) {
                return items(static_cast<const Content&>(c), env, size);
            },
            [environment](const PanelContent& c, const PanelEnvironment& env, QSizeF size) {
                return environment(static_cast<const Content&>(c), env, size);
            },
            drawing};
        painters_[kind] = [items](QPainter& p, const PanelContent& c, const PanelEnvironment& env, QSizeF size) {
            RetainedCanvas::paintAll(p, items(static_cast<const Content&>(c), env, size));
        };
    }
    bool hasPainter(const PanelContent& content) const;
    // Whether a content's kind is drawn aside whatever its size (ItemDrawing::aside).
    bool drawsAside(const PanelContent& content) const;
    // Brings a canvas kept for the panel to its content, at `pixelsPerPoint` device pixels
    // per point; returns the device rectangles that changed. A kind without items is drawn
    // whole each time.
    QRegion updateCanvas(RetainedCanvas& canvas, const BasicPanel& panel, double pixelsPerPoint) const;
    // The same drawn on the pool while the caller goes on, for a kind described as items (see
    // RetainedCanvas::updateAside: `notified` gets the drawn note); none for any other kind,
    // which is left to updateCanvas.
    std::optional<QRegion> updateCanvasAside(RetainedCanvas& canvas, const BasicPanel& panel, double pixelsPerPoint,
                                             QObject* notified, std::function<void()> alongside = {}) const;
    // A kind that shows one colour over a region: its window is a plain window of that colour
    // cut to the region, and no picture of it is drawn or kept. `composited` tells whether
    // the desktop blends windows (a translucent colour can be had only then); `cutUnit` is
    // the least run of device pixels the window's cut can keep or leave out (Qt cuts a window
    // in its own pixels, several device pixels each at its scale factor).
    template <class Content>
    void setSolid(
        std::function<SolidLook(const Content&, const PanelEnvironment&, QSizeF, bool composited, int cutUnit)> look) {
        solids_[std::type_index(typeid(Content))] = [look](const PanelContent& c, const PanelEnvironment& env,
                                                           QSizeF size, bool composited, int cutUnit) {
            return look(static_cast<const Content&>(c), env, size, composited, cutUnit);
        };
    }
    bool hasSolid(const PanelContent& content) const;
    // The look of a panel whose kind is solid; none for other kinds or without content.
    std::optional<SolidLook> solidLook(const BasicPanel& panel, bool composited, int cutUnit = 1) const;

    // The environment a panel at this frame draws in: the backing scale of the display under
    // the frame's centre (else the one it overlaps most; 1 off every display), the scale of
    // the program's interface there (scaleAt), and the preferences as they are now.
    PanelEnvironment environment(const Rect& frame) const;
    // Draws the panel's content into the painter at the origin, in points; false when it
    // has no content or no painter for its kind.
    bool paintContent(QPainter& painter, const BasicPanel& panel) const;
    // The content drawn at the panel's size in points, with its transparency; a null image
    // when there is nothing to draw.
    QImage render(const BasicPanel& panel) const;

protected:
    bool renderPNG(const BasicPanel& panel, const std::string& path) override;

private:
    std::shared_ptr<DisplayServices> displays_;
    std::shared_ptr<UIPreferences> preferences_;

    std::map<std::type_index, Painter> painters_;
    struct ItemMaker {
        std::function<std::vector<PaintItem>(const PanelContent&, const PanelEnvironment&, QSizeF)> items;
        std::function<std::string(const PanelContent&, const PanelEnvironment&, QSizeF)> environment;
        ItemDrawing drawing = ItemDrawing::waited;
    };
    std::map<std::type_index, ItemMaker> itemMakers_;
    // A panel's items as its kind describes them, with its picture's size in device pixels
    // and what every item's look depends on; none for a kind without items or an empty frame.
    struct CanvasItems {
        std::vector<PaintItem> items;
        QSize pixels;
        std::string environment;
    };
    std::optional<CanvasItems> canvasItems(const BasicPanel& panel, double pixelsPerPoint) const;
    mutable uint64_t wholeDrawings_ = 0;
    std::map<std::type_index, std::function<SolidLook(const PanelContent&, const PanelEnvironment&, QSizeF, bool, int)>>
        solids_;
};

} // namespace qb
