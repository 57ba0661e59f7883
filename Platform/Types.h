#pragma once
// Value geometry and small shared records used on both sides of the platform seam.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace qb {

struct Point {
    double x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

struct Size {
    double width = 0, height = 0;
    bool operator==(const Size&) const = default;
};

// A rectangle with the usual platform semantics: min/max/mid are taken from the
// rectangle normalised to a non-negative width and height.
struct Rect {
    Point origin;
    Size size;

    Rect() = default;
    Rect(double x, double y, double w, double h) : origin{x, y}, size{w, h} {}
    Rect(Point o, Size s) : origin(o), size(s) {}

    bool operator==(const Rect&) const = default;

    double x() const { return origin.x; }
    double y() const { return origin.y; }
    double width() const { return std::fabs(size.width); }
    double height() const { return std::fabs(size.height); }
    double minX() const { return size.width < 0 ? origin.x + size.width : origin.x; }
    double minY() const { return size.height < 0 ? origin.y + size.height : origin.y; }
    double maxX() const { return minX() + width(); }
    double maxY() const { return minY() + height(); }
    double midX() const { return minX() + width() / 2; }
    double midY() const { return minY() + height() / 2; }
    Point center() const { return {midX(), midY()}; }

    Rect standardized() const { return {minX(), minY(), width(), height()}; }
    bool isEmpty() const { return width() == 0 || height() == 0; }

    // Intersection of two rectangles; an empty rect at the origin when they do not meet
    // (touching along an edge counts as not meeting).
    Rect intersection(const Rect& o) const {
        double x0 = std::max(minX(), o.minX()), x1 = std::min(maxX(), o.maxX());
        double y0 = std::max(minY(), o.minY()), y1 = std::min(maxY(), o.maxY());
        if (x1 <= x0 || y1 <= y0) return {};
        return {x0, y0, x1 - x0, y1 - y0};
    }
    bool intersects(const Rect& o) const { return !intersection(o).isEmpty(); }
    bool contains(Point p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }
    Rect insetBy(double dx, double dy) const {
        return {minX() + dx, minY() + dy, width() - 2 * dx, height() - 2 * dy};
    }
};

// The same area, whichever corner each rectangle was given from.
inline bool sameRect(const Rect& a, const Rect& b) { return a.standardized() == b.standardized(); }

// An sRGB colour with its opacity, components 0 to 1.
struct Color {
    double red = 0, green = 0, blue = 0, alpha = 1;
    bool operator==(const Color&) const = default;
};

// A point in time: seconds since 1970-01-01T00:00:00Z.
struct Date {
    double secondsSince1970 = 0;
    auto operator<=>(const Date&) const = default;
    Date addingTimeInterval(double s) const { return {secondsSince1970 + s}; }
    double timeIntervalSince(Date o) const { return secondsSince1970 - o.secondsSince1970; }
};

} // namespace qb
