#pragma once
// Every way of cutting a grid into pieces from a fixed vocabulary of cell ranges.
#include "WindowCore/GridSpec.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace qb::LayoutSuggester {

using Tiling = std::vector<CellRange>;

// Larger (hand-edited) grids have no tilings: the search would need a cell list per cell
// and could not finish in time. The grid editor makes at most 8 × 6 cells.
inline constexpr int64_t kMaxTilingCells = 4096;

// Tilings of the grid with at most maxPieces pieces, at most limit of them, in the order
// found. The vocabulary is tried in ascending (col, row, colSpan, rowSpan) order, so results
// repeat from run to run. Ranges that do not lie wholly inside the grid (a span below 1,
// or reaching past the last column or row, as only a hand-edited file can hold) are not
// part of the vocabulary.
std::vector<Tiling> candidateTilings(const GridSpec& grid, int maxPieces, int limit);

namespace detail {

// The vocabulary of one grid, prepared for a search without allocation per step: pieces
// as bit masks over the row-major cells, and per cell the pieces whose top-left cell it is
// (the only ones that can hold the first uncovered cell).
class TilingVocabulary {
public:
    explicit TilingVocabulary(const GridSpec& grid);

    // Sorted ascending; search results index into it.
    const std::vector<CellRange>& pieces() const { return pieces_; }
    int64_t cellCount() const { return cells_; }

    // Calls visit(const int* pieces, int count) for every tiling in the order found, at most
    // `limit` of them; `placed` is scratch space kept by the caller.
    template <class Visit>
    void search(int maxPieces, int limit, std::vector<int>& placed, Visit&& visit) const;

private:
    template <class Visit>
    struct Run;

    int64_t columns_ = 0;
    int64_t rows_ = 0;
    int64_t cells_ = 0;
    bool tooLarge_ = false;
    std::vector<CellRange> pieces_;
    std::vector<uint64_t> masks_;         // per piece, when cells_ <= 64
    std::vector<int> area_;               // per piece
    std::vector<int> firstOf_;            // per cell + 1: start of its entries in byTopLeft_
    std::vector<int> byTopLeft_;          // piece indices grouped by top-left cell, ascending
    std::vector<int> suffixMaxArea_;      // per cell: largest area among pieces starting at or after it
};

template <class Visit>
struct TilingVocabulary::Run {
    Run(const TilingVocabulary& vocabulary, int maxPieces, int limit, int* placed, Visit& visit)
        : v(vocabulary), maxPieces(maxPieces), limit(limit), placed(placed), visit(visit) {}

    const TilingVocabulary& v;
    int maxPieces;
    int limit;
    int* placed;
    Visit& visit;
    int found = 0;
    uint64_t covered = 0;
    uint64_t all = 0;
    std::vector<uint8_t> coveredCells;  // grids of more than 64 cells

    bool fitsWide(int p) const {
        const CellRange& r = v.pieces_[p];
        for (int64_t row = r.row; row < r.row + r.rowSpan; ++row)
            for (int64_t col = r.col; col < r.col + r.colSpan; ++col)
                if (coveredCells[row * v.columns_ + col]) return false;
        return true;
    }
    void markWide(int p, uint8_t on) {
        const CellRange& r = v.pieces_[p];
        for (int64_t row = r.row; row < r.row + r.rowSpan; ++row)
            for (int64_t col = r.col; col < r.col + r.colSpan; ++col) coveredCells[row * v.columns_ + col] = on;
    }

    // Narrow grids: the covered cells are one word.
    void bits(int depth) {
        if (found >= limit || depth > maxPieces) return;
        const uint64_t open = all & ~covered;
        if (!open) {
            visit(static_cast<const int*>(placed), depth);
            ++found;
            return;
        }
        const int cell = std::countr_zero(open);
        // No tiling can complete when even the largest remaining pieces need too many.
        const int remaining = std::popcount(open);
        const int largest = v.suffixMaxArea_[cell];
        if (depth + (remaining + largest - 1) / largest > maxPieces) return;
        for (int k = v.firstOf_[cell]; k < v.firstOf_[cell + 1]; ++k) {
            const int p = v.byTopLeft_[k];
            const uint64_t m = v.masks_[p];
            if (covered & m) continue;
            covered |= m;
            placed[depth] = p;
            bits(depth + 1);
            covered &= ~m;
            if (found >= limit) return;
        }
    }

    void wide(int depth, int64_t from, int64_t coveredCount) {
        if (found >= limit || depth > maxPieces) return;
        int64_t cell = from;
        while (cell < v.cells_ && coveredCells[cell]) ++cell;
        if (cell == v.cells_) {
            visit(static_cast<const int*>(placed), depth);
            ++found;
            return;
        }
        const int64_t remaining = v.cells_ - coveredCount;
        const int64_t largest = v.suffixMaxArea_[cell];
        if (depth + (remaining + largest - 1) / largest > maxPieces) return;
        for (int k = v.firstOf_[cell]; k < v.firstOf_[cell + 1]; ++k) {
            const int p = v.byTopLeft_[k];
            if (!fitsWide(p)) continue;
            markWide(p, 1);
            placed[depth] = p;
            wide(depth + 1, cell + 1, coveredCount + v.area_[p]);
            markWide(p, 0);
            if (found >= limit) return;
        }
    }
};

template <class Visit>
void TilingVocabulary::search(int maxPieces, int limit, std::vector<int>& placed, Visit&& visit) const {
    if (tooLarge_ || limit <= 0 || maxPieces < 0) return;
    // A tiling never has more pieces than cells.
    const int64_t depth = std::min<int64_t>(maxPieces, cells_) + 1;
    if (static_cast<int64_t>(placed.size()) < depth) placed.resize(static_cast<size_t>(depth));
    using V = std::remove_reference_t<Visit>;
    Run<V> run(*this, maxPieces, limit, placed.data(), visit);
    if (cells_ <= 64) {
        run.all = cells_ == 64 ? ~uint64_t{0} : ((uint64_t{1} << cells_) - 1);
        run.bits(0);
    } else {
        run.coveredCells.assign(static_cast<size_t>(cells_), 0);
        run.wide(0, 0, 0);
    }
}

} // namespace detail
} // namespace qb::LayoutSuggester
