#include "Platform/Sim/SimUUIDSource.h"

#include <cstdio>

namespace qb {

std::string SimUUIDSource::newUUID() {
    uint64_t n;
    {
        std::lock_guard lock(mutex_);
        n = next_++;
    }
    return uuid(n);
}

void SimUUIDSource::reset(uint64_t next) {
    std::lock_guard lock(mutex_);
    next_ = next;
}

std::string SimUUIDSource::uuid(uint64_t n) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "00000000-0000-0000-0000-%012llX",
                  static_cast<unsigned long long>(n & 0xFFFFFFFFFFFFull));
    return buf;
}

} // namespace qb
