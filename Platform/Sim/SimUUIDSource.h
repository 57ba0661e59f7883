#pragma once
// Deterministic identifiers: 00000000-0000-0000-0000-000000000001, ...-000000000002, ...
#include "Platform/UUIDSource.h"

#include <cstdint>
#include <mutex>
#include <string>

namespace qb {

class SimUUIDSource : public UUIDSource {
public:
    std::string newUUID() override;
    // The next identifier will be the n-th (counting from 1).
    void reset(uint64_t next = 1);
    // Identifier number n, as newUUID gives it.
    static std::string uuid(uint64_t n);

private:
    std::mutex mutex_;
    uint64_t next_ = 1;
};

} // namespace qb
