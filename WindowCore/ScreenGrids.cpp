#include "WindowCore/ScreenGrids.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace qb::ScreenSuggestions {

namespace {

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    std::string current;
    for (char ch : text) {
        if (ch == separator) {
            if (!current.empty()) pieces.push_back(current);
            current.clear();
        } else {
            current += ch;
        }
    }
    if (!current.empty()) pieces.push_back(current);
    return pieces;
}

// Digits only, optionally after one "+", within the signed 64-bit range.
std::optional<int64_t> parseInteger(const std::string& text) {
    size_t i = 0;
    if (i < text.size() && text[i] == '+') ++i;
    if (i == text.size()) return std::nullopt;
    uint64_t value = 0;
    const auto limit = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    for (; i < text.size(); ++i) {
        const char ch = text[i];
        if (ch < '0' || ch > '9') return std::nullopt;
        const auto digit = static_cast<uint64_t>(ch - '0');
        if (value > (limit - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return static_cast<int64_t>(value);
}

Zone zone(std::string name, int64_t col, int64_t row, int64_t colSpan, int64_t rowSpan) {
    return Zone{std::move(name), CellRange{col, row, colSpan, rowSpan}};
}

GridSpec base(const std::string& identifier, std::string name, std::vector<double> columns, std::vector<double> rows) {
    GridSpec g;
    g.id = identifier;
    g.name = std::move(name);
    g.family = family;
    g.columns = std::move(columns);
    g.rows = std::move(rows);
    return g;
}

std::vector<double> ones(int64_t n) { return std::vector<double>(static_cast<size_t>(n), 1.0); }

std::string num(int64_t n) { return std::to_string(n); }

// Clamps before converting so that no display size can overflow the integer.
int64_t toInt(double v) {
    if (!(v > -1e9)) return -1'000'000'000;
    if (v > 1e9) return 1'000'000'000;
    return static_cast<int64_t>(v);
}

} // namespace

std::vector<std::string> identifiers(const Display& display) {
    const double w = display.visibleFrame.width() > 0 ? display.visibleFrame.width() : display.frame.width();
    const double h = display.visibleFrame.height() > 0 ? display.visibleFrame.height() : display.frame.height();
    const int64_t c = toInt(std::floor(h / 650));

    std::vector<std::string> ids;
    if (h > w) {
        const int64_t k = std::clamp<int64_t>(c, 2, 4);
        ids = {"auto-rows-" + num(k), "auto-grid-2x" + num(k)};
    } else {
        const int64_t e = toInt(std::round(w / 1000));
        const int64_t f = std::clamp<int64_t>(e, 2, 6);
        const int64_t r = std::clamp<int64_t>(c, 1, 3);
        const int64_t s = c >= 2 ? r : 2;
        const int64_t g = f | 1;
        ids = {"auto-cols-" + num(f), "auto-focus-" + num(g), "auto-grid-" + num(f) + "x" + num(s),
               "auto-main-" + num(s)};
        if (e >= 4) ids.push_back("auto-cols-" + num(f - 1));
        if (c >= 3) ids.push_back("auto-grid-" + num(f) + "x" + num(r - 1));
    }

    std::vector<std::string> unique;
    for (auto& id : ids)
        if (std::find(unique.begin(), unique.end(), id) == unique.end()) unique.push_back(id);
    return unique;
}

std::vector<GridSpec> grids(const Display& display) {
    std::vector<GridSpec> result;
    for (const auto& id : identifiers(display))
        if (auto g = grid(id)) result.push_back(std::move(*g));
    return result;
}

std::optional<GridSpec> grid(const std::string& identifier) {
    const auto pieces = split(identifier, '-');
    if (pieces.size() != 3 || pieces[0] != "auto") return std::nullopt;
    const std::string& kind = pieces[1];

    if (kind == "grid") {
        std::vector<int64_t> numbers;
        for (const auto& piece : split(pieces[2], 'x'))
            if (auto n = parseInteger(piece)) numbers.push_back(*n);
        if (numbers.size() != 2) return std::nullopt;
        const int64_t c = numbers[0], r = numbers[1];
        if (c < 1 || c > 6 || r < 1 || r > 4) return std::nullopt;
        return base(identifier, num(c) + " × " + num(r) + " Grid", ones(c), ones(r));
    }

    if (kind != "cols" && kind != "rows" && kind != "focus" && kind != "main") return std::nullopt;
    const auto parsed = parseInteger(pieces[2]);
    if (!parsed) return std::nullopt;
    const int64_t n = *parsed;

    if (kind == "cols") {
        if (n < 2 || n > 8) return std::nullopt;
        GridSpec g = base(identifier, num(n) + " Columns", ones(n), {1.0});
        for (int64_t i = 1; i <= n; ++i) g.explicitZones.push_back(zone("Column " + num(i), i - 1, 0, 1, 1));
        if (n % 2 == 0) {
            g.explicitZones.push_back(zone("Left Half", 0, 0, n / 2, 1));
            g.explicitZones.push_back(zone("Right Half", n / 2, 0, n / 2, 1));
        }
        if (n >= 3) g.explicitZones.push_back(zone("Middle", 1, 0, n - 2, 1));
        return g;
    }
    if (kind == "rows") {
        if (n < 2 || n > 5) return std::nullopt;
        return base(identifier, num(n) + " Rows", {1.0}, ones(n));
    }
    if (kind == "focus") {
        if (n < 3 || n > 7 || n % 2 == 0) return std::nullopt;
        const int64_t h = (n - 1) / 2;
        auto columns = ones(n);
        columns[static_cast<size_t>(h)] = 2.0;
        GridSpec g = base(identifier, "Wide Center + " + num(n - 1) + " Sides", std::move(columns), {1.0});
        g.explicitZones.push_back(zone("Center", h, 0, 1, 1));
        for (int64_t i = 0; i < n; ++i) {
            if (i < h) g.explicitZones.push_back(zone("Left " + num(h - i), i, 0, 1, 1));
            if (i > h) g.explicitZones.push_back(zone("Right " + num(i - h), i, 0, 1, 1));
        }
        g.explicitZones.push_back(zone("Center + Sides", h - 1, 0, 3, 1));
        return g;
    }
    // main
    if (n < 2 || n > 4) return std::nullopt;
    GridSpec g = base(identifier, "Main + " + num(n) + " Stacked", {2.0, 1.0}, ones(n));
    g.explicitZones.push_back(zone("Main", 0, 0, 1, n));
    for (int64_t i = 1; i <= n; ++i) g.explicitZones.push_back(zone("Side " + num(i), 1, i - 1, 1, 1));
    g.explicitZones.push_back(zone("Side", 1, 0, 1, n));
    return g;
}

} // namespace qb::ScreenSuggestions
