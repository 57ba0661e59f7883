#pragma once
// The 24 grids that come with the system, and the look-up of any known grid by its
// identifier (built-in first, then the screen-fitted identifiers).
#include "WindowCore/GridSpec.h"

#include <optional>
#include <string>
#include <vector>

namespace qb::GridTemplates {

// The built-in grids in menu order; made once, never changed.
const std::vector<GridSpec>& all();
// The built-in families in menu order: "Ultrawide", "Large 4K", "Classic", "Portrait".
const std::vector<std::string>& families();
// The built-in grid with that id; otherwise the screen-fitted grid of the identifier; otherwise none.
std::optional<GridSpec> grid(const std::string& id);

} // namespace qb::GridTemplates
