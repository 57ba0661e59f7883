#pragma once
// The key that opens the radial menu when held on its own, or off; stored by case name.
#include <array>
#include <optional>
#include <string>

namespace qb {

enum class RadialTrigger { off, rightOption, rightCommand, rightControl, fn };

namespace radialtrigger {
inline constexpr std::array<RadialTrigger, 5> allCases{RadialTrigger::off, RadialTrigger::rightOption,
                                                       RadialTrigger::rightCommand, RadialTrigger::rightControl,
                                                       RadialTrigger::fn};
std::string rawValue(RadialTrigger trigger);
// The case whose raw value equals the text exactly.
std::optional<RadialTrigger> fromRawValue(const std::string& text);
} // namespace radialtrigger

} // namespace qb
