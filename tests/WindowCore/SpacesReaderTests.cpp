#include "Platform/Linux/LinuxSpaces.h"
#include "Platform/Sim/SimSpaces.h"
#include "WindowCore/SpacesReader.h"

#include <gtest/gtest.h>

#include <memory>

namespace qb {
namespace {

using Kind = SpaceInfo::Kind;
using P = PlistValue;

// ---- One display dictionary ----

struct ParseCase {
    const char* name;
    PlistValue dictionary;
    std::optional<DisplaySpaces> expected;
};

void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

class ParseDisplayTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseDisplayTest, GivesTheListedResult) {
    const auto& c = GetParam();
    EXPECT_EQ(SpacesReader::parseDisplay(c.dictionary), c.expected) << c.name;
}

const uint64_t kBig = 0xFFFF'FFFF'FFFF'FFF0ull;

INSTANTIATE_TEST_SUITE_P(
    Table, ParseDisplayTest,
    ::testing::Values(
        ParseCase{"full",
                  P::dictionary({{"Display Identifier", "D1"},
                                 {"Current Space", P::dictionary({{"id64", 12}})},
                                 {"Spaces", P::array({P::dictionary({{"id64", 11}, {"type", 0}}),
                                                      P::dictionary({{"id64", 12}, {"type", 4}}),
                                                      P::dictionary({{"id64", 13}, {"type", 2}}),
                                                      P::dictionary({{"id64", 14}})})}}),
                  DisplaySpaces{"D1", 12, {{11, Kind::desktop}, {12, Kind::fullscreen}, {13, Kind::other}, {14, Kind::other}}}},
        ParseCase{"no identifier", P::dictionary({{"Spaces", P::array({P::dictionary({{"id64", 1}, {"type", 0}})})}}),
                  std::nullopt},
        ParseCase{"identifier not a string", P::dictionary({{"Display Identifier", 7}}), std::nullopt},
        ParseCase{"not a dictionary", P::array({P("D1")}), std::nullopt},
        ParseCase{"no current space, no spaces", P::dictionary({{"Display Identifier", "D1"}}), DisplaySpaces{"D1", 0, {}}},
        ParseCase{"current space not a dictionary",
                  P::dictionary({{"Display Identifier", "D1"}, {"Current Space", 12}}), DisplaySpaces{"D1", 0, {}}},
        ParseCase{"current id64 a string",
                  P::dictionary({{"Display Identifier", "D1"}, {"Current Space", P::dictionary({{"id64", "12"}})}}),
                  DisplaySpaces{"D1", 0, {}}},
        ParseCase{"entry without id64 dropped, id64 a string dropped",
                  P::dictionary({{"Display Identifier", "D1"},
                                 {"Spaces", P::array({P::dictionary({{"type", 0}}),
                                                      P::dictionary({{"id64", "5"}, {"type", 0}}),
                                                      P::dictionary({{"id64", 6}, {"type", 0}})})}}),
                  DisplaySpaces{"D1", 0, {{6, Kind::desktop}}}},
        ParseCase{"type not a number is other",
                  P::dictionary({{"Display Identifier", "D1"},
                                 {"Spaces", P::array({P::dictionary({{"id64", 6}, {"type", "0"}})})}}),
                  DisplaySpaces{"D1", 0, {{6, Kind::other}}}},
        ParseCase{"spaces holding a non-dictionary give none",
                  P::dictionary({{"Display Identifier", "D1"},
                                 {"Spaces", P::array({P::dictionary({{"id64", 6}, {"type", 0}}), P(3)})}}),
                  DisplaySpaces{"D1", 0, {}}},
        ParseCase{"spaces not an array",
                  P::dictionary({{"Display Identifier", "D1"}, {"Spaces", P::dictionary({{"id64", 6}})}}),
                  DisplaySpaces{"D1", 0, {}}},
        ParseCase{"large unsigned ids and a floating type",
                  P::dictionary({{"Display Identifier", "D1"},
                                 {"Current Space", P::dictionary({{"id64", kBig}})},
                                 {"Spaces", P::array({P::dictionary({{"id64", kBig}, {"type", 4.0}})})}}),
                  DisplaySpaces{"D1", kBig, {{kBig, Kind::fullscreen}}}}),
    [](const auto& info) {
        std::string n = info.param.name;
        for (auto& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST(DisplaySpacesTest, CurrentDesktopIndexSkipsFullScreenSpaces) {
    DisplaySpaces d{"D", 13, {{11, Kind::desktop}, {99, Kind::fullscreen}, {12, Kind::desktop}, {13, Kind::desktop}}};
    EXPECT_EQ(d.desktops(), (std::vector<SpaceInfo>{{11, Kind::desktop}, {12, Kind::desktop}, {13, Kind::desktop}}));
    EXPECT_EQ(d.currentDesktopIndex(), 3);
    d.current = 11;
    EXPECT_EQ(d.currentDesktopIndex(), 1);
    d.current = 99;
    EXPECT_EQ(d.currentDesktopIndex(), std::nullopt);
    d.current = 0;
    EXPECT_EQ(d.currentDesktopIndex(), std::nullopt);
}

// ---- Reading through the private functions ----

class SpacesReaderTest : public ::testing::Test {
protected:
    std::shared_ptr<SimSpaces> sim = std::make_shared<SimSpaces>();
};

TEST_F(SpacesReaderTest, ReadsDisplaysInTheWindowServersOrder) {
    sim->setDisplays({{"AAA", 2, {{1, 0}, {2, 0}}}, {"BBB", 3, {{3, 4}}}});
    SpacesReader reader(sim);
    EXPECT_TRUE(reader.isAvailable());
    EXPECT_EQ(reader.displaySpaces(),
              (std::vector<DisplaySpaces>{{"AAA", 2, {{1, Kind::desktop}, {2, Kind::desktop}}},
                                          {"BBB", 3, {{3, Kind::fullscreen}}}}));
    EXPECT_EQ(sim->openedPaths(), std::vector<std::string>{SpacesReader::kLibraryPath});
}

TEST_F(SpacesReaderTest, DropsDisplaysWithoutIdentifierAndKeepsTheRest) {
    sim->setManagedDisplaySpacesResult(P::array({P::dictionary({{"Spaces", P::array({})}}),
                                                 P::dictionary({{"Display Identifier", "B"}})}));
    SpacesReader reader(sim);
    EXPECT_EQ(reader.displaySpaces(), (std::vector<DisplaySpaces>{{"B", 0, {}}}));
}

TEST_F(SpacesReaderTest, UnexpectedResultsGiveAnEmptyList) {
    const std::vector<std::optional<PlistValue>> results = {
        std::nullopt,
        P("not an array"),
        P::dictionary({{"Display Identifier", "A"}}),
        P::array({P::dictionary({{"Display Identifier", "A"}}), P("stray")}),
    };
    for (const auto& r : results) {
        sim->setManagedDisplaySpacesResult(r);
        SpacesReader reader(sim);
        EXPECT_TRUE(reader.displaySpaces().empty());
    }
}

TEST_F(SpacesReaderTest, SpacesForWindowPassesMaskAndWindowNumber) {
    sim->setWindowSpaces(0xFFFFFFF0u, {5, 7});
    SpacesReader reader(sim);
    EXPECT_EQ(reader.spacesForWindow(0xFFFFFFF0u), (std::vector<uint64_t>{5, 7}));
    EXPECT_TRUE(reader.spacesForWindow(42).empty());
    auto calls = sim->spacesForWindowsCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].mask, 7);
    EXPECT_EQ(calls[0].windows, P::array({P(0xFFFFFFF0u)}));
}

TEST_F(SpacesReaderTest, SpacesForWindowRejectsResultsThatAreNotArraysOfNumbers) {
    SpacesReader reader(sim);
    for (const auto& r : std::vector<std::optional<PlistValue>>{std::nullopt, P(5), P::array({P(1), P("2")}),
                                                                P::dictionary({{"1", 2}})}) {
        sim->setSpacesForWindowsResult(r);
        EXPECT_TRUE(reader.spacesForWindow(1).empty());
    }
    sim->setSpacesForWindowsResult(P::array({P(3), P(uint64_t{1} << 40)}));
    EXPECT_EQ(reader.spacesForWindow(1), (std::vector<uint64_t>{3, uint64_t{1} << 40}));
}

TEST_F(SpacesReaderTest, ConnectionAndLibraryAreObtainedOnce) {
    sim->setConnectionID(77);
    sim->setDisplays({{"A", 0, {}}});
    SpacesReader reader(sim);
    reader.isAvailable();
    reader.displaySpaces();
    reader.spacesForWindow(3);
    reader.displaySpaces();
    EXPECT_EQ(sim->libraryOpenCount(), 1);
    EXPECT_EQ(sim->mainConnectionCallCount(), 1);
    EXPECT_EQ(sim->managedDisplaySpacesCalls(), (std::vector<int32_t>{77, 77}));
    ASSERT_EQ(sim->spacesForWindowsCalls().size(), 1u);
    EXPECT_EQ(sim->spacesForWindowsCalls()[0].connection, 77);
}

TEST_F(SpacesReaderTest, FallsBackToTheOlderNames) {
    for (auto name : {"SLSMainConnectionID", "SLSCopyManagedDisplaySpaces", "SLSCopySpacesForWindows"})
        sim->removeSymbol(name);
    sim->setDisplays({{"A", 1, {{1, 0}}}});
    sim->setWindowSpaces(9, {1});
    SpacesReader reader(sim);
    EXPECT_TRUE(reader.isAvailable());
    EXPECT_EQ(reader.displaySpaces().size(), 1u);
    EXPECT_EQ(reader.spacesForWindow(9), std::vector<uint64_t>{1});
}

TEST_F(SpacesReaderTest, MissingLibraryMeansUnavailable) {
    sim->setLibraryPresent(false);
    sim->setDisplays({{"A", 1, {{1, 0}}}});
    sim->setWindowSpaces(9, {1});
    SpacesReader reader(sim);
    EXPECT_FALSE(reader.isAvailable());
    EXPECT_TRUE(reader.displaySpaces().empty());
    EXPECT_TRUE(reader.spacesForWindow(9).empty());
    EXPECT_EQ(sim->libraryOpenCount(), 1);
}

TEST_F(SpacesReaderTest, MissingConnectionMeansUnavailableForGood) {
    sim->removeSymbol("SLSMainConnectionID");
    sim->removeSymbol("CGSMainConnectionID");
    sim->setDisplays({{"A", 1, {{1, 0}}}});
    SpacesReader reader(sim);
    EXPECT_FALSE(reader.isAvailable());
    EXPECT_TRUE(reader.displaySpaces().empty());
    EXPECT_TRUE(reader.spacesForWindow(9).empty());
    EXPECT_TRUE(sim->managedDisplaySpacesCalls().empty());
}

TEST_F(SpacesReaderTest, MissingFunctionsEmptyOnlyTheirOwnReads) {
    sim->removeSymbol("SLSCopyManagedDisplaySpaces");
    sim->removeSymbol("CGSCopyManagedDisplaySpaces");
    sim->setDisplays({{"A", 1, {{1, 0}}}});
    sim->setWindowSpaces(9, {1});
    SpacesReader reader(sim);
    EXPECT_FALSE(reader.isAvailable());
    EXPECT_TRUE(reader.displaySpaces().empty());
    EXPECT_EQ(reader.spacesForWindow(9), std::vector<uint64_t>{1});

    auto other = std::make_shared<SimSpaces>();
    other->removeSymbol("SLSCopySpacesForWindows");
    other->removeSymbol("CGSCopySpacesForWindows");
    other->setWindowSpaces(9, {1});
    SpacesReader second(other);
    EXPECT_TRUE(second.isAvailable());
    EXPECT_TRUE(second.spacesForWindow(9).empty());
}

// ---- Desktop-switching shortcuts ----

PlistValue hotkey(PlistValue enabled) { return P::dictionary({{"enabled", std::move(enabled)}}); }

TEST_F(SpacesReaderTest, DesktopHotkeysReadTheEnabledFlags) {
    sim->setUserDefault(SpacesReader::kHotkeysSuite, SpacesReader::kHotkeysKey,
                        P::dictionary({{"118", hotkey(true)},
                                       {"119", hotkey(false)},
                                       {"120", hotkey(1)},
                                       {"121", hotkey("1")},             // not a number: off
                                       {"122", P(true)},                 // not a dictionary: off
                                       {"123", P::dictionary({{"value", 1}})},  // no "enabled": off
                                       {"126", hotkey(1.0)},
                                       {"127", hotkey(true)},            // desktop 10 is not read
                                       {"79", hotkey(true)},
                                       {"81", hotkey(false)}}));
    SpacesReader reader(sim);
    auto keys = reader.desktopHotkeys();
    EXPECT_EQ(keys.desktops, (std::set<int>{1, 3, 9}));
    EXPECT_FALSE(keys.arrows);

    sim->setUserDefault(SpacesReader::kHotkeysSuite, SpacesReader::kHotkeysKey,
                        P::dictionary({{"79", hotkey(true)}, {"81", hotkey(2)}}));
    EXPECT_EQ(reader.desktopHotkeys(), (DesktopHotkeys{true, {}}));
}

TEST_F(SpacesReaderTest, MissingOrMisshapenPreferenceMeansEverythingOff) {
    SpacesReader reader(sim);
    EXPECT_EQ(reader.desktopHotkeys(), (DesktopHotkeys{false, {}}));
    sim->setUserDefault(SpacesReader::kHotkeysSuite, SpacesReader::kHotkeysKey, P::array({hotkey(true)}));
    EXPECT_EQ(reader.desktopHotkeys(), (DesktopHotkeys{false, {}}));
    sim->setUserDefault("other.suite", SpacesReader::kHotkeysKey, P::dictionary({{"118", hotkey(true)}}));
    EXPECT_EQ(reader.desktopHotkeys(), (DesktopHotkeys{false, {}}));
}

TEST(SpacesReaderNoServicesTest, HotkeysDoNotNeedTheLibrary) {
    auto sim = std::make_shared<SimSpaces>();
    sim->setLibraryPresent(false);
    sim->setUserDefault(SpacesReader::kHotkeysSuite, SpacesReader::kHotkeysKey,
                        P::dictionary({{"118", hotkey(true)}}));
    SpacesReader reader(sim);
    EXPECT_EQ(reader.desktopHotkeys().desktops, std::set<int>{1});
}

TEST(SpacesReaderOnThisMachineTest, SpacesAreUnavailableAndShortcutsOff) {
    SpacesReader reader(std::make_shared<LinuxSpaces>());
    EXPECT_FALSE(reader.isAvailable());
    EXPECT_TRUE(reader.displaySpaces().empty());
    EXPECT_TRUE(reader.spacesForWindow(1).empty());
    EXPECT_EQ(reader.desktopHotkeys(), (DesktopHotkeys{false, {}}));
}

// ---- Planning a switch ----

TEST(SpaceMovePlanTest, PlanTable) {
    using SpaceMovePlan::Step;
    struct Case {
        int from, to;
        std::set<int> desktops;
        bool arrows;
        std::optional<Step> expected;
    };
    const Case cases[] = {
        {2, 2, {1, 2, 3}, true, std::nullopt},
        {2, 5, {5}, false, Step::toDesktop(5)},
        {2, 5, {5}, true, Step::toDesktop(5)},
        {5, 2, {}, true, Step::arrows(false, 3)},
        {1, 4, {2}, true, Step::arrows(true, 3)},
        {5, 2, {5}, false, std::nullopt},
        {5, 2, {}, false, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SpaceMovePlan::step(c.from, c.to, c.desktops, c.arrows), c.expected)
            << c.from << " -> " << c.to << " arrows " << c.arrows;
}

} // namespace
} // namespace qb
