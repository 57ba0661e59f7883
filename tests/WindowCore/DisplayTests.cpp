#include "WindowCore/Display.h"
#include "WindowCore/Json.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <unordered_set>

using namespace qb;
using ::testing::_;
using ::testing::NiceMock;
using ::testing::Return;

namespace {

MonitorFingerprint sampleFingerprint() {
    return MonitorFingerprint{0x10AC, 0xA0C4, 12345, "DELL U3421WE", 3440, 1440, 800.0, 335.0, false};
}

class FakeDisplayServices : public DisplayServices {
public:
    MOCK_METHOD(std::vector<ScreenInfo>, screens, (), (override));
    MOCK_METHOD(std::optional<std::string>, displayUUID, (uint32_t), (override));
    MOCK_METHOD(uint32_t, vendorNumber, (uint32_t), (override));
    MOCK_METHOD(uint32_t, modelNumber, (uint32_t), (override));
    MOCK_METHOD(uint32_t, serialNumber, (uint32_t), (override));
    MOCK_METHOD(Size, screenSizeMillimetres, (uint32_t), (override));
    MOCK_METHOD(bool, isBuiltin, (uint32_t), (override));
    MOCK_METHOD(std::optional<std::vector<DisplayMode>>, allDisplayModes, (uint32_t), (override));
    MOCK_METHOD(int64_t, pixelsWide, (uint32_t), (override));
    MOCK_METHOD(int64_t, pixelsHigh, (uint32_t), (override));
    MOCK_METHOD(double, backingScaleFactor, (uint32_t), (override));
    MOCK_METHOD(SubscriptionToken, observeScreenParameters, (std::function<void()>), (override));
};

} // namespace

TEST(DisplayTest, InitFallbacks) {
    Display d(5, "Studio", {0, 0, 99.5, 800.9}, {0, 0, 99.5, 775});
    EXPECT_EQ(d.uuid, "display-5");
    EXPECT_EQ(d.monitorID, "display-5");
    EXPECT_EQ(d.fingerprint, (MonitorFingerprint{0, 0, 0, "Studio", 99, 800, 0, 0, false}));

    Display given(6, "Other", {0, 0, 10, 10}, {0, 0, 10, 10}, std::string("37D8832A-2D66-02CA-B9F7-8F30A301B230"),
                  sampleFingerprint());
    EXPECT_EQ(given.uuid, "37D8832A-2D66-02CA-B9F7-8F30A301B230");
    EXPECT_EQ(given.monitorID, given.uuid);
    EXPECT_EQ(given.fingerprint, sampleFingerprint());

    Display withID(7, "X", {}, {}, std::nullopt, std::nullopt, std::string("monitor-2"));
    EXPECT_EQ(withID.uuid, "display-7");
    EXPECT_EQ(withID.monitorID, "monitor-2");
}

TEST(DisplayTest, InitWithUnusableFrameSizeGivesZeroPixels) {
    double nan = std::numeric_limits<double>::quiet_NaN();
    Display d(1, "Odd", {0, 0, nan, 1e300}, {});
    EXPECT_EQ(d.fingerprint.pixelWidth, 0);
    EXPECT_EQ(d.fingerprint.pixelHeight, 0);
}

struct DensityCase {
    double frameWidth, widthMM, heightMM;
    std::optional<double> density, diagonal;
};

std::ostream& operator<<(std::ostream& os, const DensityCase& c) {
    return os << c.frameWidth << " points, " << c.widthMM << " x " << c.heightMM << " mm";
}

class DisplayDensity : public ::testing::TestWithParam<DensityCase> {};

TEST_P(DisplayDensity, DensityAndDiagonal) {
    const auto& c = GetParam();
    MonitorFingerprint f;
    f.widthMM = c.widthMM;
    f.heightMM = c.heightMM;
    Display d(1, "D", {0, 0, c.frameWidth, 1000}, {0, 0, c.frameWidth, 1000}, std::nullopt, f);
    auto density = d.pointsPerMillimetre();
    ASSERT_EQ(density.has_value(), c.density.has_value());
    if (density) {
        EXPECT_DOUBLE_EQ(*density, *c.density);
    }
    auto diagonal = d.diagonalInches();
    ASSERT_EQ(diagonal.has_value(), c.diagonal.has_value());
    if (diagonal) {
        EXPECT_DOUBLE_EQ(*diagonal, *c.diagonal);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DisplayDensity,
    ::testing::Values(DensityCase{3440, 600, 340, 3440.0 / 600, std::sqrt(600.0 * 600 + 340.0 * 340) / 25.4},
                      DensityCase{3440, 0, 340, std::nullopt, std::nullopt},
                      DensityCase{3440, -5, 340, std::nullopt, std::nullopt},
                      DensityCase{3440, std::numeric_limits<double>::quiet_NaN(), 340, std::nullopt, std::nullopt},
                      DensityCase{1512, 300, 0, 1512.0 / 300, std::nullopt},
                      DensityCase{1920, 597.7, 336.2, 1920 / 597.7,
                                  std::sqrt(597.7 * 597.7 + 336.2 * 336.2) / 25.4}));

TEST(DisplayTest, IsPrimaryOnlyAtExactOrigin) {
    EXPECT_TRUE(Display(1, "A", {0, 0, 10, 10}, {}).isPrimary());
    EXPECT_FALSE(Display(1, "A", {0, 0.5, 10, 10}, {}).isPrimary());
    EXPECT_FALSE(Display(1, "A", {-10, 0, 10, 10}, {}).isPrimary());
}

TEST(DisplayTest, EqualityCoversEveryField) {
    Display base(1, "A", {0, 0, 1440, 900}, {0, 0, 1440, 875}, std::string("U"), sampleFingerprint());
    EXPECT_EQ(base, base);

    Display dock = base;
    dock.visibleFrame = {0, 70, 1440, 805};
    EXPECT_NE(base, dock);

    Display renamed = base;
    renamed.monitorID = "U-2";
    EXPECT_NE(base, renamed);

    Display serial = base;
    serial.fingerprint.serial = 1;
    EXPECT_NE(base, serial);

    Display nanSize = base;
    nanSize.fingerprint.widthMM = std::numeric_limits<double>::quiet_NaN();
    EXPECT_NE(nanSize, nanSize);  // not-a-number is never equal
}

TEST(MonitorFingerprintTest, HashFollowsEqualityWithSignedZero) {
    MonitorFingerprint a = sampleFingerprint();
    MonitorFingerprint b = a;
    a.widthMM = 0.0;
    b.widthMM = -0.0;
    ASSERT_EQ(a, b);
    EXPECT_EQ(a.hash(), b.hash());

    std::unordered_set<MonitorFingerprint> set{sampleFingerprint(), a, b};
    EXPECT_EQ(set.size(), 2u);
    MonitorFingerprint other = sampleFingerprint();
    other.isBuiltin = true;
    EXPECT_EQ(set.count(other), 0u);
}

TEST(MonitorFingerprintTest, JsonRoundTripAndRequiredKeys) {
    json::Json j = sampleFingerprint();
    EXPECT_EQ(j.size(), 9u);
    EXPECT_TRUE(j["vendor"].is_number_integer());
    EXPECT_TRUE(j["isBuiltin"].is_boolean());
    EXPECT_EQ(json::get<MonitorFingerprint>(j), sampleFingerprint());

    for (const char* key :
         {"vendor", "model", "serial", "name", "pixelWidth", "pixelHeight", "widthMM", "heightMM", "isBuiltin"}) {
        json::Json missing = j;
        missing.erase(key);
        EXPECT_THROW(json::get<MonitorFingerprint>(missing), json::DecodingError) << key;
    }
    json::Json wrongType = j;
    wrongType["isBuiltin"] = "yes";
    EXPECT_THROW(json::get<MonitorFingerprint>(wrongType), json::DecodingError);
    json::Json extra = j;
    extra["nickname"] = "desk";
    EXPECT_EQ(json::get<MonitorFingerprint>(extra), sampleFingerprint());
}

struct ModeCase {
    const char* what;
    std::optional<std::vector<DisplayMode>> modes;
    std::pair<int64_t, int64_t> expected;
};

std::ostream& operator<<(std::ostream& os, const ModeCase& c) { return os << c.what; }

class NativePixelSize : public ::testing::TestWithParam<ModeCase> {};

TEST_P(NativePixelSize, PicksTheNativeMode) {
    NiceMock<FakeDisplayServices> services;
    ON_CALL(services, allDisplayModes(3)).WillByDefault(Return(GetParam().modes));
    ON_CALL(services, pixelsWide(3)).WillByDefault(Return(1280));
    ON_CALL(services, pixelsHigh(3)).WillByDefault(Return(800));
    EXPECT_EQ(DisplayProvider::nativePixelSize(services, 3), GetParam().expected) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NativePixelSize,
    ::testing::Values(
        ModeCase{"native flag wins over a larger mode",
                 std::vector<DisplayMode>{{0, 5120, 2880}, {kDisplayModeNativeFlag | 0x3, 2560, 1600}, {0, 6000, 3000}},
                 {2560, 1600}},
        ModeCase{"first native mode",
                 std::vector<DisplayMode>{{kDisplayModeNativeFlag, 1920, 1080}, {kDisplayModeNativeFlag, 3840, 2160}},
                 {1920, 1080}},
        ModeCase{"largest area, earlier among equals",
                 std::vector<DisplayMode>{{0, 1440, 900}, {0, 2000, 1000}, {0, 1000, 2000}, {0, 1600, 1000}},
                 {2000, 1000}},
        ModeCase{"empty list: current pixels", std::vector<DisplayMode>{}, {1280, 800}},
        ModeCase{"no list: current pixels", std::nullopt, {1280, 800}}));

TEST(DisplayProviderTest, BuildsDisplaysAndSkipsScreensWithoutNumber) {
    NiceMock<FakeDisplayServices> services;
    ScreenInfo builtin{1, "Built-in Retina Display", {0, 0, 1512, 982}, {0, 0, 1512, 944}};
    ScreenInfo unnumbered{std::nullopt, "Ghost", {1512, 0, 100, 100}, {1512, 0, 100, 100}};
    ScreenInfo external{9, "DELL U3421WE", {1512, 0, 3440, 1440}, {1512, 0, 3440, 1415}};
    ON_CALL(services, screens()).WillByDefault(Return(std::vector<ScreenInfo>{builtin, unnumbered, external}));
    ON_CALL(services, displayUUID(1)).WillByDefault(Return(std::string("AAAA-1")));
    ON_CALL(services, displayUUID(9)).WillByDefault(Return(std::nullopt));
    ON_CALL(services, vendorNumber(9)).WillByDefault(Return(0x10AC));
    ON_CALL(services, modelNumber(9)).WillByDefault(Return(0xA0C4));
    ON_CALL(services, serialNumber(9)).WillByDefault(Return(12345));
    ON_CALL(services, screenSizeMillimetres(1)).WillByDefault(Return(Size{302, 196}));
    ON_CALL(services, screenSizeMillimetres(9)).WillByDefault(Return(Size{800, 335}));
    ON_CALL(services, isBuiltin(1)).WillByDefault(Return(true));
    ON_CALL(services, allDisplayModes(1))
        .WillByDefault(Return(std::vector<DisplayMode>{{kDisplayModeNativeFlag, 3024, 1964}}));
    ON_CALL(services, allDisplayModes(9)).WillByDefault(Return(std::nullopt));
    ON_CALL(services, pixelsWide(9)).WillByDefault(Return(3440));
    ON_CALL(services, pixelsHigh(9)).WillByDefault(Return(1440));

    auto displays = DisplayProvider::displays(services);
    ASSERT_EQ(displays.size(), 2u);

    EXPECT_EQ(displays[0], Display(1, "Built-in Retina Display", {0, 0, 1512, 982}, {0, 0, 1512, 944},
                                   std::string("AAAA-1"),
                                   MonitorFingerprint{0, 0, 0, "Built-in Retina Display", 3024, 1964, 302, 196, true}));
    EXPECT_EQ(displays[0].monitorID, "AAAA-1");

    EXPECT_EQ(displays[1], Display(9, "DELL U3421WE", {1512, 0, 3440, 1440}, {1512, 0, 3440, 1415},
                                   std::string("display-9"), sampleFingerprint()));
    EXPECT_EQ(displays[1].monitorID, "display-9");

    EXPECT_FALSE(DisplayProvider::display(services, unnumbered).has_value());
}

TEST(DisplayProviderTest, NoScreensGiveNoDisplays) {
    NiceMock<FakeDisplayServices> services;
    ON_CALL(services, screens()).WillByDefault(Return(std::vector<ScreenInfo>{}));
    EXPECT_TRUE(DisplayProvider::displays(services).empty());
}
