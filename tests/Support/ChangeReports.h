#pragma once
// A table of things done to a simulated service, each with how many change reports it must
// give; `changes` is the count an observer of the service keeps.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace qb::test {

struct ChangeCase {
    const char* name;
    std::function<void()> act;
    int reported;
};

inline void expectChangeReports(const std::vector<ChangeCase>& cases, int& changes) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        changes = 0;
        c.act();
        EXPECT_EQ(changes, c.reported);
    }
}

} // namespace qb::test
