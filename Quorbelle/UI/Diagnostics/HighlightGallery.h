#pragma once
// The highlight gallery: one picture with every highlight style one above the other (and
// the cinematic style once more on a light background), each drawn with the user's line
// width and colour by the same painter that draws zones on screen. Rendered offscreen.
#include "Quorbelle/Feedback/HighlightSettings.h"

#include <QImage>

#include <string>
#include <vector>

namespace qb::gallery {

// One tile, in points; tiles are rendered at twice that.
inline constexpr double kTileWidth = 960, kTileHeight = 240;
inline constexpr double kTileScale = 2;
// The three sample zones of a tile: quiet, lit, quiet, side by side.
inline constexpr double kQuietWidth = 220, kLitWidth = 520;
inline constexpr double kCornerRadius = 12, kQuietOpacity = 0.55, kGlow = 40, kFill = 0.1;
inline constexpr double kCaptionPadding = 6;

// "Cinematic", "Soft", "Crisp", "Solid"; with " · light" on the light tile.
std::string caption(HighlightSettings::Style style, bool light);

// Applies the style to the settings (which saves them) and renders one tile at scale 2
// (1920 × 480 pixels).
QImage highlightGalleryTile(HighlightSettings& settings, HighlightSettings::Style style, bool light,
                            bool reduceTransparency = false);
// The five tiles in order: the four styles on dark, then cinematic on light. Leaves the
// settings at the last tile's style.
std::vector<QImage> highlightGallery(HighlightSettings& settings, bool reduceTransparency = false);
// The tiles stacked into one 960 × 1200 image at scale 1.
QImage stackTiles(const std::vector<QImage>& tiles);
// Renders the gallery, puts the user's look back (and saves it), then writes the picture as
// PNG to the path, replacing any file there. Creates no folder; failures are silent.
void writeHighlightGallery(HighlightSettings& settings, const std::string& path, bool reduceTransparency = false);

} // namespace qb::gallery
