#include "WindowCore/UUID.h"

#include "Platform/UUIDSource.h"

#include <cctype>

namespace qb {

std::optional<UUID> UUID::parse(const std::string& text) {
    if (text.size() != 36) return std::nullopt;
    std::string out = text;
    for (size_t i = 0; i < out.size(); ++i) {
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash) {
            if (out[i] != '-') return std::nullopt;
        } else {
            if (!std::isxdigit(static_cast<unsigned char>(out[i]))) return std::nullopt;
            out[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[i])));
        }
    }
    return UUID{out};
}

UUID UUID::make(UUIDSource& source) {
    auto parsed = parse(source.newUUID());
    return parsed ? *parsed : UUID{"00000000-0000-0000-0000-000000000000"};
}

} // namespace qb
