#include "WindowCore/MonitorSetups.h"

#include "Platform/Sim/SimFileSystem.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

namespace qb {
namespace {

WindowSnapshot layout() {
    return WindowSnapshot{Date{1714555800}, "A+B", "saved layout",
                          {WindowRecord{"com.apple.Safari", "Safari", "Start", 12u, "A", Rect(10, 20, 800, 600),
                                        Size{1920, 1080}}}};
}

class SetupStoreTest : public test::LogCaptureTest {
protected:
    std::shared_ptr<SimFileSystem> fs = std::make_shared<SimFileSystem>();
    std::filesystem::path path = fs->settingsFolder() / "setups.json";
    SetupStore make() { return SetupStore(JSONFile<SetupStore::Map>(fs, "setups.json")); }
};

TEST(ConnectPolicy, EffectivePolicyTable) {
    struct Case {
        ConnectPolicy policy;
        bool pinned;
        ConnectPolicy effective;
    } cases[] = {
        {ConnectPolicy::restoreLast, false, ConnectPolicy::restoreLast},
        {ConnectPolicy::restoreLast, true, ConnectPolicy::restoreLast},
        {ConnectPolicy::savedLayout, false, ConnectPolicy::restoreLast},
        {ConnectPolicy::savedLayout, true, ConnectPolicy::savedLayout},
        {ConnectPolicy::ask, false, ConnectPolicy::ask},
        {ConnectPolicy::ask, true, ConnectPolicy::ask},
        {ConnectPolicy::nothing, false, ConnectPolicy::nothing},
        {ConnectPolicy::nothing, true, ConnectPolicy::nothing},
    };
    for (const auto& c : cases) {
        SetupProfile p;
        p.key = "A";
        p.policy = c.policy;
        if (c.pinned) p.pinned = layout();
        EXPECT_EQ(p.effectivePolicy(), c.effective) << ConnectPolicies::rawValue(c.policy) << " pinned " << c.pinned;
    }
}

TEST(ConnectPolicy, NamesTitlesAndParsing) {
    std::vector<std::pair<std::string, std::string>> seen;
    for (auto p : ConnectPolicies::allCases()) seen.emplace_back(ConnectPolicies::rawValue(p), ConnectPolicies::title(p));
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, std::string>>{{"restoreLast", "Restore last positions"},
                                                                       {"savedLayout", "Apply saved layout"},
                                                                       {"ask", "Ask me"},
                                                                       {"nothing", "Do nothing"}}));
    EXPECT_EQ(ConnectPolicies::fromRawValue("ask"), ConnectPolicy::ask);
    EXPECT_EQ(ConnectPolicies::fromRawValue("Ask"), std::nullopt);
    EXPECT_EQ(ConnectPolicies::fromRawValue(""), std::nullopt);
}

TEST_F(SetupStoreTest, DefaultProfileIsNotStored) {
    auto store = make();
    auto p = store.profile("A+B");
    EXPECT_EQ(p.key, "A+B");
    EXPECT_EQ(p.name, std::nullopt);
    EXPECT_EQ(p.pinned, std::nullopt);
    EXPECT_EQ(p.policy, ConnectPolicy::restoreLast);
    EXPECT_EQ(p.projectID, std::nullopt);
    EXPECT_TRUE(store.profiles().empty());
    EXPECT_EQ(fs->writeCount(path), 0u);
}

TEST_F(SetupStoreTest, UpdateStoresACompleteProfileAndWritesOnlyPresentKeys) {
    auto store = make();
    store.update("A+B", [](SetupProfile& p) { p.name = "Desk"; });
    ASSERT_EQ(store.profiles().size(), 1u);
    SetupProfile expected;
    expected.key = "A+B";
    expected.name = "Desk";
    EXPECT_EQ(store.profiles().at("A+B"), expected);
    EXPECT_EQ(*fs->contents(path), "{\n  \"A+B\": {\n    \"key\": \"A+B\",\n    \"name\": \"Desk\",\n"
                                   "    \"policy\": \"restoreLast\"\n  }\n}");

    store.update("C", [](SetupProfile&) {});  // a change that changes nothing still stores and writes
    EXPECT_EQ(fs->writeCount(path), 2u);
    EXPECT_EQ(store.profiles().at("C"), store.profile("C"));
    EXPECT_NE(fs->contents(path)->find("\"C\": {\n    \"key\": \"C\",\n    \"policy\": \"restoreLast\"\n  }"),
              std::string::npos);
}

TEST_F(SetupStoreTest, RoundTripsEveryField) {
    {
        auto store = make();
        store.update("A+B", [](SetupProfile& p) {
            p.name = "Desk";
            p.pinned = layout();
            p.policy = ConnectPolicy::savedLayout;
            p.projectID = UUID::parse("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
        });
    }
    auto again = make();
    auto p = again.profile("A+B");
    EXPECT_EQ(p.name, "Desk");
    EXPECT_EQ(p.pinned, layout());
    EXPECT_EQ(p.effectivePolicy(), ConnectPolicy::savedLayout);
    EXPECT_EQ(p.projectID->text, "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    EXPECT_NE(fs->contents(path)->find("\"projectID\": \"E621E1F8-C36C-495A-93FC-0C247A3E6E5F\""), std::string::npos);
}

TEST_F(SetupStoreTest, RemoveWritesEvenWhenAbsent) {
    auto store = make();
    store.update("A", [](SetupProfile& p) { p.policy = ConnectPolicy::ask; });
    store.remove("B");
    EXPECT_EQ(store.profiles().size(), 1u);
    EXPECT_EQ(fs->writeCount(path), 2u);
    store.remove("A");
    EXPECT_TRUE(store.profiles().empty());
    EXPECT_EQ(*fs->contents(path), "{}");
}

TEST_F(SetupStoreTest, UnknownPolicyMakesTheFileUndecodable) {
    fs->put(path, R"({"A": {"key": "A", "policy": "restoreLast"}, "B": {"key": "B", "policy": "sometimes"}})");
    auto store = make();
    EXPECT_TRUE(store.profiles().empty());
    EXPECT_TRUE(fs->contents(fs->settingsFolder() / "setups.json.corrupt"));
    ASSERT_EQ(logs.errors().size(), 1u);
    EXPECT_EQ(logs.errors()[0].rfind("Could not read setups.json: ", 0), 0u);
}

TEST_F(SetupStoreTest, PinnedSnapshotWithOddValuesStillLoads) {
    // Zero monitor sizes and placements on monitors that are gone are values, not errors.
    fs->put(path, R"({"X": {"key": "X", "policy": "savedLayout", "pinned": {"takenAt": "2024-05-01T09:30:00Z",
        "configurationKey": "X", "reason": "saved layout", "records": [{"bundleID": "b", "appName": "B",
        "title": "", "monitorID": "gone", "relativeFrame": [[-5, -5], [0, 0]], "monitorSize": [0, 0]}]}}})");
    auto store = make();
    auto p = store.profile("X");
    ASSERT_TRUE(p.pinned);
    EXPECT_EQ(p.pinned->records.at(0).monitorSize, (Size{0, 0}));
    EXPECT_EQ(p.effectivePolicy(), ConnectPolicy::savedLayout);
}

} // namespace
} // namespace qb
