#include "Quorbelle/Editor/ZoneThumbnail.h"

#include "Quorbelle/GridPicture.h"

namespace qb {

std::vector<ZoneThumbnail::Cell> ZoneThumbnail::cellRects(const GridSpec& spec, const CellRange& cells, Size view) {
    std::vector<Cell> result;
    for (const auto& cell : GridPicture::cellFrames(GridPicture::withSpacing(spec, kSpacing, kSpacing), view))
        result.push_back({cell.block, cell.frame, cells.contains(cell.block.col, cell.block.row)});
    return result;
}

} // namespace qb
