#include "Platform/Linux/LinuxUUIDSource.h"

#include <array>
#include <cstdint>
#include <cstdio>

namespace qb {

std::string LinuxUUIDSource::newUUID() {
    std::array<uint8_t, 16> b{};
    {
        std::lock_guard lock(mutex_);
        for (size_t i = 0; i < b.size(); i += 4) {
            uint32_t r = device_();
            for (size_t k = 0; k < 4; ++k) b[i + k] = static_cast<uint8_t>(r >> (8 * k));
        }
    }
    b[6] = static_cast<uint8_t>((b[6] & 0x0F) | 0x40);  // version 4
    b[8] = static_cast<uint8_t>((b[8] & 0x3F) | 0x80);  // RFC 4122 variant
    char buf[37];
    std::snprintf(buf, sizeof buf, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", b[0], b[1],
                  b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return buf;
}

} // namespace qb
