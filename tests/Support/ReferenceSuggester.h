#pragma once
// A plain transcription of the layout suggester, kept beside the fast one as its reference:
// tilings over a set of covered cells, a cost matrix per tiling, the assignment over a set
// of free pieces. Only the choices left open are fixed the same way as in the product:
// the vocabulary and the free pieces in ascending order, ranges that cannot lie in the
// grid left out of the vocabulary, no tilings for grids over the cell cap, and a cost or
// score that is not a number counting as +∞. Used by the equality test and the benchmark.
#include "WindowCore/GridSpec.h"
#include "WindowCore/LayoutSuggester.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace qb::ReferenceSuggester {

using LayoutSuggester::Learned;
using LayoutSuggester::Suggestion;
using LayoutSuggester::WindowInfo;
using Tiling = std::vector<CellRange>;
using Matrix = std::vector<std::vector<double>>;

inline constexpr double kInfinity = std::numeric_limits<double>::infinity();

// ---- Tilings ----------------------------------------------------------------------------

inline bool contains(const CellRange& piece, const Block& cell) {
    return piece.col <= cell.col && cell.col <= piece.col + piece.colSpan - 1 && piece.row <= cell.row &&
           cell.row <= piece.row + piece.rowSpan - 1;
}

inline void tile(std::vector<Tiling>& result, int limit, Tiling& current, int maxPieces,
                 const std::vector<Block>& cells, std::set<Block>& covered, const std::vector<CellRange>& vocabulary) {
    if (static_cast<int>(result.size()) >= limit) return;
    if (static_cast<int>(current.size()) > maxPieces) return;
    const Block* first = nullptr;
    for (const auto& cell : cells)
        if (!covered.count(cell)) {
            first = &cell;
            break;
        }
    if (!first) {
        result.push_back(current);
        return;
    }
    for (const auto& piece : vocabulary) {
        if (!contains(piece, *first)) continue;
        const auto blocks = piece.blocks();
        bool free = true;
        for (const auto& b : blocks)
            if (covered.count(b)) free = false;
        if (!free) continue;
        covered.insert(blocks.begin(), blocks.end());
        current.push_back(piece);
        tile(result, limit, current, maxPieces, cells, covered, vocabulary);
        current.pop_back();
        for (const auto& b : blocks) covered.erase(b);
    }
}

inline std::vector<Tiling> candidateTilings(const GridSpec& grid, int maxPieces, int limit) {
    const int64_t C = grid.columnCount(), R = grid.rowCount();
    if (C > LayoutSuggester::kMaxTilingCells || R > LayoutSuggester::kMaxTilingCells ||
        C * R > LayoutSuggester::kMaxTilingCells)
        return {};
    std::set<CellRange> set;
    auto add = [&](const CellRange& r) {
        const bool inside = r.col >= 0 && r.row >= 0 && r.colSpan >= 1 && r.rowSpan >= 1 && r.colSpan <= C - r.col &&
                            r.rowSpan <= R - r.row;
        if (inside) set.insert(r);
    };
    for (const auto& zone : grid.zones()) add(zone.cells);
    for (int64_t c = 0; c < C; ++c) {
        add({c, 0, 1, R});
        for (int64_t r = 0; r < R; ++r) add({c, r, 1, 1});
    }
    for (int64_t r = 0; r < R; ++r) add({0, r, C, 1});
    add({0, 0, C, R});
    const std::vector<CellRange> vocabulary(set.begin(), set.end());
    std::vector<Block> cells;
    for (int64_t r = 0; r < R; ++r)
        for (int64_t c = 0; c < C; ++c) cells.push_back({c, r});
    std::vector<Tiling> result;
    Tiling current;
    std::set<Block> covered;
    tile(result, limit, current, maxPieces, cells, covered, vocabulary);
    return result;
}

// ---- Costs and assignment ---------------------------------------------------------------

inline Matrix costMatrix(const std::vector<WindowInfo>& windows, const std::vector<Rect>& pieces,
                         const ShapeWidths& widths, const Rect& visibleFrame, double k) {
    const double W = visibleFrame.width(), H = visibleFrame.height();
    const double D = std::sqrt(W * W + H * H);
    Matrix matrix;
    for (const auto& window : windows) {
        std::vector<double> row;
        for (const auto& piece : pieces) {
            const double pw = piece.width(), ph = piece.height();
            double widthTerm;
            if (window.shape == AppShape::utility) {
                widthTerm = 0.6 * pw / W;
            } else if (window.shape == AppShape::canvas) {
                widthTerm = (1 - pw / W) * 1.6;
            } else {
                double B;
                if (window.preferredWidth) B = std::min(std::max(400.0, *window.preferredWidth), W);
                else if (window.shape == AppShape::list) B = widths.list * k;
                else if (window.shape == AppShape::document) B = widths.document * k;
                else if (window.shape == AppShape::browser) B = widths.browser * k;
                else B = std::min(std::max(400.0, window.frame.width()), W);
                widthTerm = std::fabs(std::log(pw / B));
                if (pw < 0.7 * B) widthTerm += 0.5;
                if ((window.shape == AppShape::list || window.shape == AppShape::document) && ph < 0.6 * H)
                    widthTerm += 0.3;
            }
            const double focusTerm = window.isFocused ? -0.5 * pw * ph / (W * H) : 0.0;
            const double dx = piece.midX() - window.frame.midX(), dy = piece.midY() - window.frame.midY();
            const double distanceTerm = 0.15 * std::sqrt(dx * dx + dy * dy) / D;
            double cost = widthTerm + focusTerm + distanceTerm;
            if (std::isnan(cost)) cost = kInfinity;
            row.push_back(cost);
        }
        matrix.push_back(row);
    }
    return matrix;
}

inline double regret(const std::vector<double>& row) {
    if (row.empty()) return 0;
    const double r = *std::max_element(row.begin(), row.end()) - *std::min_element(row.begin(), row.end());
    return r > 0 ? r : 0;  // two infinities: no difference
}

inline void orderByRegret(std::vector<int>& windows, const Matrix& costs) {
    std::stable_sort(windows.begin(), windows.end(), [&](int a, int b) {
        return regret(costs[static_cast<size_t>(a)]) > regret(costs[static_cast<size_t>(b)]);
    });
}

inline std::pair<std::map<int, int>, double> solveAssignment(const Matrix& costs, int m) {
    const int n = static_cast<int>(costs.size());
    auto cost = [&](int w, int p) { return costs[static_cast<size_t>(w)][static_cast<size_t>(p)]; };
    std::map<int, int> piece;
    std::set<int> free;
    for (int p = 0; p < m; ++p) free.insert(p);
    auto cheapestFree = [&](int w) {
        int best = -1;
        for (int p : free)
            if (best < 0 || cost(w, p) < cost(w, best)) best = p;
        return best;
    };
    std::vector<int> order;
    for (int i = 0; i < n; ++i) order.push_back(i);
    ReferenceSuggester::orderByRegret(order, costs);
    for (int w : order) {
        const int p = cheapestFree(w);
        piece[w] = p;
        free.erase(p);
    }
    bool changed = true;
    while (changed) {
        changed = false;
        for (int i = 0; i < n; ++i) {
            for (int j = i + 1; j < n; ++j) {
                if (cost(i, piece[i]) + cost(j, piece[j]) - 1e-9 > cost(i, piece[j]) + cost(j, piece[i])) {
                    std::swap(piece[i], piece[j]);
                    changed = true;
                }
            }
            if (!free.empty()) {
                const int f = cheapestFree(i);
                if (cost(i, piece[i]) - 1e-9 > cost(i, f)) {
                    free.insert(piece[i]);
                    free.erase(f);
                    piece[i] = f;
                    changed = true;
                }
            }
        }
    }
    double total = 0;
    for (int i = 0; i < n; ++i) total += cost(i, piece[i]);
    return {piece, total};
}

// ---- Suggestions --------------------------------------------------------------------------

inline std::string keyPart(int index, const Rect& f) {
    auto number = [](double v) { return std::to_string(static_cast<long long>(std::trunc(v / 8))); };
    return std::to_string(index) + ":" + number(f.minX()) + "," + number(f.minY()) + "," + number(f.width()) + "," +
           number(f.height());
}

inline std::string key(const Suggestion& s) {
    std::string out;
    for (const auto& [i, f] : s.frames) out += (out.empty() ? "" : "|") + keyPart(i, f);
    return out;
}

inline std::optional<Suggestion> bestLayout(const std::vector<WindowInfo>& windows, const GridSpec& grid,
                                            const ShapeWidths& widths, const Learned& learned,
                                            const Rect& visibleFrame, double k) {
    const int n = static_cast<int>(windows.size());
    const double W = visibleFrame.width(), H = visibleFrame.height();
    std::optional<Suggestion> best;
    for (const auto& tiling : ReferenceSuggester::candidateTilings(grid, n + 2, 400)) {
        if (static_cast<int>(tiling.size()) < n) continue;
        std::vector<Rect> frames;
        bool small = false;
        for (const auto& piece : tiling) {
            frames.push_back(GridLayout::frame(piece, grid, visibleFrame));
            if (frames.back().width() < 480 || frames.back().height() < 450) small = true;
        }
        if (small) continue;
        Matrix costs = ReferenceSuggester::costMatrix(windows, frames, widths, visibleFrame, k);
        bool usesLearned = false;
        if (learned) {
            const auto answer = learned(grid, tiling);
            for (int w = 0; w < n; ++w) {
                const auto& id = windows[static_cast<size_t>(w)].bundleID;
                if (!id || !answer.count(*id)) continue;
                usesLearned = true;
                for (size_t p = 0; p < tiling.size(); ++p)
                    costs[static_cast<size_t>(w)][p] += tiling[p] == answer.at(*id) ? -1.5 : 0.4;
            }
        }
        const double bonus = usesLearned ? 0.3 : 0;
        const auto [assignment, total] = ReferenceSuggester::solveAssignment(costs, static_cast<int>(tiling.size()));
        std::set<int> used;
        for (const auto& [w, p] : assignment) used.insert(p);
        double empty = 0;
        for (size_t p = 0; p < tiling.size(); ++p)
            if (!used.count(static_cast<int>(p))) empty += 0.5 + 0.8 * (frames[p].width() * frames[p].height()) / (W * H);
        double score = total + empty + 0.02 * static_cast<double>(grid.columnCount() * grid.rowCount()) - bonus;
        if (std::isnan(score)) score = kInfinity;
        if (!best || score < best->score) {
            Suggestion s;
            s.grid = grid;
            s.pieces = tiling;
            s.assignment = assignment;
            for (const auto& [w, p] : assignment) s.frames[w] = frames[static_cast<size_t>(p)];
            s.score = score;
            s.usesLearned = usesLearned;
            best = s;
        }
    }
    return best;
}

inline std::vector<Suggestion> suggestRound(const std::vector<WindowInfo>& windows, const ShapeWidths& widths,
                                            const std::vector<GridSpec>& grids, int limit, const Learned& learned,
                                            const Rect& visibleFrame, double k) {
    if (!(visibleFrame.width() > 0) || windows.empty()) return {};
    const double aspect = visibleFrame.width() / std::max(1.0, visibleFrame.height());
    std::vector<Suggestion> layouts;
    for (const auto& grid : grids) {
        if (grid.family == "Ultrawide" && aspect < 2) continue;
        if (grid.family == "Portrait" && aspect >= 1) continue;
        if (auto s = ReferenceSuggester::bestLayout(windows, grid, widths, learned, visibleFrame, k)) layouts.push_back(*s);
    }
    std::stable_sort(layouts.begin(), layouts.end(), [](const auto& a, const auto& b) { return a.score < b.score; });
    std::vector<Suggestion> taken;
    std::set<std::string> seen;
    for (const auto& s : layouts) {
        if (static_cast<int>(taken.size()) >= limit) break;
        if (seen.insert(key(s)).second) taken.push_back(s);
    }
    return taken;
}

inline std::vector<Suggestion> suggest(const std::vector<WindowInfo>& windows, const ShapeWidths& widths,
                                       const std::vector<GridSpec>& grids, int limit, const Learned& learned,
                                       const Rect& visibleFrame, double k) {
    const int n = std::min(static_cast<int>(windows.size()), LayoutSuggester::maxPieces(visibleFrame));
    std::vector<Suggestion> result;
    for (int count : {n, n - 1}) {
        if (count <= 0 || static_cast<int>(result.size()) >= limit) continue;
        std::set<std::string> before;
        for (const auto& s : result) before.insert(s.grid.id);
        const std::vector<WindowInfo> stage(windows.begin(), windows.begin() + count);
        for (const auto& s : ReferenceSuggester::suggestRound(stage, widths, grids, limit, learned, visibleFrame, k))
            if (!before.count(s.grid.id)) result.push_back(s);
    }
    if (static_cast<int>(result.size()) > limit) result.resize(static_cast<size_t>(limit));
    return result;
}

} // namespace qb::ReferenceSuggester
