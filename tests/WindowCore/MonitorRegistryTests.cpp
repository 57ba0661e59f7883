#include "Platform/Sim/SimFileSystem.h"
#include "Support/LogCapture.h"
#include "WindowCore/JSONFile.h"
#include "WindowCore/Json.h"
#include "WindowCore/MonitorRegistry.h"

#include <gtest/gtest.h>

#include <memory>

namespace qb {
namespace {

const Date kT0{1767225600};

MonitorFingerprint fp(uint32_t vendor, uint32_t model, uint32_t serial, int64_t w = 1920, int64_t h = 1080,
                      std::string name = "Monitor") {
    return {vendor, model, serial, std::move(name), w, h, 600, 340, false};
}

KnownMonitor known(std::string id, std::string uuid, MonitorFingerprint f, Date seen = kT0) {
    return {std::move(id), std::move(uuid), std::move(f), std::nullopt, seen, seen};
}

// ---- The matcher ----

struct MatchCase {
    const char* name;
    std::vector<MonitorMatcher::Live> live;
    std::vector<KnownMonitor> known;
    Date now;
    std::vector<std::string> expectedIDs;
    std::vector<KnownMonitor> expectedKnown;
};

void PrintTo(const MatchCase& c, std::ostream* os) { *os << c.name; }

class MonitorMatcherTest : public ::testing::TestWithParam<MatchCase> {};

TEST_P(MonitorMatcherTest, MatchesAsListed) {
    const auto& c = GetParam();
    auto result = MonitorMatcher::match(c.live, c.known, c.now);
    EXPECT_EQ(result.identifiers, c.expectedIDs);
    EXPECT_EQ(result.known, c.expectedKnown);
}

const Date kLater = kT0.addingTimeInterval(120);  // within the hour: last-seen stays
const Date k59 = kT0.addingTimeInterval(59 * 60);
const Date k60 = kT0.addingTimeInterval(3600);
const Date k61 = kT0.addingTimeInterval(61 * 60);

KnownMonitor with(KnownMonitor k, std::string uuid, MonitorFingerprint f, std::optional<Date> lastSeen = {}) {
    k.uuid = std::move(uuid);
    k.fingerprint = std::move(f);
    if (lastSeen) k.lastSeen = *lastSeen;
    return k;
}

KnownMonitor fresh(std::string id, std::string uuid, MonitorFingerprint f, Date now) {
    return known(std::move(id), std::move(uuid), std::move(f), now);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MonitorMatcherTest,
    ::testing::Values(
        MatchCase{"no live monitors", {}, {known("A", "U1", fp(1, 2, 3))}, kLater, {}, {known("A", "U1", fp(1, 2, 3))}},
        MatchCase{"same UUID, fingerprint taken over",
                  {{"U1", fp(9, 9, 9, 800, 600, "Renamed")}},
                  {known("A", "U1", fp(1, 2, 3))},
                  kLater,
                  {"A"},
                  {with(known("A", "U1", fp(1, 2, 3)), "U1", fp(9, 9, 9, 800, 600, "Renamed"))}},
        MatchCase{"new UUID, same serial, vendor and model",
                  {{"U9", fp(1, 2, 77)}},
                  {known("A", "U1", fp(1, 2, 77))},
                  kLater,
                  {"A"},
                  {with(known("A", "U1", fp(1, 2, 77)), "U9", fp(1, 2, 77))}},
        MatchCase{"same serial, other model is a new monitor",
                  {{"U9", fp(1, 3, 77)}},
                  {known("A", "U1", fp(1, 2, 77))},
                  kLater,
                  {"U9"},
                  {known("A", "U1", fp(1, 2, 77)), fresh("U9", "U9", fp(1, 3, 77), kLater)}},
        MatchCase{"serial-less twins, one known: the first takes it",
                  {{"U5", fp(1, 2, 0)}, {"U6", fp(1, 2, 0)}},
                  {known("A", "U1", fp(1, 2, 0))},
                  kLater,
                  {"A", "U6"},
                  {with(known("A", "U1", fp(1, 2, 0)), "U5", fp(1, 2, 0)), fresh("U6", "U6", fp(1, 2, 0), kLater)}},
        MatchCase{"no serial: name, size in mm and built-in flag do not matter",
                  {{"U5", {1, 2, 0, "Other", 1920, 1080, 1, 1, true}}},
                  {known("A", "U1", fp(1, 2, 0))},
                  kLater,
                  {"A"},
                  {with(known("A", "U1", fp(1, 2, 0)), "U5", {1, 2, 0, "Other", 1920, 1080, 1, 1, true})}},
        MatchCase{"no serial, other pixel size is a new monitor",
                  {{"U5", fp(1, 2, 0, 2560, 1440)}},
                  {known("A", "U1", fp(1, 2, 0))},
                  kLater,
                  {"U5"},
                  {known("A", "U1", fp(1, 2, 0)), fresh("U5", "U5", fp(1, 2, 0, 2560, 1440), kLater)}},
        MatchCase{"serial 0 never matches a non-zero serial",
                  {{"U5", fp(1, 2, 0)}},
                  {known("A", "U1", fp(1, 2, 77))},
                  kLater,
                  {"U5"},
                  {known("A", "U1", fp(1, 2, 77)), fresh("U5", "U5", fp(1, 2, 0), kLater)}},
        MatchCase{"non-zero serial never matches serial 0",
                  {{"U5", fp(1, 2, 77)}},
                  {known("A", "U1", fp(1, 2, 0))},
                  kLater,
                  {"U5"},
                  {known("A", "U1", fp(1, 2, 0)), fresh("U5", "U5", fp(1, 2, 77), kLater)}},
        MatchCase{"a UUID match anywhere in the list beats an earlier serial match",
                  {{"UN", fp(1, 2, 77)}, {"U1", fp(5, 5, 5)}},
                  {known("A", "U1", fp(1, 2, 77))},
                  kLater,
                  {"UN", "A"},
                  {with(known("A", "U1", fp(1, 2, 77)), "U1", fp(5, 5, 5)), fresh("UN", "UN", fp(1, 2, 77), kLater)}},
        MatchCase{"the first unclaimed known entry in list order wins",
                  {{"UN", fp(1, 2, 0)}},
                  {known("A", "U1", fp(1, 2, 0)), known("B", "U2", fp(1, 2, 0))},
                  kLater,
                  {"A"},
                  {with(known("A", "U1", fp(1, 2, 0)), "UN", fp(1, 2, 0)), known("B", "U2", fp(1, 2, 0))}},
        MatchCase{"a taken identifier gets -2",
                  {{"U", fp(2, 2, 2)}},
                  {known("U", "V", fp(1, 1, 1))},
                  kLater,
                  {"U-2"},
                  {known("U", "V", fp(1, 1, 1)), fresh("U-2", "U", fp(2, 2, 2), kLater)}},
        MatchCase{"U and U-2 taken gives U-2-2",
                  {{"U", fp(3, 3, 3)}},
                  {known("U", "V", fp(1, 1, 1)), known("U-2", "W", fp(2, 2, 2))},
                  kLater,
                  {"U-2-2"},
                  {known("U", "V", fp(1, 1, 1)), known("U-2", "W", fp(2, 2, 2)), fresh("U-2-2", "U", fp(3, 3, 3), kLater)}},
        MatchCase{"identifiers added earlier in the same walk count as taken",
                  {{"U", fp(1, 1, 1)}, {"U", fp(2, 2, 2)}},
                  {},
                  kLater,
                  {"U", "U-2"},
                  {fresh("U", "U", fp(1, 1, 1), kLater), fresh("U-2", "U", fp(2, 2, 2), kLater)}},
        MatchCase{"59 minutes later last-seen stays",
                  {{"U1", fp(1, 2, 3)}}, {known("A", "U1", fp(1, 2, 3))}, k59, {"A"}, {known("A", "U1", fp(1, 2, 3))}},
        MatchCase{"exactly an hour later last-seen stays",
                  {{"U1", fp(1, 2, 3)}}, {known("A", "U1", fp(1, 2, 3))}, k60, {"A"}, {known("A", "U1", fp(1, 2, 3))}},
        MatchCase{"61 minutes later last-seen is refreshed",
                  {{"U1", fp(1, 2, 3)}},
                  {known("A", "U1", fp(1, 2, 3))},
                  k61,
                  {"A"},
                  {with(known("A", "U1", fp(1, 2, 3)), "U1", fp(1, 2, 3), k61)}}),
    [](const auto& info) {
        std::string n = info.param.name;
        for (auto& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

// ---- Configuration and change ----

Display display(uint32_t id, std::string monitorID, Rect frame = {0, 0, 1920, 1080},
                std::optional<Rect> visible = std::nullopt) {
    return Display(id, "Screen " + std::to_string(id), frame, visible.value_or(frame), "UUID-" + std::to_string(id),
                   fp(1, 1, id), std::move(monitorID));
}

TEST(MonitorConfigurationTest, SortsIdentifiersByCodePointAndJoinsWithPlus) {
    EXPECT_EQ(MonitorConfiguration({display(1, "B"), display(2, "A")}).key(), "A+B");
    MonitorConfiguration mixed({display(1, "a"), display(2, "\xC3\x89"), display(3, "B"), display(4, "B")});
    EXPECT_EQ(mixed.monitorIDs, (std::vector<std::string>{"B", "B", "a", "\xC3\x89"}));
    EXPECT_EQ(mixed.key(), "B+B+a+\xC3\x89");
    EXPECT_EQ(MonitorConfiguration(std::vector<Display>{}).key(), "");
    EXPECT_TRUE(MonitorConfiguration(std::vector<Display>{}).monitorIDs.empty());
}

TEST(MonitorConfigurationTest, JSONFormHasTheOneKey) {
    MonitorConfiguration c({display(1, "B"), display(2, "A")});
    auto j = json::encodeValue(c);
    EXPECT_EQ(j, json::Json::parse(R"({"monitorIDs": ["A", "B"]})"));
    EXPECT_EQ(json::get<MonitorConfiguration>(j), c);
    EXPECT_THROW(json::get<MonitorConfiguration>(json::Json::parse(R"({"ids": []})")), json::DecodingError);
}

TEST(MonitorChangeTest, BetweenTwoLists) {
    const Rect f{0, 0, 1920, 1080};
    auto a = display(1, "A", f), b = display(2, "B", {1920, 0, 2560, 1440});

    EXPECT_TRUE(MonitorChange::between({a, b}, {a, b}).isEmpty());

    // Only the visible frame changes (the Dock appears).
    auto docked = display(1, "A", f, Rect{0, 80, 1920, 975});
    EXPECT_EQ(MonitorChange::between({a, b}, {docked, b}), (MonitorChange{{}, {}, {"A"}}));
    // A move or a new resolution.
    EXPECT_EQ(MonitorChange::between({a}, {display(1, "A", {-1920, 0, 1920, 1080})}), (MonitorChange{{}, {}, {"A"}}));
    // Name, UUID, fingerprint and display number do not count.
    Display renamed(9, "Other", f, f, "UUID-X", fp(4, 4, 4), "A");
    EXPECT_TRUE(MonitorChange::between({a}, {renamed}).isEmpty());

    auto change = MonitorChange::between({b}, {display(3, "C"), a, b});
    EXPECT_EQ(change, (MonitorChange{{"A", "C"}, {}, {}}));
    EXPECT_TRUE(change.monitorsChanged());
    EXPECT_EQ(MonitorChange::between({display(3, "C"), a, b}, {}), (MonitorChange{{}, {"A", "B", "C"}, {}}));

    MonitorChange reshapedOnly{{}, {}, {"A"}};
    EXPECT_FALSE(reshapedOnly.monitorsChanged());
    EXPECT_FALSE(reshapedOnly.isEmpty());
}

// ---- The registry and its file ----

class MonitorRegistryTest : public test::LogCaptureTest {
protected:
    std::shared_ptr<SimFileSystem> fs = std::make_shared<SimFileSystem>();
    std::filesystem::path path = fs->settingsFolder() / "monitors.json";

    MonitorRegistry make() { return MonitorRegistry(JSONFile<std::vector<KnownMonitor>>(fs, "monitors.json")); }

    static Display screen(std::string uuid, MonitorFingerprint f) {
        return Display(1, f.name, {0, 0, 1920, 1080}, {0, 0, 1920, 1050}, std::move(uuid), f);
    }
};

TEST_F(MonitorRegistryTest, NoDisplaysWritesNothing) {
    auto registry = make();
    EXPECT_TRUE(registry.resolve({}, kT0).empty());
    EXPECT_FALSE(fs->contents(path).has_value());
}

TEST_F(MonitorRegistryTest, WritesOnlyWhenTheKnownListChanged) {
    auto registry = make();
    auto first = registry.resolve({screen("U1", fp(1, 2, 3))}, kT0);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].monitorID, "U1");
    EXPECT_EQ(fs->writeCount(path), 1u);

    registry.resolve({screen("U1", fp(1, 2, 3))}, k59);
    EXPECT_EQ(fs->writeCount(path), 1u);
    registry.resolve({screen("U1", fp(1, 2, 3))}, k61);
    EXPECT_EQ(fs->writeCount(path), 2u);
    EXPECT_EQ(make().known("U1")->lastSeen, k61);
    EXPECT_EQ(make().known("U1")->firstSeen, kT0);
}

// A monitor name that is not UTF-8 (any client can name a monitor) is saved with U+FFFD in
// place of its stray byte, and every later change is saved too.
TEST_F(MonitorRegistryTest, AMonitorNameThatIsNotUTF8NeverStopsTheSaves) {
    auto registry = make();
    registry.resolve({screen("U1", fp(1, 2, 3, 1920, 1080, "Side\xff"))}, kT0);
    EXPECT_EQ(fs->writeCount(path), 1u);
    registry.resolve({screen("U1", fp(1, 2, 3, 1920, 1080, "Side\xff")), screen("U2", fp(4, 5, 6))}, kLater);
    EXPECT_EQ(fs->writeCount(path), 2u);
    EXPECT_TRUE(logs.errors().empty());
    auto reread = make();
    ASSERT_TRUE(reread.known("U1"));
    EXPECT_EQ(reread.known("U1")->fingerprint.name, "Side\xef\xbf\xbd");
    EXPECT_TRUE(reread.known("U2"));
}

TEST_F(MonitorRegistryTest, ReconnectionThroughAnotherPortKeepsTheIdentifierAndSavesTheNewUUID) {
    {
        auto registry = make();
        registry.resolve({screen("U1", fp(1, 2, 77))}, kT0);
    }
    auto registry = make();
    auto resolved = registry.resolve({screen("U2", fp(1, 2, 77)), screen("U3", fp(8, 8, 8))}, kLater);
    EXPECT_EQ(resolved[0].monitorID, "U1");
    EXPECT_EQ(resolved[1].monitorID, "U3");
    // Everything but the identifier is the display as given.
    auto expected = screen("U2", fp(1, 2, 77));
    expected.monitorID = "U1";
    EXPECT_EQ(resolved[0], expected);

    auto reloaded = make();
    ASSERT_EQ(reloaded.known().size(), 2u);
    EXPECT_EQ(reloaded.known()[0].id, "U1");
    EXPECT_EQ(reloaded.known()[0].uuid, "U2");
    EXPECT_EQ(reloaded.known()[1].id, "U3");
}

TEST_F(MonitorRegistryTest, FileFormat) {
    auto registry = make();
    registry.resolve({screen("U1", fp(1, 2, 3, 3840, 2160, "Wide"))}, kT0);
    auto doc = json::Json::parse(*fs->contents(path));
    ASSERT_TRUE(doc.is_array());
    ASSERT_EQ(doc.size(), 1u);
    EXPECT_EQ(doc[0]["id"], "U1");
    EXPECT_EQ(doc[0]["uuid"], "U1");
    EXPECT_EQ(doc[0]["firstSeen"], "2026-01-01T00:00:00Z");
    EXPECT_EQ(doc[0]["lastSeen"], "2026-01-01T00:00:00Z");
    EXPECT_EQ(doc[0]["fingerprint"]["name"], "Wide");
    EXPECT_FALSE(doc[0].contains("nickname"));

    registry.setNickname("Left", "U1");
    doc = json::Json::parse(*fs->contents(path));
    EXPECT_EQ(doc[0]["nickname"], "Left");
}

TEST_F(MonitorRegistryTest, UndecodableFileStartsEmpty) {
    fs->put(path, R"([{"id": "U1"}])");
    auto registry = make();
    EXPECT_TRUE(registry.known().empty());
    EXPECT_TRUE(fs->contents(fs->settingsFolder() / "monitors.json.corrupt").has_value());
    ASSERT_EQ(logs.errors().size(), 1u);
    EXPECT_EQ(registry.resolve({screen("U1", fp(1, 2, 3))}, kT0)[0].monitorID, "U1");
}

TEST_F(MonitorRegistryTest, DuplicateIdentifiersInAHandEditedFileKeepTheFirst) {
    // Two entries with one identifier: without care, the two displays below would both
    // resolve to "A" and every per-monitor store would mix them up.
    std::vector<KnownMonitor> edited = {known("A", "U1", fp(1, 1, 1)), known("A", "U2", fp(2, 2, 2)),
                                        known("B", "U3", fp(3, 3, 3))};
    fs->put(path, *json::encode(json::encodeValue(edited)));

    auto registry = make();
    EXPECT_EQ(registry.known(), (std::vector<KnownMonitor>{edited[0], edited[2]}));
    auto resolved = registry.resolve({screen("U1", fp(1, 1, 1)), screen("U2", fp(2, 2, 2))}, kLater);
    EXPECT_EQ(resolved[0].monitorID, "A");
    EXPECT_EQ(resolved[1].monitorID, "U2");
    EXPECT_EQ(logs.infos(),
              std::vector<std::string>{"Ignoring 1 monitor whose identifier repeats an earlier one in monitors.json"});

    // The next save leaves the duplicate out.
    auto reloaded = make();
    ASSERT_EQ(reloaded.known().size(), 3u);
    EXPECT_EQ(reloaded.known()[1].id, "B");
    EXPECT_EQ(reloaded.known()[2].id, "U2");
}

TEST_F(MonitorRegistryTest, ManyRepeatedIdentifiersAreSummedUpInOneLine) {
    // A file of copies: one line for all of them, not one per copy, and the first of each
    // identifier is kept in file order.
    std::vector<KnownMonitor> edited;
    for (int i = 0; i < 3000; ++i) edited.push_back(known(i % 3 ? "A" : "B", "U" + std::to_string(i), fp(1, 1, 1)));
    fs->put(path, *json::encode(json::encodeValue(edited)));

    auto registry = make();
    EXPECT_EQ(registry.known(), (std::vector<KnownMonitor>{edited[0], edited[1]}));
    EXPECT_EQ(logs.infos(),
              std::vector<std::string>{"Ignoring 2998 monitors whose identifier repeats an earlier one in monitors.json"});
}

TEST_F(MonitorRegistryTest, ANewMonitorSkipsALongChainOfTakenIdentifiers) {
    // "U", "U-2", "U-2-2", ... are all taken by other monitors: the new one gets the next link.
    std::vector<KnownMonitor> edited;
    std::string id = "U";
    for (int i = 0; i < 200; ++i, id += "-2") edited.push_back(known(id, "OTHER" + std::to_string(i), fp(9, 9, uint32_t(i + 1))));
    fs->put(path, *json::encode(json::encodeValue(edited)));

    auto registry = make();
    auto resolved = registry.resolve({screen("U", fp(1, 2, 3))}, kLater);
    EXPECT_EQ(resolved[0].monitorID, id);
    EXPECT_EQ(registry.known().size(), 201u);
}

TEST_F(MonitorRegistryTest, DescribeNamesByNicknameThenFingerprintName) {
    auto registry = make();
    registry.resolve({screen("U1", fp(1, 1, 1, 1920, 1080, "Studio")), screen("U2", fp(2, 2, 2, 1920, 1080, "Dell"))},
                     kT0);
    registry.setNickname("Left one", "U1");
    EXPECT_EQ(registry.describe({"U1", "nope"}), "Left one + Unknown");
    EXPECT_EQ(registry.describe({"U2", "U1"}), "Dell + Left one");
    EXPECT_EQ(registry.describe({}), "");
    EXPECT_EQ(registry.known("U2")->displayName(), "Dell");
    EXPECT_EQ(registry.known("nope"), std::nullopt);
}

TEST_F(MonitorRegistryTest, NicknamesAreTrimmedOfBlanksAndSavedEveryTime) {
    auto registry = make();
    registry.resolve({screen("U1", fp(1, 1, 1))}, kT0);
    ASSERT_EQ(fs->writeCount(path), 1u);

    struct Case {
        std::optional<std::string> given;
        std::optional<std::string> stored;
    };
    const Case cases[] = {
        {"  Name\t", "Name"},
        {"   ", std::nullopt},
        {"Name", "Name"},
        {"\xC2\xA0\xE3\x80\x80Name\xE2\x80\x89", "Name"},  // no-break, ideographic and thin spaces
        {"\nName\n", "\nName\n"},                           // line breaks stay
        {"Two words", "Two words"},
        {"", std::nullopt},
        {"Name", "Name"},
        {std::nullopt, std::nullopt},
    };
    size_t writes = 1;
    for (const auto& c : cases) {
        registry.setNickname(c.given, "U1");
        EXPECT_EQ(registry.known("U1")->nickname, c.stored) << c.given.value_or("<none>");
        EXPECT_EQ(fs->writeCount(path), ++writes);
        EXPECT_EQ(make().known("U1")->nickname, c.stored);
    }

    registry.setNickname("Ghost", "unknown");
    EXPECT_EQ(fs->writeCount(path), writes);
}

TEST_F(MonitorRegistryTest, FailedSaveKeepsTheListAndTheNextSaveWritesItAll) {
    auto registry = make();
    fs->failWrite(path);
    registry.resolve({screen("U1", fp(1, 1, 1))}, kT0);
    EXPECT_EQ(registry.known().size(), 1u);
    EXPECT_EQ(logs.errors().size(), 1u);
    fs->clearFailures();
    registry.resolve({screen("U1", fp(1, 1, 1)), screen("U2", fp(2, 2, 2))}, kT0);
    EXPECT_EQ(make().known().size(), 2u);
}

} // namespace
} // namespace qb
