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

// Scratch space of the search, kept by the caller across searches.
struct TilingScratch {
    struct Memo {
        uint64_t mask = 0;
        uint32_t generation = 0;
        int16_t budget = 0;
        uint16_t count = 0;
    };
    std::vector<int> placed;
    // Completion counts of covered-cell sets, valid for the current generation only, so
    // that a new search never has to clear the table.
    std::vector<Memo> memo;
    uint32_t generation = 0;
};

// What a search is after: tilings of at least minPieces pieces, each of which is wanted.
// Tilings outside it are still counted towards the limit (they decide which tilings the
// limit keeps) but are not handed to the visitor, and subtrees holding only such tilings
// are counted without being walked.
struct TilingFilter {
    const uint8_t* wanted = nullptr;  // per piece; null: every piece
    int minPieces = 0;
};

// The vocabulary of one grid, prepared for a search without allocation per step: pieces
// as bit masks over the row-major cells, and per cell the pieces whose top-left cell it is
// (the only ones that can hold the first uncovered cell).
class TilingVocabulary {
public:
    explicit TilingVocabulary(const GridSpec& grid);

    // Sorted ascending; search results index into it.
    const std::vector<CellRange>& pieces() const { return pieces_; }
    int64_t cellCount() const { return cells_; }

    // Calls visit(const int* pieces, int count) for every tiling that the filter wants, in
    // the order found, among the first `limit` tilings.
    template <class Visit>
    void search(int maxPieces, int limit, TilingScratch& scratch, const TilingFilter& filter, Visit&& visit) const;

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
    // Per cell: the pieces whose top-left cell is at or after it, largest first.
    std::vector<int> laterFirst_;         // per cell + 1: start of its entries in laterByArea_
    std::vector<int> laterByArea_;
};

template <class Visit>
struct TilingVocabulary::Run {
    Run(const TilingVocabulary& vocabulary, int maxPieces, int limit, TilingScratch& scratch,
        const TilingFilter& filter, Visit& visit)
        : v(vocabulary), maxPieces(maxPieces), limit(limit), placed(scratch.placed.data()), scratch(scratch),
          filter(filter), visit(visit) {}

    const TilingVocabulary& v;
    int maxPieces;
    int limit;
    int* placed;
    TilingScratch& scratch;
    const TilingFilter& filter;
    Visit& visit;
    int found = 0;
    uint64_t all = 0;
    std::vector<uint8_t> coveredCells;  // grids of more than 64 cells

    bool wanted(int p) const { return !filter.wanted || filter.wanted[p]; }

    // True when the open cells cannot be covered with at most `budget` more pieces: even the
    // largest pieces that could still be placed, each on its own, fall short of covering them.
    bool cannotFinish(uint64_t covered, int cell, int remaining, int budget) const {
        // Every open cell can take a single-cell piece of its own.
        if (remaining <= budget) return false;
        const int largest = v.suffixMaxArea_[static_cast<size_t>(cell)];
        if ((remaining + largest - 1) / largest > budget) return true;
        int sum = 0, used = 0;
        const int* p0 = v.laterByArea_.data() + v.laterFirst_[static_cast<size_t>(cell)];
        const int* p1 = v.laterByArea_.data() + v.laterFirst_[static_cast<size_t>(cell) + 1];
        for (const int* it = p0; it != p1; ++it) {
            const int p = *it;
            if (covered & v.masks_[static_cast<size_t>(p)]) continue;
            sum += v.area_[static_cast<size_t>(p)];
            if (sum >= remaining) return false;
            if (++used == budget) return true;
        }
        return true;
    }

    // Narrow grids: the covered cells are one word.
    void bits(int depth, uint64_t covered, int remaining) {
        if (found >= limit || depth > maxPieces) return;
        if (!remaining) {
            visit(static_cast<const int*>(placed), depth);
            ++found;
            return;
        }
        const int cell = std::countr_zero(all & ~covered);
        if (cannotFinish(covered, cell, remaining, maxPieces - depth)) return;
        // Too few cells left to reach the wanted number of pieces: only count.
        if (depth + remaining < filter.minPieces) {
            found += std::min(count(covered, remaining, maxPieces - depth), limit - found);
            return;
        }
        for (int k = v.firstOf_[static_cast<size_t>(cell)]; k < v.firstOf_[static_cast<size_t>(cell) + 1]; ++k) {
            const int p = v.byTopLeft_[static_cast<size_t>(k)];
            const uint64_t m = v.masks_[static_cast<size_t>(p)];
            if (covered & m) continue;
            const int left = remaining - v.area_[static_cast<size_t>(p)];
            if (wanted(p)) {
                placed[depth] = p;
                bits(depth + 1, covered | m, left);
            } else {
                found += std::min(count(covered | m, left, maxPieces - depth - 1), limit - found);
            }
            if (found >= limit) return;
        }
    }

    // The number of completions of the covered cells with at most `budget` more pieces,
    // held at the limit (no caller needs more).
    int count(uint64_t covered, int remaining, int budget) {
        if (budget < 0) return 0;
        if (!remaining) return 1;
        const int cell = std::countr_zero(all & ~covered);
        if (cannotFinish(covered, cell, remaining, budget)) return 0;

        const size_t mask = scratch.memo.size() - 1;
        size_t slot = static_cast<size_t>((covered * 0x9E3779B97F4A7C15ULL) >> 40 ^ static_cast<uint64_t>(budget)) & mask;
        for (size_t probe = 0; probe < 8; ++probe, slot = (slot + 1) & mask) {
            const auto& e = scratch.memo[slot];
            if (e.generation != scratch.generation) break;
            if (e.mask == covered && e.budget == budget) return e.count;
        }

        int total = 0;
        for (int k = v.firstOf_[static_cast<size_t>(cell)]; k < v.firstOf_[static_cast<size_t>(cell) + 1]; ++k) {
            const int p = v.byTopLeft_[static_cast<size_t>(k)];
            const uint64_t m = v.masks_[static_cast<size_t>(p)];
            if (covered & m) continue;
            total += count(covered | m, remaining - v.area_[static_cast<size_t>(p)], budget - 1);
            if (total >= limit) {
                total = limit;
                break;
            }
        }

        slot = static_cast<size_t>((covered * 0x9E3779B97F4A7C15ULL) >> 40 ^ static_cast<uint64_t>(budget)) & mask;
        for (size_t probe = 0; probe < 8; ++probe, slot = (slot + 1) & mask) {
            auto& e = scratch.memo[slot];
            if (e.generation != scratch.generation) {
                e = {covered, scratch.generation, static_cast<int16_t>(budget), static_cast<uint16_t>(total)};
                break;
            }
        }
        return total;
    }

    bool fitsWide(int p) const {
        const CellRange& r = v.pieces_[static_cast<size_t>(p)];
        for (int64_t row = r.row; row < r.row + r.rowSpan; ++row)
            for (int64_t col = r.col; col < r.col + r.colSpan; ++col)
                if (coveredCells[static_cast<size_t>(row * v.columns_ + col)]) return false;
        return true;
    }
    void markWide(int p, uint8_t on) {
        const CellRange& r = v.pieces_[static_cast<size_t>(p)];
        for (int64_t row = r.row; row < r.row + r.rowSpan; ++row)
            for (int64_t col = r.col; col < r.col + r.colSpan; ++col)
                coveredCells[static_cast<size_t>(row * v.columns_ + col)] = on;
    }

    // Wide grids (hand-edited only): a flag per cell; every tiling is walked.
    void wide(int depth, int64_t from, int64_t coveredCount) {
        if (found >= limit || depth > maxPieces) return;
        int64_t cell = from;
        while (cell < v.cells_ && coveredCells[static_cast<size_t>(cell)]) ++cell;
        if (cell == v.cells_) {
            visit(static_cast<const int*>(placed), depth);
            ++found;
            return;
        }
        const int64_t remaining = v.cells_ - coveredCount;
        const int64_t largest = v.suffixMaxArea_[static_cast<size_t>(cell)];
        if (depth + (remaining + largest - 1) / largest > maxPieces) return;
        for (int k = v.firstOf_[static_cast<size_t>(cell)]; k < v.firstOf_[static_cast<size_t>(cell) + 1]; ++k) {
            const int p = v.byTopLeft_[static_cast<size_t>(k)];
            if (!fitsWide(p)) continue;
            markWide(p, 1);
            placed[depth] = p;
            wide(depth + 1, cell + 1, coveredCount + v.area_[static_cast<size_t>(p)]);
            markWide(p, 0);
            if (found >= limit) return;
        }
    }
};

template <class Visit>
void TilingVocabulary::search(int maxPieces, int limit, TilingScratch& scratch, const TilingFilter& filter,
                              Visit&& visit) const {
    if (tooLarge_ || limit <= 0 || maxPieces < 0) return;
    // A tiling never has more pieces than cells.
    const int64_t depth = std::min<int64_t>(maxPieces, cells_) + 1;
    if (static_cast<int64_t>(scratch.placed.size()) < depth) scratch.placed.resize(static_cast<size_t>(depth));
    using V = std::remove_reference_t<Visit>;
    Run<V> run(*this, maxPieces, limit, scratch, filter, visit);
    if (cells_ <= 64) {
        if (scratch.memo.empty()) scratch.memo.resize(size_t{1} << 12);
        if (++scratch.generation == 0) {  // wrapped: old stamps could look current
            std::fill(scratch.memo.begin(), scratch.memo.end(), TilingScratch::Memo{});
            scratch.generation = 1;
        }
        run.all = cells_ == 64 ? ~uint64_t{0} : ((uint64_t{1} << cells_) - 1);
        run.bits(0, 0, static_cast<int>(cells_));
    } else {
        // Every tiling is handed over; the visitor applies the filter.
        run.coveredCells.assign(static_cast<size_t>(cells_), 0);
        run.wide(0, 0, 0);
    }
}

} // namespace detail
} // namespace qb::LayoutSuggester
