#pragma once
// Text services of this machine: the C library's locale (LC_COLLATE, LC_TIME from the
// environment, C.UTF-8 when unset) and our own Unicode normalisation.
#include "Platform/TextServices.h"

#include <locale.h>

namespace qb {

class LinuxTextServices : public TextServices {
public:
    LinuxTextServices();
    ~LinuxTextServices() override;
    LinuxTextServices(const LinuxTextServices&) = delete;
    LinuxTextServices& operator=(const LinuxTextServices&) = delete;

    std::weak_ordering localizedCaseInsensitiveCompare(const std::string& a, const std::string& b) override;
    std::string normalizedNFC(const std::string& text) override;
    std::string shortTime(Date date) override;

private:
    locale_t locale_ = nullptr;
};

} // namespace qb
