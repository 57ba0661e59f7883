#pragma once
// Text services of this machine: ICU in the process's locale (LC_COLLATE for names, LC_TIME
// for times, as the C library would pick them) and the system's time zone.
#include "Platform/Linux/ICUTextServices.h"

namespace qb {

class LinuxTextServices : public ICUTextServices {
public:
    LinuxTextServices();
};

} // namespace qb
