#include "Quorbelle/Settings/MiniZone.h"

#include "Quorbelle/GridPicture.h"

namespace qb {

Rect MiniZone::litRect(Size view) const {
    return GridPicture::frame(cells, GridPicture::withSpacing(spec, kSpacing, kSpacing), view);
}

} // namespace qb
