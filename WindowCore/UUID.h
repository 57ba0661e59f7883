#pragma once
// A UUID value: always held in canonical upper-case text form.
#include <compare>
#include <optional>
#include <string>

namespace qb {

class UUIDSource;

struct UUID {
    std::string text;  // "E621E1F8-C36C-495A-93FC-0C247A3E6E5F"

    // Parses 8-4-4-4-12 hexadecimal text in either case; none for anything else.
    static std::optional<UUID> parse(const std::string& text);
    // A fresh random identifier from the platform seam.
    static UUID make(UUIDSource& source);

    auto operator<=>(const UUID&) const = default;
};

} // namespace qb
