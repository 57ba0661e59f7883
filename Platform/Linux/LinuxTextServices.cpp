#include "Platform/Linux/LinuxTextServices.h"

#include <clocale>
#include <cstdlib>
#include <string>

namespace qb {

namespace {

// The locale name of one category: what the process set, else the environment in the C
// library's order (LC_ALL, the category, LANG). The C locale has no language: ICU's root.
std::string processLocale(int category, const char* categoryName) {
    std::string name;
    if (const char* set = std::setlocale(category, nullptr)) name = set;
    auto isC = [](const std::string& n) {
        std::string base = n.substr(0, n.find_first_of(".@"));
        return base.empty() || base == "C" || base == "POSIX";
    };
    if (isC(name)) {
        name.clear();
        for (const char* var : {"LC_ALL", categoryName, "LANG"}) {
            const char* value = std::getenv(var);
            if (value && *value) {
                name = value;
                break;
            }
        }
    }
    return isC(name) ? std::string() : name;
}

} // namespace

LinuxTextServices::LinuxTextServices()
    : ICUTextServices(processLocale(LC_COLLATE, "LC_COLLATE"), processLocale(LC_TIME, "LC_TIME"), std::nullopt) {}

} // namespace qb
