#include "WindowCore/LayoutSuggester.h"

#include "WindowCore/Format.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <set>

namespace qb::LayoutSuggester {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kLearnedBonus = 0.3;
constexpr double kLearnedHere = -1.5;
constexpr double kLearnedElsewhere = 0.4;

std::string keyNumber(double v) {
    const double t = std::trunc(v / 8);
    if (std::fabs(t) < 9e18) return std::to_string(static_cast<long long>(t));
    // Only a grid with absurd margins gets here; adding 0 writes −0 as 0.
    return format("%.0f", t + 0.0);
}

std::string framePart(int index, const Rect& f) {
    return std::to_string(index) + ":" + keyNumber(f.minX()) + "," + keyNumber(f.minY()) + "," +
           keyNumber(f.width()) + "," + keyNumber(f.height());
}

// What one grid needs for every stage: its vocabulary, the frame of every vocabulary piece,
// whether the piece is large enough, its cost when left empty, and each window's cost in it.
struct PreparedGrid {
    const GridSpec* grid = nullptr;
    std::unique_ptr<detail::TilingVocabulary> vocabulary;
    std::vector<Rect> frames;
    std::vector<uint8_t> fits;
    std::vector<double> emptyCost;
    // Window-major: costs[w * pieceCount + piece]; filled for pieces that fit.
    std::vector<double> costs;
    size_t pieceCount = 0;
    int fitting = 0;
    double cellTerm = 0;
};

// The best tiling of one grid for one stage, as indices.
struct Best {
    bool found = false;
    double score = 0;
    bool usesLearned = false;
    std::vector<int> pieces;
    std::vector<int> pieceOf;
};

class Planner {
public:
    Planner(const std::vector<WindowInfo>& windows, const ShapeWidths& widths, const Learned& learned,
            const Rect& visibleFrame, double pointsPerMillimetre)
        : windows_(windows), learned_(learned), area_(visibleFrame),
          model_(windows, widths, visibleFrame, pointsPerMillimetre) {}

    void prepare(PreparedGrid& g, const GridSpec& grid) const {
        g.grid = &grid;
        g.vocabulary = std::make_unique<detail::TilingVocabulary>(grid);
        const auto& pieces = g.vocabulary->pieces();
        g.pieceCount = pieces.size();
        const auto edges = GridLayout::edges(grid, area_);
        const double W = area_.width(), H = area_.height();
        g.frames.resize(g.pieceCount);
        g.fits.resize(g.pieceCount);
        g.emptyCost.resize(g.pieceCount);
        g.costs.assign(windows_.size() * g.pieceCount, 0.0);
        g.fitting = 0;
        for (size_t v = 0; v < g.pieceCount; ++v) {
            const Rect f = GridLayout::frame(pieces[v], edges, area_);
            g.frames[v] = f;
            const bool fits = !(f.width() < kPieceMinWidth || f.height() < kPieceMinHeight);
            g.fits[v] = fits;
            if (!fits) continue;
            ++g.fitting;
            g.emptyCost[v] = 0.5 + 0.8 * (f.width() * f.height()) / (W * H);
            for (size_t w = 0; w < windows_.size(); ++w) g.costs[w * g.pieceCount + v] = model_.cost(w, f);
        }
        g.cellTerm = 0.02 * static_cast<double>(grid.columnCount() * grid.rowCount());
    }

    // The best layout of a prepared grid for the first n windows.
    Best best(const PreparedGrid& g, int n) {
        Best best;
        // No tiling of fewer large-enough pieces than windows can qualify.
        if (n <= 0 || g.fitting < n) return best;
        const auto& vocabulary = g.vocabulary->pieces();
        const size_t stride = g.pieceCount;
        // Tilings with fewer pieces than windows or a piece too small are only counted.
        const detail::TilingFilter filter{g.fits.data(), n};
        g.vocabulary->search(n + 2, kTilingLimit, tilingScratch_, filter, [&](const int* pieces, int count) {
            // Grids of more than 64 cells hand over every tiling.
            if (count < n) return;
            for (int j = 0; j < count; ++j)
                if (!g.fits[static_cast<size_t>(pieces[j])]) return;

            matrix_.resize(static_cast<size_t>(n) * static_cast<size_t>(count));
            for (int w = 0; w < n; ++w) {
                const double* row = g.costs.data() + static_cast<size_t>(w) * stride;
                double* out = matrix_.data() + static_cast<size_t>(w) * static_cast<size_t>(count);
                for (int j = 0; j < count; ++j) out[j] = row[pieces[j]];
            }

            bool usesLearned = false;
            if (learned_) {
                tiling_.clear();
                for (int j = 0; j < count; ++j) tiling_.push_back(vocabulary[static_cast<size_t>(pieces[j])]);
                const auto answer = learned_(*g.grid, tiling_);
                if (!answer.empty()) {
                    for (int w = 0; w < n; ++w) {
                        const auto& bundleID = windows_[static_cast<size_t>(w)].bundleID;
                        if (!bundleID) continue;
                        const auto it = answer.find(*bundleID);
                        if (it == answer.end()) continue;
                        usesLearned = true;
                        double* out = matrix_.data() + static_cast<size_t>(w) * static_cast<size_t>(count);
                        for (int j = 0; j < count; ++j)
                            out[j] += tiling_[static_cast<size_t>(j)] == it->second ? kLearnedHere : kLearnedElsewhere;
                    }
                }
            }

            pieceOf_.resize(static_cast<size_t>(n));
            const double total = detail::solveAssignment(matrix_.data(), n, count, pieceOf_.data(), scratch_);
            taken_.assign(static_cast<size_t>(count), 0);
            for (int w = 0; w < n; ++w) taken_[static_cast<size_t>(pieceOf_[static_cast<size_t>(w)])] = 1;
            double empty = 0;
            for (int j = 0; j < count; ++j)
                if (!taken_[static_cast<size_t>(j)]) empty += g.emptyCost[static_cast<size_t>(pieces[j])];
            double score = total + empty + g.cellTerm - (usesLearned ? kLearnedBonus : 0.0);
            if (std::isnan(score)) score = kInfinity;

            if (!best.found || score < best.score) {
                best.found = true;
                best.score = score;
                best.usesLearned = usesLearned;
                best.pieces.assign(pieces, pieces + count);
                best.pieceOf.assign(pieceOf_.begin(), pieceOf_.end());
            }
        });
        return best;
    }

    static std::string key(const PreparedGrid& g, const Best& b) {
        std::string key;
        for (size_t w = 0; w < b.pieceOf.size(); ++w) {
            if (w) key += "|";
            key += framePart(static_cast<int>(w), g.frames[static_cast<size_t>(b.pieces[static_cast<size_t>(b.pieceOf[w])])]);
        }
        return key;
    }

    static Suggestion materialize(const PreparedGrid& g, const Best& b) {
        Suggestion s;
        s.grid = *g.grid;
        const auto& vocabulary = g.vocabulary->pieces();
        s.pieces.reserve(b.pieces.size());
        for (int p : b.pieces) s.pieces.push_back(vocabulary[static_cast<size_t>(p)]);
        for (size_t w = 0; w < b.pieceOf.size(); ++w) {
            const int piece = b.pieceOf[w];
            s.assignment[static_cast<int>(w)] = piece;
            s.frames[static_cast<int>(w)] = g.frames[static_cast<size_t>(b.pieces[static_cast<size_t>(piece)])];
        }
        s.score = b.score;
        s.usesLearned = b.usesLearned;
        return s;
    }

    // One stage over prepared grids, with the first n windows.
    std::vector<Suggestion> round(const std::vector<PreparedGrid>& grids, int n, int limit) {
        std::vector<std::pair<const PreparedGrid*, Best>> layouts;
        for (const auto& g : grids) {
            Best b = best(g, n);
            if (b.found) layouts.emplace_back(&g, std::move(b));
        }
        std::stable_sort(layouts.begin(), layouts.end(),
                         [](const auto& a, const auto& b) { return a.second.score < b.second.score; });
        std::vector<Suggestion> taken;
        std::set<std::string> seen;
        for (const auto& [g, b] : layouts) {
            if (static_cast<int>(taken.size()) >= limit) break;
            if (!seen.insert(key(*g, b)).second) continue;
            taken.push_back(materialize(*g, b));
        }
        return taken;
    }

private:
    const std::vector<WindowInfo>& windows_;
    const Learned& learned_;
    Rect area_;
    detail::CostModel model_;
    // Scratch kept across tilings and grids, so that the search allocates nothing per step.
    detail::TilingScratch tilingScratch_;
    std::vector<double> matrix_;
    std::vector<int> pieceOf_;
    std::vector<uint8_t> taken_;
    std::vector<CellRange> tiling_;
    detail::AssignmentScratch scratch_;
};

bool isCandidate(const GridSpec& grid, double aspect) {
    if (grid.family == "Ultrawide" && aspect < 2) return false;
    if (grid.family == "Portrait" && aspect >= 1) return false;
    return true;
}

std::vector<PreparedGrid> prepareCandidates(const Planner& planner, const std::vector<GridSpec>& grids,
                                            const Rect& visibleFrame) {
    const double aspect = visibleFrame.width() / std::max(1.0, visibleFrame.height());
    std::vector<PreparedGrid> prepared;
    prepared.reserve(grids.size());
    for (const auto& grid : grids) {
        if (!isCandidate(grid, aspect)) continue;
        prepared.emplace_back();
        planner.prepare(prepared.back(), grid);
    }
    return prepared;
}

std::vector<WindowInfo> front(const std::vector<WindowInfo>& windows, size_t n) {
    return std::vector<WindowInfo>(windows.begin(), windows.begin() + static_cast<ptrdiff_t>(std::min(n, windows.size())));
}

} // namespace

int maxPieces(const Rect& visibleFrame) {
    const double q = std::trunc(visibleFrame.width() * visibleFrame.height() / 440000);
    if (!(q >= 2)) return 2;
    if (q > 8) return 8;
    return static_cast<int>(q);
}

std::vector<Suggestion> suggest(const std::vector<WindowInfo>& windows, const ShapeWidths& widths,
                                const std::vector<GridSpec>& grids, int limit, const Learned& learned,
                                const Rect& visibleFrame, double pointsPerMillimetre) {
    const int n = static_cast<int>(std::min<size_t>(windows.size(), static_cast<size_t>(maxPieces(visibleFrame))));
    std::vector<Suggestion> result;
    if (n <= 0 || !(visibleFrame.width() > 0)) return result;

    // Both stages use the same grids and the same per-window costs: prepare them once.
    const auto stageWindows = front(windows, static_cast<size_t>(n));
    Planner planner(stageWindows, widths, learned, visibleFrame, pointsPerMillimetre);
    const auto prepared = prepareCandidates(planner, grids, visibleFrame);

    for (int count : {n, n - 1}) {
        if (count <= 0 || static_cast<int>(result.size()) >= limit) break;
        std::set<std::string> before;
        for (const auto& s : result) before.insert(s.grid.id);
        for (auto& s : planner.round(prepared, count, limit))
            if (!before.count(s.grid.id)) result.push_back(std::move(s));
    }
    if (static_cast<int>(result.size()) > limit) result.resize(static_cast<size_t>(std::max(limit, 0)));
    return result;
}

std::vector<Suggestion> suggestRound(const std::vector<WindowInfo>& windows, const ShapeWidths& widths,
                                     const std::vector<GridSpec>& grids, int limit, const Learned& learned,
                                     const Rect& visibleFrame, double pointsPerMillimetre) {
    if (!(visibleFrame.width() > 0) || windows.empty()) return {};
    Planner planner(windows, widths, learned, visibleFrame, pointsPerMillimetre);
    const auto prepared = prepareCandidates(planner, grids, visibleFrame);
    return planner.round(prepared, static_cast<int>(windows.size()), limit);
}

std::optional<Suggestion> bestLayout(const std::vector<WindowInfo>& windows, const GridSpec& grid,
                                     const ShapeWidths& widths, const Learned& learned, const Rect& visibleFrame,
                                     double pointsPerMillimetre) {
    Planner planner(windows, widths, learned, visibleFrame, pointsPerMillimetre);
    PreparedGrid prepared;
    planner.prepare(prepared, grid);
    const Best b = planner.best(prepared, static_cast<int>(windows.size()));
    if (!b.found) return std::nullopt;
    return Planner::materialize(prepared, b);
}

std::string frameKey(int index, const Suggestion& suggestion) {
    const auto it = suggestion.frames.find(index);
    if (it == suggestion.frames.end()) return {};
    return framePart(index, it->second);
}

std::string suggestionKey(const Suggestion& suggestion) {
    std::string key;
    for (const auto& [index, frame] : suggestion.frames) {
        if (!key.empty()) key += "|";
        key += framePart(index, frame);
    }
    return key;
}

std::optional<std::map<int, Rect>> assign(const std::vector<WindowInfo>& windows, const std::vector<CellRange>& pieces,
                                          const GridSpec& grid, const ShapeWidths& widths, const Rect& visibleFrame,
                                          double pointsPerMillimetre) {
    if (windows.empty() || windows.size() > pieces.size()) return std::nullopt;
    std::vector<Rect> frames;
    frames.reserve(pieces.size());
    for (const auto& piece : pieces) frames.push_back(GridLayout::frame(piece, grid, visibleFrame));
    const auto costs = costMatrix(windows, frames, widths, visibleFrame, pointsPerMillimetre);
    const auto assignment = solveAssignment(costs, static_cast<int>(pieces.size()));
    std::map<int, Rect> result;
    for (const auto& [window, piece] : assignment.pieces) result[window] = frames[static_cast<size_t>(piece)];
    return result;
}

std::string pieceSignature(const std::vector<CellRange>& pieces) {
    std::vector<std::string> texts;
    texts.reserve(pieces.size());
    for (const auto& p : pieces)
        texts.push_back(std::to_string(p.col) + "," + std::to_string(p.row) + "," + std::to_string(p.colSpan) + "," +
                        std::to_string(p.rowSpan));
    std::sort(texts.begin(), texts.end());
    std::string out;
    for (size_t i = 0; i < texts.size(); ++i) {
        if (i) out += ";";
        out += texts[i];
    }
    return out;
}

} // namespace qb::LayoutSuggester
