// The fast suggester against the plain transcription in Support/ReferenceSuggester.h, on
// seeded random inputs: the same suggestions, scores and order, the same tilings, the same
// assignments, and the same calls of the learned-corrections callback.
#include "WindowCore/LayoutSuggester.h"

#include "Support/ReferenceSuggester.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>

namespace qb {
namespace {

using LayoutSuggester::Learned;
using LayoutSuggester::WindowInfo;

class Inputs {
public:
    explicit Inputs(unsigned seed) : rng_(seed) {}

    int integer(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    double real(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng_); }
    bool chance(double p) { return std::bernoulli_distribution(p)(rng_); }

    Rect visibleFrame() {
        static const Size sizes[] = {{1920, 1055}, {1512, 949},  {2560, 1415}, {3440, 1415}, {5120, 1415},
                                     {1080, 1895}, {1440, 875},  {3840, 2135}, {5120, 2880}};
        const Size s = chance(0.8) ? sizes[integer(0, 8)] : Size{std::round(real(500, 6000)), std::round(real(400, 2500))};
        return Rect(chance(0.5) ? 0 : std::round(real(-3000, 3000)), chance(0.5) ? 0 : real(0, 60), s.width, s.height);
    }

    GridSpec grid(int index) {
        GridSpec g;
        g.id = "g" + std::to_string(index % 7);  // repeated ids exercise the second stage's filter
        static const char* families[] = {"Classic", "Ultrawide", "Portrait", "For This Screen", "Custom"};
        g.family = families[integer(0, 4)];
        if (chance(0.15)) {
            // Small grids with every domino and square as a zone: hundreds of tilings, so
            // the 400-tiling limit decides which are weighed.
            const int columns = integer(3, 5), rows = integer(3, 4);
            g.columns.assign(static_cast<size_t>(columns), 1.0);
            g.rows.assign(static_cast<size_t>(rows), 1.0);
            for (int64_t r = 0; r < rows; ++r)
                for (int64_t c = 0; c < columns; ++c)
                    for (auto [cs, rs] : {std::pair<int64_t, int64_t>{2, 1}, {1, 2}, {2, 2}})
                        if (c + cs <= columns && r + rs <= rows && chance(0.8))
                            g.explicitZones.push_back({"z", {c, r, cs, rs}});
            return g;
        }
        const bool wide = chance(0.04);
        const int columns = wide ? integer(9, 13) : integer(chance(0.03) ? 0 : 1, 8);
        const int rows = wide ? 5 + (columns < 11) * 2 : integer(chance(0.03) ? 0 : 1, 6);
        for (int c = 0; c < columns; ++c) g.columns.push_back(chance(0.7) ? 1 : real(0.5, 3));
        for (int r = 0; r < rows; ++r) g.rows.push_back(chance(0.7) ? 1 : real(0.5, 3));
        if (chance(0.3)) g.gap = integer(0, 12);
        if (chance(0.3)) g.margin = integer(0, 12);
        if (chance(0.6)) {
            const int zones = integer(1, wide ? 4 : 14);
            for (int z = 0; z < zones; ++z) {
                CellRange r;
                r.col = integer(0, std::max(0, columns - 1));
                r.row = integer(0, std::max(0, rows - 1));
                r.colSpan = integer(1, std::max(1, columns - static_cast<int>(r.col)));
                r.rowSpan = integer(1, std::max(1, rows - static_cast<int>(r.row)));
                if (chance(0.05)) r.colSpan = integer(-1, 0);      // hand-edited nonsense
                if (chance(0.05)) r.col = columns + integer(-1, 2);  // reaching past the grid
                g.explicitZones.push_back({"z" + std::to_string(z), r});
            }
        }
        return g;
    }

    WindowInfo window(const Rect& v, int index) {
        WindowInfo w;
        const int shape = integer(0, 5);
        if (shape < 5) w.shape = AppShapes::allCases[static_cast<size_t>(shape)];
        const double width = real(200, std::max(300.0, v.width())), height = real(150, std::max(200.0, v.height()));
        w.frame = Rect(v.minX() + real(-200, v.width()), v.minY() + real(-100, v.height()), width, height);
        w.isFocused = index == 0 && chance(0.7);
        if (chance(0.8)) w.bundleID = "app" + std::to_string(integer(0, 4));
        if (chance(0.15)) w.preferredWidth = real(100, 6000);
        return w;
    }

    ShapeWidths widths() {
        ShapeWidths w;
        if (chance(0.25)) {
            w.list = real(50, 300);
            w.document = real(100, 400);
            w.browser = real(150, 500);
        }
        if (chance(0.05)) w.document = 0;
        if (chance(0.05)) w.browser = -20;
        return w;
    }

private:
    std::mt19937 rng_;
};

// A deterministic learned look-up: answers for some tilings, naming cells of the tiling
// itself or elsewhere, and records every call.
struct LearnedLog {
    std::vector<std::pair<std::string, std::vector<CellRange>>> calls;
    unsigned salt = 0;

    Learned callback() {
        return [this](const GridSpec& g, const std::vector<CellRange>& pieces) {
            calls.emplace_back(g.id, pieces);
            std::map<std::string, CellRange> answer;
            const size_t h = std::hash<std::string>{}(g.id + "|" + LayoutSuggester::pieceSignature(pieces)) ^ salt;
            if (h % 2 == 0 && !pieces.empty()) {
                answer["app" + std::to_string(h / 3 % 4)] = pieces[h / 15 % pieces.size()];
                if (h % 5 == 0) answer["app" + std::to_string(h / 7 % 5)] = CellRange{0, 0, 1, 1};
            }
            return answer;
        };
    }
};

TEST(LayoutSuggesterReference, SuggestionsEqualThePlainTranscription) {
    int nonEmpty = 0, learnedUsed = 0, secondStage = 0, limitReached = 0;
    for (unsigned seed = 1; seed <= 400; ++seed) {
        Inputs in(seed);
        const Rect v = in.visibleFrame();
        std::vector<GridSpec> grids;
        const int gridCount = in.integer(0, 8);
        for (int i = 0; i < gridCount; ++i) grids.push_back(in.grid(i));
        std::vector<WindowInfo> windows;
        const int windowCount = in.integer(0, 10);
        for (int i = 0; i < windowCount; ++i) windows.push_back(in.window(v, i));
        const ShapeWidths widths = in.widths();
        const double k = in.chance(0.7) ? 4.3 : in.real(2, 8);
        const int limit = in.integer(1, 4);
        const bool withLearned = in.chance(0.5);

        LearnedLog fastLog, plainLog;
        fastLog.salt = plainLog.salt = seed;
        const auto fast = LayoutSuggester::suggest(windows, widths, grids, limit,
                                                   withLearned ? fastLog.callback() : Learned{}, v, k);
        const auto plain = ReferenceSuggester::suggest(windows, widths, grids, limit,
                                                       withLearned ? plainLog.callback() : Learned{}, v, k);
        ASSERT_EQ(fast.size(), plain.size()) << "seed " << seed;
        for (size_t i = 0; i < fast.size(); ++i) {
            EXPECT_EQ(fast[i].grid.id, plain[i].grid.id) << "seed " << seed << " #" << i;
            EXPECT_EQ(fast[i].pieces, plain[i].pieces) << "seed " << seed << " #" << i;
            EXPECT_EQ(fast[i].assignment, plain[i].assignment) << "seed " << seed << " #" << i;
            EXPECT_EQ(fast[i].frames, plain[i].frames) << "seed " << seed << " #" << i;
            EXPECT_EQ(fast[i].score, plain[i].score) << "seed " << seed << " #" << i;  // exactly
            EXPECT_EQ(fast[i].usesLearned, plain[i].usesLearned) << "seed " << seed << " #" << i;
            EXPECT_EQ(fast[i], plain[i]) << "seed " << seed << " #" << i;
            learnedUsed += fast[i].usesLearned;
        }
        EXPECT_EQ(fastLog.calls, plainLog.calls) << "seed " << seed;
        nonEmpty += !fast.empty();
        const int n = std::min(windowCount, LayoutSuggester::maxPieces(v));
        bool reached = false;
        for (const auto& g : grids)
            reached = reached || LayoutSuggester::candidateTilings(g, n + 2, 400).size() == 400;
        limitReached += reached && !fast.empty();
        if (!fast.empty() && fast.back().assignment.size() < fast.front().assignment.size()) ++secondStage;
    }
    // The inputs reach the interesting paths.
    std::printf("non-empty %d, learned %d, second stage %d, 400 tilings %d\n", nonEmpty, learnedUsed, secondStage,
                limitReached);
    EXPECT_GT(nonEmpty, 150);
    EXPECT_GT(learnedUsed, 20);
    EXPECT_GT(secondStage, 10);
    EXPECT_GT(limitReached, 10);
}

TEST(LayoutSuggesterReference, TilingsEqualThePlainTranscription) {
    int atLimit = 0;
    for (unsigned seed = 1; seed <= 300; ++seed) {
        Inputs in(seed * 7919);
        const GridSpec g = in.grid(0);
        const int maxPieces = in.integer(0, 10), limit = in.chance(0.3) ? in.integer(0, 20) : 400;
        const auto fast = LayoutSuggester::candidateTilings(g, maxPieces, limit);
        EXPECT_EQ(fast, ReferenceSuggester::candidateTilings(g, maxPieces, limit)) << "seed " << seed;
        atLimit += limit > 0 && static_cast<int>(fast.size()) == limit;
    }
    // Which tilings a limit keeps depends on the order of the search: it must be the same.
    std::printf("at the limit %d\n", atLimit);
    EXPECT_GE(atLimit, 30);
}

TEST(LayoutSuggesterReference, AssignmentsEqualThePlainTranscription) {
    const double inf = std::numeric_limits<double>::infinity();
    for (unsigned seed = 1; seed <= 300; ++seed) {
        Inputs in(seed * 104729);
        const int n = in.integer(0, 8), m = n + in.integer(0, 3);
        LayoutSuggester::CostMatrix costs(static_cast<size_t>(n));
        for (auto& row : costs)
            for (int p = 0; p < m; ++p)
                // Small integers make exact ties common; some infinities.
                row.push_back(in.chance(0.05) ? inf : in.chance(0.5) ? in.integer(0, 4) : in.real(-2, 3));
        const auto fast = LayoutSuggester::solveAssignment(costs, m);
        const auto [pieces, total] = ReferenceSuggester::solveAssignment(costs, m);
        EXPECT_EQ(fast.pieces, pieces) << "seed " << seed;
        EXPECT_EQ(fast.total, total) << "seed " << seed;
        std::vector<int> a(static_cast<size_t>(n)), b;
        for (int i = 0; i < n; ++i) a[static_cast<size_t>(i)] = i;
        b = a;
        LayoutSuggester::orderByRegret(a, costs);
        ReferenceSuggester::orderByRegret(b, costs);
        EXPECT_EQ(a, b) << "seed " << seed;
    }
}

} // namespace
} // namespace qb
