#include "WindowCore/PlacementCost.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qb::LayoutSuggester {

namespace detail {

namespace {
constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kMargin = 1e-9;

double regretOf(const double* row, int m) {
    if (m == 0) return 0;
    double lo = row[0], hi = row[0];
    for (int p = 1; p < m; ++p) {
        lo = std::min(lo, row[p]);
        hi = std::max(hi, row[p]);
    }
    // Equal extremes (also two infinities, whose difference is not a number) mean that no
    // piece is better than another.
    const double r = hi - lo;
    return r > 0 ? r : 0;
}

// The cheapest free piece; the first in index order on exact ties.
int cheapestFree(const double* row, int m, const uint8_t* isFree) {
    int best = -1;
    for (int p = 0; p < m; ++p) {
        if (!isFree[p]) continue;
        if (best < 0 || row[p] < row[best]) best = p;
    }
    return best;
}
} // namespace

CostModel::CostModel(const std::vector<WindowInfo>& windows, const ShapeWidths& widths, const Rect& visibleFrame,
                     double k)
    : w_(visibleFrame.width()), h_(visibleFrame.height()) {
    diagonal_ = std::sqrt(w_ * w_ + h_ * h_);
    area_ = w_ * h_;
    windows_.reserve(windows.size());
    for (const auto& info : windows) {
        Window w;
        w.focused = info.isFocused;
        w.midX = info.frame.midX();
        w.midY = info.frame.midY();
        const auto shape = info.shape;
        if (shape == AppShape::utility) {
            w.kind = Kind::utility;
        } else if (shape == AppShape::canvas) {
            w.kind = Kind::canvas;
        } else {
            w.kind = Kind::width;
            w.wantsHeight = shape == AppShape::list || shape == AppShape::document;
            if (info.preferredWidth) w.target = std::min(std::max(400.0, *info.preferredWidth), w_);
            else if (shape == AppShape::list) w.target = widths.list * k;
            else if (shape == AppShape::document) w.target = widths.document * k;
            else if (shape == AppShape::browser) w.target = widths.browser * k;
            else w.target = std::min(std::max(400.0, info.frame.width()), w_);
        }
        windows_.push_back(w);
    }
}

double CostModel::cost(size_t window, const Rect& piece) const {
    const Window& w = windows_[window];
    const double pw = piece.width(), ph = piece.height();
    double widthTerm;
    switch (w.kind) {
    case Kind::utility: widthTerm = 0.6 * pw / w_; break;
    case Kind::canvas: widthTerm = (1 - pw / w_) * 1.6; break;
    default:
        widthTerm = std::fabs(std::log(pw / w.target));
        if (pw < 0.7 * w.target) widthTerm += 0.5;
        if (w.wantsHeight && ph < 0.6 * h_) widthTerm += 0.3;
        break;
    }
    const double focusTerm = w.focused ? -0.5 * pw * ph / area_ : 0.0;
    const double dx = piece.midX() - w.midX, dy = piece.midY() - w.midY;
    const double distanceTerm = 0.15 * std::sqrt(dx * dx + dy * dy) / diagonal_;
    const double c = widthTerm + focusTerm + distanceTerm;
    return std::isnan(c) ? kInfinity : c;
}

void AssignmentScratch::reserve(int windows, int pieces) {
    if (static_cast<int>(order.size()) < windows) {
        order.resize(static_cast<size_t>(windows));
        regret.resize(static_cast<size_t>(windows));
    }
    if (static_cast<int>(isFree.size()) < pieces) isFree.resize(static_cast<size_t>(pieces));
}

double solveAssignment(const double* c, int n, int m, int* pieceOf, AssignmentScratch& s) {
    s.reserve(n, m);
    int* order = s.order.data();
    double* regret = s.regret.data();
    uint8_t* isFree = s.isFree.data();

    // Stable insertion sort by decreasing regret: the windows are few.
    for (int i = 0; i < n; ++i) {
        const double r = regretOf(c + static_cast<ptrdiff_t>(i) * m, m);
        int j = i;
        while (j > 0 && regret[j - 1] < r) {
            regret[j] = regret[j - 1];
            order[j] = order[j - 1];
            --j;
        }
        regret[j] = r;
        order[j] = i;
    }

    std::fill(isFree, isFree + m, uint8_t{1});
    int freeCount = m;
    for (int k = 0; k < n; ++k) {
        const int w = order[k];
        const int p = cheapestFree(c + static_cast<ptrdiff_t>(w) * m, m, isFree);
        pieceOf[w] = p;
        isFree[p] = 0;
        --freeCount;
    }

    bool changed = true;
    while (changed) {
        changed = false;
        for (int i = 0; i < n; ++i) {
            const double* ci = c + static_cast<ptrdiff_t>(i) * m;
            for (int j = i + 1; j < n; ++j) {
                const double* cj = c + static_cast<ptrdiff_t>(j) * m;
                const int a = pieceOf[i], b = pieceOf[j];
                if (ci[a] + cj[b] - kMargin > ci[b] + cj[a]) {
                    pieceOf[i] = b;
                    pieceOf[j] = a;
                    changed = true;
                }
            }
            if (freeCount > 0) {
                const int f = cheapestFree(ci, m, isFree);
                if (ci[pieceOf[i]] - kMargin > ci[f]) {
                    isFree[pieceOf[i]] = 1;
                    isFree[f] = 0;
                    pieceOf[i] = f;
                    changed = true;
                }
            }
        }
    }

    double total = 0;
    for (int i = 0; i < n; ++i) total += c[static_cast<ptrdiff_t>(i) * m + pieceOf[i]];
    return total;
}

} // namespace detail

CostMatrix costMatrix(const std::vector<WindowInfo>& windows, const std::vector<Rect>& pieceFrames,
                      const ShapeWidths& widths, const Rect& visibleFrame, double pointsPerMillimetre) {
    detail::CostModel model(windows, widths, visibleFrame, pointsPerMillimetre);
    CostMatrix costs(windows.size());
    for (size_t w = 0; w < windows.size(); ++w) {
        costs[w].reserve(pieceFrames.size());
        for (const auto& piece : pieceFrames) costs[w].push_back(model.cost(w, piece));
    }
    return costs;
}

Assignment solveAssignment(const CostMatrix& costs, int pieceCount) {
    const int n = static_cast<int>(costs.size());
    Assignment result;
    if (n == 0) return result;
    bool valid = pieceCount >= n;
    for (const auto& row : costs) valid = valid && static_cast<int>(row.size()) >= pieceCount;
    if (!valid) {
        result.total = detail::kInfinity;
        return result;
    }
    std::vector<double> flat;
    flat.reserve(static_cast<size_t>(n) * static_cast<size_t>(pieceCount));
    for (const auto& row : costs) flat.insert(flat.end(), row.begin(), row.begin() + pieceCount);
    std::vector<int> pieceOf(static_cast<size_t>(n));
    detail::AssignmentScratch scratch;
    result.total = detail::solveAssignment(flat.data(), n, pieceCount, pieceOf.data(), scratch);
    for (int i = 0; i < n; ++i) result.pieces[i] = pieceOf[static_cast<size_t>(i)];
    return result;
}

void orderByRegret(std::vector<int>& windows, const CostMatrix& costs) {
    auto regret = [&](int w) {
        const auto& row = costs[static_cast<size_t>(w)];
        return detail::regretOf(row.data(), static_cast<int>(row.size()));
    };
    std::stable_sort(windows.begin(), windows.end(), [&](int a, int b) { return regret(a) > regret(b); });
}

} // namespace qb::LayoutSuggester
