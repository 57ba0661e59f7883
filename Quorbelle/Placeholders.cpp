#include "Quorbelle/Placeholders.h"

#include "Quorbelle/AppModel.h"

#include <algorithm>

namespace qb {

void PlaceholderCalls::record(const std::string& call) {
    calls.push_back(call);
    if (onCall) {
        auto hook = onCall;
        hook(call);
    }
}

long PlaceholderCalls::count(const std::string& call) const { return std::count(calls.begin(), calls.end(), call); }


} // namespace qb
