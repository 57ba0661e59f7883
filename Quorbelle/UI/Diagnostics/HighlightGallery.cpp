#include "Quorbelle/UI/Diagnostics/HighlightGallery.h"

#include "Quorbelle/Feedback/GlassViews.h"
#include "Quorbelle/UI/Feedback/GlassPainter.h"

#include <QLinearGradient>
#include <QPainter>

namespace qb::gallery {

namespace {

using Style = HighlightSettings::Style;

void paintBackground(QPainter& p, const QRectF& tile, bool light) {
    if (light) {
        QLinearGradient g(tile.topLeft(), tile.bottomLeft());
        g.setColorAt(0, QColor::fromRgbF(0.97f, 0.97f, 0.97f));
        g.setColorAt(1, QColor::fromRgbF(0.85f, 0.85f, 0.85f));
        p.fillRect(tile, g);
    } else {
        QLinearGradient g(tile.topLeft(), tile.bottomRight());
        g.setColorAt(0, QColor::fromRgbF(0.12f, 0.16f, 0.24f));
        g.setColorAt(1, QColor::fromRgbF(0.32f, 0.22f, 0.30f));
        p.fillRect(tile, g);
    }
}

// Quiet, lit, quiet: the row fills the tile exactly.
void paintRow(QPainter& p, const HighlightSettings& settings, bool reduceTransparency) {
    const auto& v = settings.v.get();
    QuietEdge quiet{kCornerRadius, false, kQuietOpacity};
    auto quietDrawing = quiet.drawing(v.linePixels, kTileScale);
    GlassEdgeHighlight lit{kCornerRadius, kGlow, kFill};
    glass::paintEdge(p, QRectF(0, 0, kQuietWidth, kTileHeight), kCornerRadius, quietDrawing);
    glass::paintEdge(p, QRectF(kQuietWidth, 0, kLitWidth, kTileHeight), kCornerRadius,
                     lit.drawing(v, settings.color(), reduceTransparency, kTileScale));
    glass::paintEdge(p, QRectF(kQuietWidth + kLitWidth, 0, kQuietWidth, kTileHeight), kCornerRadius, quietDrawing);
}

} // namespace

std::string caption(Style style, bool light) {
    const char* name = "Cinematic";
    switch (style) {
    case Style::cinematic: name = "Cinematic"; break;
    case Style::soft: name = "Soft"; break;
    case Style::crisp: name = "Crisp"; break;
    case Style::solid: name = "Solid"; break;
    }
    return std::string(name) + (light ? " · light" : "");
}

QImage highlightGalleryTile(HighlightSettings& settings, Style style, bool light, bool reduceTransparency) {
    settings.applyStyle(style);
    QImage image(int(kTileWidth * kTileScale), int(kTileHeight * kTileScale), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return QImage();
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.scale(kTileScale, kTileScale);
    const QRectF tile(0, 0, kTileWidth, kTileHeight);
    paintBackground(p, tile, light);
    paintRow(p, settings, reduceTransparency);
    // The caption in the lower left corner.
    p.setFont(glass::font(12, QFont::Normal));
    p.setPen(light ? Qt::black : Qt::white);
    p.drawText(tile.adjusted(kCaptionPadding, kCaptionPadding, -kCaptionPadding, -kCaptionPadding),
               Qt::AlignLeft | Qt::AlignBottom, QString::fromStdString(caption(style, light)));
    return image;
}

std::vector<QImage> highlightGallery(HighlightSettings& settings, bool reduceTransparency) {
    std::vector<QImage> tiles;
    for (Style style : HighlightSettings::kAllStyles)
        tiles.push_back(highlightGalleryTile(settings, style, false, reduceTransparency));
    tiles.push_back(highlightGalleryTile(settings, Style::cinematic, true, reduceTransparency));
    return tiles;
}

QImage stackTiles(const std::vector<QImage>& tiles) {
    QImage column(int(kTileWidth), int(kTileHeight * tiles.size()), QImage::Format_ARGB32_Premultiplied);
    if (column.isNull()) return column;
    column.fill(Qt::transparent);
    QPainter p(&column);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    for (size_t i = 0; i < tiles.size(); ++i) {
        // A tile that could not be drawn stays empty.
        if (tiles[i].isNull()) continue;
        p.drawImage(QRectF(0, kTileHeight * double(i), kTileWidth, kTileHeight), tiles[i]);
    }
    return column;
}

void writeHighlightGallery(HighlightSettings& settings, const std::string& path, bool reduceTransparency) {
    const auto remembered = settings.v.get();
    auto tiles = highlightGallery(settings, reduceTransparency);
    // The user's own look is back, and stored, before anything is written.
    settings.v = remembered;
    settings.save();
    QImage column = stackTiles(tiles);
    if (column.isNull()) return;
    column.save(QString::fromStdString(path), "PNG");
}

} // namespace qb::gallery
