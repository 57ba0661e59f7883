#pragma once
// Which applications are installed, by bundle identifier.
#include <string>

namespace qb {

class ApplicationLocator {
public:
    virtual ~ApplicationLocator() = default;

    // True when an application with exactly this bundle identifier can be found.
    virtual bool isInstalled(const std::string& bundleID) = 0;
};

} // namespace qb
