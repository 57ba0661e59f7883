#include "WindowCore/Format.h"

#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <vector>

namespace qb {

std::string format(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    std::string out;
    if (n > 0) {
        std::vector<char> buf(static_cast<size_t>(n) + 1);
        std::vsnprintf(buf.data(), buf.size(), fmt, args);
        out.assign(buf.data(), static_cast<size_t>(n));
    }
    va_end(args);
    return out;
}

std::string formatDouble(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    char buf[64];
    // The shortest form picks an exponent whenever it is shorter, even for 100000 ("1e+05");
    // only values far outside any screen's range keep it, the rest are written as decimals.
    double magnitude = std::fabs(value);
    bool decimal = magnitude == 0 || (magnitude >= 1e-4 && magnitude < 9007199254740992.0);
    auto res = decimal ? std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed)
                       : std::to_chars(buf, buf + sizeof buf, value);
    std::string s(buf, res.ptr);
    if (s.find_first_of(".e") == std::string::npos) s += ".0";
    return s;
}

namespace {
// A number as the platform writes it inside a point or rectangle: no needless decimals.
std::string plainNumber(double v) {
    std::string text = formatDouble(v);
    if (text.size() > 2 && text.compare(text.size() - 2, 2, ".0") == 0) text.resize(text.size() - 2);
    return text;
}
} // namespace

std::string formatPoint(Point p) { return "{" + plainNumber(p.x) + ", " + plainNumber(p.y) + "}"; }

std::string formatRect(const Rect& r) {
    return "{" + formatPoint(r.origin) + ", {" + plainNumber(r.size.width) + ", " + plainNumber(r.size.height) + "}}";
}

std::string formatUTC(Date date, const char* pattern) {
    auto seconds = static_cast<std::time_t>(std::floor(date.secondsSince1970));
    std::tm tm{};
    gmtime_r(&seconds, &tm);
    char text[64];
    if (std::strftime(text, sizeof text, pattern, &tm) == 0) return {};
    return text;
}

std::string quotedList(const std::vector<std::string>& items) {
    std::string out = "[";
    for (size_t i = 0; i < items.size(); ++i) {
        if (i) out += ", ";
        out += '"';
        for (char c : items[i]) {
            if (c == '"' || c == '\\') out += '\\';
            out += c;
        }
        out += '"';
    }
    return out + "]";
}

} // namespace qb
