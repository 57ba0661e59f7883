// The simulated Spaces as live state: every change of what the desktops show is reported.
#include "Platform/Sim/SimSpaces.h"
#include "Support/ChangeReports.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace qb {
namespace {

TEST(SimSpacesTests, ChangesOfTheShownDesktopsAreReportedOnceAndNothingElseIs) {
    SimSpaces spaces;
    int changes = 0;
    auto token = spaces.observeChanges([&] { ++changes; });
    const std::vector<test::ChangeCase> cases = {
        {"the displays' desktops are set", [&] { spaces.setDisplays({{"A", 1, {{1, 0}, {2, 0}}}}); }, 1},
        {"another desktop is shown", [&] { EXPECT_TRUE(spaces.switchTo(2)); }, 1},
        {"... the one shown", [&] { EXPECT_TRUE(spaces.switchTo(2)); }, 0},
        {"... one no display has", [&] { EXPECT_FALSE(spaces.switchTo(99)); }, 0},
        {"a window is put on a desktop", [&] { spaces.setWindowSpaces(1001, {1}); }, 1},
        {"a display comes", [&] { spaces.addDisplay({"B", 5, {{5, 0}}}); }, 1},
        {"a display goes", [&] { EXPECT_TRUE(spaces.removeDisplay("B")); }, 1},
        {"... one that is not there", [&] { EXPECT_FALSE(spaces.removeDisplay("B")); }, 0},
        {"reads", [&] {
             spaces.displays();
             spaces.isOnCurrentSpace(1001);
             spaces.desktops("A");
         }, 0},
    };
    test::expectChangeReports(cases, changes);
    EXPECT_FALSE(spaces.isOnCurrentSpace(1001));
}

} // namespace
} // namespace qb
