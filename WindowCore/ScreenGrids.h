#pragma once
// Grids fitted to the size of one display: the family "For This Screen". They are never
// stored; each is described completely by its identifier ("auto-cols-4", "auto-grid-3x2")
// and rebuilt from it whenever needed, on any display.
#include "WindowCore/Display.h"
#include "WindowCore/GridSpec.h"

#include <optional>
#include <string>
#include <vector>

namespace qb::ScreenSuggestions {

inline constexpr const char* family = "For This Screen";

// The identifiers offered for the display, in order, without repeats.
std::vector<std::string> identifiers(const Display& display);
// The grids offered for the display, in order.
std::vector<GridSpec> grids(const Display& display);
// The grid of a generated identifier (its `id` is the identifier verbatim), or none when
// the text is not a valid generated identifier.
std::optional<GridSpec> grid(const std::string& identifier);

} // namespace qb::ScreenSuggestions
