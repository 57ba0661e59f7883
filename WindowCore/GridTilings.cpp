#include "WindowCore/GridTilings.h"

#include <algorithm>

namespace qb::LayoutSuggester {

namespace detail {

namespace {
bool insideGrid(const CellRange& r, int64_t columns, int64_t rows) {
    // Written so that no sum can overflow on hand-edited values.
    return r.col >= 0 && r.row >= 0 && r.colSpan >= 1 && r.rowSpan >= 1 && r.colSpan <= columns - r.col &&
           r.rowSpan <= rows - r.row;
}
} // namespace

TilingVocabulary::TilingVocabulary(const GridSpec& grid)
    : columns_(grid.columnCount()), rows_(grid.rowCount()) {
    if (columns_ > kMaxTilingCells || rows_ > kMaxTilingCells || columns_ * rows_ > kMaxTilingCells) {
        tooLarge_ = true;
        return;
    }
    cells_ = columns_ * rows_;

    // The zones' cells (the explicit zones, or one per cell, which the cells below repeat),
    // every cell, every full column and row, and the whole grid; each range once.
    pieces_.reserve(grid.explicitZones.size() + static_cast<size_t>(cells_ + columns_ + rows_ + 1));
    for (const auto& zone : grid.explicitZones)
        if (insideGrid(zone.cells, columns_, rows_)) pieces_.push_back(zone.cells);
    for (int64_t c = 0; c < columns_; ++c) {
        if (rows_ > 0) pieces_.push_back({c, 0, 1, rows_});
        for (int64_t r = 0; r < rows_; ++r) pieces_.push_back({c, r, 1, 1});
    }
    for (int64_t r = 0; r < rows_; ++r) pieces_.push_back({0, r, columns_, 1});
    if (cells_ > 0) pieces_.push_back({0, 0, columns_, rows_});
    std::sort(pieces_.begin(), pieces_.end());
    pieces_.erase(std::unique(pieces_.begin(), pieces_.end()), pieces_.end());

    const size_t count = pieces_.size();
    area_.resize(count);
    if (cells_ <= 64) masks_.assign(count, 0);
    std::vector<int> perCell(static_cast<size_t>(cells_) + 1, 0);
    for (size_t i = 0; i < count; ++i) {
        const CellRange& r = pieces_[i];
        area_[i] = static_cast<int>(r.colSpan * r.rowSpan);
        if (cells_ <= 64) {
            uint64_t m = 0;
            for (int64_t row = r.row; row < r.row + r.rowSpan; ++row)
                for (int64_t col = r.col; col < r.col + r.colSpan; ++col) m |= uint64_t{1} << (row * columns_ + col);
            masks_[i] = m;
        }
        ++perCell[static_cast<size_t>(r.row * columns_ + r.col) + 1];
    }
    for (size_t c = 1; c < perCell.size(); ++c) perCell[c] += perCell[c - 1];
    firstOf_ = perCell;
    byTopLeft_.resize(count);
    // Pieces go in ascending order, so each cell's group keeps the vocabulary order.
    for (size_t i = 0; i < count; ++i) {
        const CellRange& r = pieces_[i];
        byTopLeft_[static_cast<size_t>(perCell[static_cast<size_t>(r.row * columns_ + r.col)]++)] = static_cast<int>(i);
    }
    suffixMaxArea_.assign(static_cast<size_t>(cells_) + 1, 1);
    for (int64_t c = cells_ - 1; c >= 0; --c) {
        int best = suffixMaxArea_[static_cast<size_t>(c) + 1];
        for (int k = firstOf_[static_cast<size_t>(c)]; k < firstOf_[static_cast<size_t>(c) + 1]; ++k)
            best = std::max(best, area_[static_cast<size_t>(byTopLeft_[static_cast<size_t>(k)])]);
        suffixMaxArea_[static_cast<size_t>(c)] = best;
    }
    if (cells_ > 64) return;  // the wide search uses only the simple bound
    std::vector<int> byArea(count);
    for (size_t i = 0; i < count; ++i) byArea[i] = static_cast<int>(i);
    std::stable_sort(byArea.begin(), byArea.end(),
                     [this](int a, int b) { return area_[static_cast<size_t>(a)] > area_[static_cast<size_t>(b)]; });
    std::vector<int64_t> topLeft(count);
    for (size_t i = 0; i < count; ++i) topLeft[i] = pieces_[i].row * columns_ + pieces_[i].col;
    laterFirst_.assign(static_cast<size_t>(cells_) + 1, 0);
    laterByArea_.reserve(count * static_cast<size_t>(cells_) / 2 + 1);
    for (int64_t c = 0; c < cells_; ++c) {
        laterFirst_[static_cast<size_t>(c)] = static_cast<int>(laterByArea_.size());
        for (int p : byArea)
            if (topLeft[static_cast<size_t>(p)] >= c) laterByArea_.push_back(p);
    }
    laterFirst_[static_cast<size_t>(cells_)] = static_cast<int>(laterByArea_.size());
}

} // namespace detail

std::vector<Tiling> candidateTilings(const GridSpec& grid, int maxPieces, int limit) {
    detail::TilingVocabulary vocabulary(grid);
    std::vector<Tiling> result;
    detail::TilingScratch scratch;
    const auto& pieces = vocabulary.pieces();
    vocabulary.search(maxPieces, limit, scratch, {}, [&](const int* chosen, int count) {
        Tiling tiling;
        tiling.reserve(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) tiling.push_back(pieces[static_cast<size_t>(chosen[i])]);
        result.push_back(std::move(tiling));
    });
    return result;
}

} // namespace qb::LayoutSuggester
