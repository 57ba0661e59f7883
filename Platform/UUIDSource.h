#pragma once
#include <string>

namespace qb {

// Random identifiers in canonical upper-case text form ("E621E1F8-C36C-495A-93FC-0C247A3E6E5F").
class UUIDSource {
public:
    virtual ~UUIDSource() = default;
    virtual std::string newUUID() = 0;
};

} // namespace qb
