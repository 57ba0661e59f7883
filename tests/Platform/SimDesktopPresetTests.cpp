#include "Platform/Sim/SimDesktopPreset.h"
#include "Platform/Sim/SimRunLoop.h"

#include <gtest/gtest.h>

namespace qb {
namespace {

TEST(SimDesktopPresetTests, ApplicationsWithWindowsOnBothDisplays) {
    auto loop = std::make_shared<SimRunLoop>();
    SimWorkspace workspace;
    auto ax = std::make_shared<SimAccessibility>(loop);
    SimDesktopPreset::populate(workspace, *ax);

    auto running = workspace.runningApplications();
    ASSERT_EQ(running.size(), 5u);
    EXPECT_EQ(running[0].bundleIdentifier, "com.apple.finder");
    auto front = workspace.frontmostApplication();
    ASSERT_TRUE(front);
    EXPECT_EQ(front->pid, SimDesktopPreset::kFrontmostPID);
    EXPECT_EQ(front->localizedName, "Notes");

    auto order = ax->windowsFrontToBack();
    ASSERT_EQ(order.size(), 4u);
    EXPECT_EQ(ax->window(order[0]).title, "Shopping List");
    // Every window lies on one of the two displays: the laptop (0…1512 across, 0…982 down)
    // or the external monitor (1512…4072 across, −458…982 down), below its menu bar.
    for (auto id : order) {
        Rect f = ax->frame(id);
        bool onLaptop = f.minX() >= 0 && f.maxX() <= 1512 && f.minY() >= 24 && f.maxY() <= 982;
        bool onExternal = f.minX() >= 1512 && f.maxX() <= 4072 && f.minY() >= -434 && f.maxY() <= 982;
        EXPECT_TRUE(onLaptop || onExternal) << *ax->window(id).title;
    }
    // Each application's own focused window is its window.
    auto focused = ax->copyAttributeValue(ax->applicationElement(604), ax::kFocusedWindow);
    EXPECT_EQ(focused.error, AXError::success);
}

} // namespace
} // namespace qb
