#pragma once
// This machine has no window server with Spaces and no "com.apple.symbolichotkeys"
// preferences: the library never opens and no preference value exists, so the Spaces
// reader reports Spaces as unavailable and every desktop shortcut as off.
#include "Platform/Spaces.h"

namespace qb {

class LinuxSpaces : public SpacesServices {
public:
    std::shared_ptr<SpacesLibrary> openLibrary(const std::string&) override { return nullptr; }
    std::optional<PlistValue> userDefault(const std::string&, const std::string&) override { return std::nullopt; }
};

} // namespace qb
