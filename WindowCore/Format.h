#pragma once
// Text formatting in one place (GCC 12 has no <format>).
#include "Platform/Types.h"

#include <string>
#include <vector>

namespace qb {

// printf-style formatting into a std::string.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// A double written the way the log lines show numbers: the shortest text that reads back
// to the same value, with at least one digit after the point ("120.0", "45.5", "-0.25").
std::string formatDouble(double value);

// A point and a rectangle in the platform's notation: "{110, 14}", "{{0, 0}, {1512, 982}}"
// (numbers without needless decimals).
std::string formatPoint(Point p);
std::string formatRect(const Rect& r);
// The texts in square brackets, each in double quotes, separated by ", " (["a", "b \"c\""]);
// an empty list is "[]". A quote or backslash inside a text is escaped, so the items can be
// told apart.
std::string quotedList(const std::vector<std::string>& items);

// The date in UTC through a strftime pattern, whole seconds (rounded down).
std::string formatUTC(Date date, const char* pattern);

} // namespace qb
