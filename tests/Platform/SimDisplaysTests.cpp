#include "Platform/Sim/SimDesktopPreset.h"
#include "Platform/Sim/SimDisplays.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qb {
namespace {

TEST(SimDisplays, ScreensFollowAddRemoveAndReshape) {
    SimDisplays displays(SimDesktopPreset::defaultDisplays());
    auto screens = displays.screens();
    ASSERT_EQ(screens.size(), 2u);
    EXPECT_EQ(screens[0].screenNumber, SimDesktopPreset::kLaptopID);
    EXPECT_EQ(screens[0].localizedName, "Built-in Retina Display");
    EXPECT_EQ(screens[0].frame, Rect(0, 0, 1512, 982));
    EXPECT_EQ(screens[0].visibleFrame, Rect(0, 0, 1512, 958));
    EXPECT_EQ(screens[1].frame, Rect(1512, 0, 2560, 1440));

    EXPECT_TRUE(displays.reshape(2, Rect(-2560, 0, 2560, 1440), Rect(-2560, 0, 2560, 1416)));
    EXPECT_EQ(displays.screens()[1].frame.minX(), -2560);
    EXPECT_FALSE(displays.reshape(9, Rect(), Rect()));

    SimDisplay noNumber;
    noNumber.id = 7;
    noNumber.reportsScreenNumber = false;
    noNumber.name = "Projector";
    displays.add(noNumber);
    EXPECT_EQ(displays.screens()[2].screenNumber, std::nullopt);

    EXPECT_TRUE(displays.remove(1));
    EXPECT_FALSE(displays.remove(1));
    ASSERT_EQ(displays.screens().size(), 2u);
    EXPECT_EQ(displays.screens()[0].screenNumber, 2u);
}

TEST(SimDisplays, AnswersPerDisplayQueriesAndDefaultsForUnknownNumbers) {
    SimDisplays displays(SimDesktopPreset::defaultDisplays());
    EXPECT_EQ(displays.displayUUID(2), "9C1B5E4A-7F2D-4E3B-8A61-2D5C0F9E7B14");
    EXPECT_EQ(displays.vendorNumber(2), 0x4C2Du);
    EXPECT_EQ(displays.modelNumber(2), 0x7142u);
    EXPECT_EQ(displays.serialNumber(2), 0x4A303532u);
    EXPECT_EQ(displays.screenSizeMillimetres(2), (Size{597, 336}));
    EXPECT_TRUE(displays.isBuiltin(1));
    EXPECT_FALSE(displays.isBuiltin(2));
    EXPECT_EQ(displays.pixelsWide(1), 1512);
    EXPECT_EQ(displays.pixelsHigh(2), 1440);
    ASSERT_TRUE(displays.allDisplayModes(1));
    EXPECT_EQ(displays.allDisplayModes(1)->front().pixelWidth, 3024);

    displays.update(2, [](SimDisplay& d) {
        d.uuid.reset();
        d.modes.reset();
        d.sizeMillimetres = {};
    });
    EXPECT_EQ(displays.displayUUID(2), std::nullopt);
    EXPECT_EQ(displays.allDisplayModes(2), std::nullopt);
    EXPECT_EQ(displays.screenSizeMillimetres(2), (Size{0, 0}));

    EXPECT_EQ(displays.displayUUID(42), std::nullopt);
    EXPECT_EQ(displays.vendorNumber(42), 0u);
    EXPECT_FALSE(displays.isBuiltin(42));
    EXPECT_EQ(displays.allDisplayModes(42), std::nullopt);
    EXPECT_EQ(displays.pixelsWide(42), 0);
}

TEST(SimDisplays, ObserversRunSynchronouslyInRegistrationOrder) {
    SimDisplays displays;
    std::vector<std::string> calls;
    SubscriptionToken second;
    auto first = displays.observeScreenParameters([&] {
        calls.push_back("first");
        second.reset();  // removing a later observer during the post skips it
    });
    second = displays.observeScreenParameters([&] { calls.push_back("second"); });
    auto third = displays.observeScreenParameters([&] { calls.push_back("third"); });
    displays.postScreenParametersChanged();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "third"}));

    calls.clear();
    first.reset();
    displays.postScreenParametersChanged();
    EXPECT_EQ(calls, (std::vector<std::string>{"third"}));
    EXPECT_EQ(displays.observerCount(), 1u);
}

} // namespace
} // namespace qb
