#include "Quorbelle/RadialTrigger.h"

namespace qb::radialtrigger {

std::string rawValue(RadialTrigger trigger) {
    switch (trigger) {
    case RadialTrigger::off: return "off";
    case RadialTrigger::rightOption: return "rightOption";
    case RadialTrigger::rightCommand: return "rightCommand";
    case RadialTrigger::rightControl: return "rightControl";
    case RadialTrigger::fn: return "fn";
    }
    return "rightOption";
}

std::optional<RadialTrigger> fromRawValue(const std::string& text) {
    for (auto t : allCases)
        if (rawValue(t) == text) return t;
    return std::nullopt;
}

} // namespace qb::radialtrigger
