#include "Platform/Qt/QtPanelHost.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace qb {

QtPanelHost::QtPanelHost(std::shared_ptr<RunLoop> runLoop, std::shared_ptr<DisplayServices> displays,
                         std::shared_ptr<UIPreferences> preferences)
    : BasicPanelHost(std::move(runLoop)), displays_(std::move(displays)), preferences_(std::move(preferences)) {
    setFrameInterval(1.0 / kFramesPerSecond);
}

bool QtPanelHost::hasPainter(const PanelContent& content) const {
    return painters_.count(std::type_index(typeid(content))) > 0;
}

bool QtPanelHost::drawsAside(const PanelContent& content) const {
    auto it = itemMakers_.find(std::type_index(typeid(content)));
    return it != itemMakers_.end() && it->second.drawing == ItemDrawing::aside;
}

PanelEnvironment QtPanelHost::environment(const Rect& frame) const {
    PanelEnvironment env;
    if (preferences_) {
        env.reduceMotion = preferences_->reduceMotion();
        env.reduceTransparency = preferences_->reduceTransparency();
        env.accent = preferences_->accentColor();
    }
    env.interfaceScale = scaleAt(frame);
    if (!displays_) return env;
    std::optional<uint32_t> under, overlapping;
    double most = 0;
    for (const auto& screen : displays_->screens()) {
        if (!screen.screenNumber) continue;
        if (!under && screen.frame.contains(frame.center())) under = screen.screenNumber;
        const Rect common = screen.frame.intersection(frame);
        if (common.width() * common.height() > most) {
            most = common.width() * common.height();
            overlapping = screen.screenNumber;
        }
    }
    if (auto id = under ? under : overlapping) env.displayScale = std::max(1.0, displays_->backingScaleFactor(*id));
    return env;
}

bool QtPanelHost::paintContent(QPainter& painter, const BasicPanel& panel) const {
    auto content = panel.content();
    if (!content) return false;
    auto it = painters_.find(std::type_index(typeid(*content)));
    if (it == painters_.end()) return false;
    const Rect frame = panel.frame();
    it->second(painter, *content, environment(frame), QSizeF(frame.width(), frame.height()));
    return true;
}

namespace {
// A picture's size in device pixels for a frame in points.
QSize pixelsOf(const Rect& frame, double pixelsPerPoint) {
    return QSize(int(std::lround(frame.width() * pixelsPerPoint)), int(std::lround(frame.height() * pixelsPerPoint)));
}
} // namespace

std::optional<QtPanelHost::CanvasItems> QtPanelHost::canvasItems(const BasicPanel& panel, double pixelsPerPoint) const {
    auto content = panel.content();
    const Rect frame = panel.frame();
    const QSize pixels = pixelsOf(frame, pixelsPerPoint);
    if (!content || pixels.isEmpty()) return std::nullopt;
    auto maker = itemMakers_.find(std::type_index(typeid(*content)));
    if (maker == itemMakers_.end()) return std::nullopt;
    const QSizeF size(frame.width(), frame.height());
    const PanelEnvironment env = environment(frame);
    return CanvasItems{maker->second.items(*content, env, size), pixels, maker->second.environment(*content, env, size)};
}

QRegion QtPanelHost::updateCanvas(RetainedCanvas& canvas, const BasicPanel& panel, double pixelsPerPoint) const {
    if (auto made = canvasItems(panel, pixelsPerPoint))
        return canvas.update(made->items, made->pixels, pixelsPerPoint, made->environment, true);
    auto content = panel.content();
    const Rect frame = panel.frame();
    const QSize pixels = pixelsOf(frame, pixelsPerPoint);
    if (!content || pixels.isEmpty()) return {};
    auto painter = painters_.find(std::type_index(typeid(*content)));
    if (painter == painters_.end()) return {};
    const QSizeF size(frame.width(), frame.height());
    const PanelEnvironment env = environment(frame);
    // One item over the whole panel whose look never repeats: drawn whole every time.
    PaintItem whole;
    whole.id = 0;
    whole.look = std::to_string(++wholeDrawings_);
    whole.bounds = QRectF(QPointF(0, 0), size);
    whole.draw = [&](QPainter& p) { painter->second(p, *content, env, size); };
    return canvas.update({whole}, pixels, pixelsPerPoint, {});
}

std::optional<QRegion> QtPanelHost::updateCanvasAside(RetainedCanvas& canvas, const BasicPanel& panel,
                                                      double pixelsPerPoint, QObject* notified,
                                                      std::function<void()> alongside) const {
    auto made = canvasItems(panel, pixelsPerPoint);
    if (!made) return std::nullopt;
    return canvas.updateAside(std::move(made->items), made->pixels, pixelsPerPoint, made->environment, notified,
                              std::move(alongside));
}

QImage QtPanelHost::render(const BasicPanel& panel) const {
    auto content = panel.content();
    if (!content) return {};
    auto it = painters_.find(std::type_index(typeid(*content)));
    const Rect frame = panel.frame();
    const int w = int(std::lround(frame.width())), h = int(std::lround(frame.height()));
    if (it == painters_.end() || w <= 0 || h <= 0) return {};
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    it->second(painter, *content, environment(frame), QSizeF(frame.width(), frame.height()));
    painter.end();
    return image;
}

bool QtPanelHost::hasSolid(const PanelContent& content) const {
    return solids_.count(std::type_index(typeid(content))) > 0;
}

std::optional<SolidLook> QtPanelHost::solidLook(const BasicPanel& panel, bool composited, int cutUnit) const {
    auto content = panel.content();
    if (!content) return std::nullopt;
    auto it = solids_.find(std::type_index(typeid(*content)));
    if (it == solids_.end()) return std::nullopt;
    const Rect frame = panel.frame();
    return it->second(*content, environment(frame), QSizeF(frame.width(), frame.height()), composited,
                      std::max(1, cutUnit));
}

bool QtPanelHost::renderPNG(const BasicPanel& panel, const std::string& path) {
    // QImage would not create the folder either; the check keeps the failure explicit.
    std::error_code error;
    const auto folder = std::filesystem::path(path).parent_path();
    if (!folder.empty() && !std::filesystem::is_directory(folder, error)) return false;
    const QImage image = render(panel);
    if (image.isNull()) return false;
    return image.save(QString::fromStdString(path), "PNG");
}

} // namespace qb
