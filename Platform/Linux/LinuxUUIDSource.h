#pragma once
// Random (version 4) identifiers in upper-case canonical text.
#include "Platform/UUIDSource.h"

#include <mutex>
#include <random>
#include <string>

namespace qb {

class LinuxUUIDSource : public UUIDSource {
public:
    std::string newUUID() override;

private:
    std::mutex mutex_;
    std::random_device device_;
};

} // namespace qb
