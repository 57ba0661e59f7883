#pragma once
// Application shapes: how wide an application's windows want to be, whatever the monitor.
#include "WindowCore/JsonFwd.h"

#include <array>
#include <optional>
#include <string>
#include <unordered_map>

namespace qb {

enum class AppShape { list, document, browser, canvas, utility };

namespace AppShapes {
// Every case, in declaration order.
inline constexpr std::array<AppShape, 5> allCases = {AppShape::list, AppShape::document, AppShape::browser,
                                                     AppShape::canvas, AppShape::utility};
// The stored string value, which is also the shape's identity.
const char* rawValue(AppShape shape);
inline std::string id(AppShape shape) { return rawValue(shape); }
// None for anything but the five string values (case-sensitive).
std::optional<AppShape> fromString(const std::string& text);
const char* title(AppShape shape);
const char* blurb(AppShape shape);
const char* symbolName(AppShape shape);
} // namespace AppShapes

void to_json(json::Json& j, const AppShape& s);
void from_json(const json::Json& j, AppShape& s);

// Preferred widths in millimetres.
struct ShapeWidths {
    double list = 110;
    double document = 220;
    double browser = 330;
    // The width setting of canvas windows; placement gives canvases all the width it can.
    double canvasMinimum = 350;
    double utility = 90;

    bool operator==(const ShapeWidths&) const = default;

    // The field of a shape (a canvas reads canvasMinimum).
    double width(AppShape shape) const;
    void setWidth(AppShape shape, double millimetres);
};

void to_json(json::Json& j, const ShapeWidths& w);
void from_json(const json::Json& j, ShapeWidths& w);

namespace BuiltInShapes {
// Bundle identifier → shape for 75 well-known applications; exact, case-sensitive look-up.
const std::unordered_map<std::string, AppShape>& table();
} // namespace BuiltInShapes

} // namespace qb
