#pragma once
// Scripting on this machine: no application here answers the platform's scripts, so every
// run ends in an error, which callers treat as an application that refused.
#include "Platform/Scripting.h"

namespace qb {

class LinuxScripting : public Scripting {
public:
    static constexpr int kUnavailable = -1;

    ScriptRun run(const std::string&) override {
        return ScriptRun::failed({kUnavailable, "Scripting other applications is not available on this system."});
    }
};

} // namespace qb
