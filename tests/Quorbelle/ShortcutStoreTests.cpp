#include "Platform/Sim/SimFileSystem.h"
#include "Platform/Sim/SimKeyboardLayout.h"
#include "Quorbelle/ShortcutStore.h"
#include "Support/LogCapture.h"
#include "WindowCore/Json.h"

#include <gtest/gtest.h>

namespace qb {
namespace {

using A = ShortcutAction;

class ShortcutStoreTests : public ::testing::Test {
protected:
    ShortcutStoreTests() { setKeyboardLayout(std::make_shared<SimKeyboardLayout>()); }
    ~ShortcutStoreTests() override { setKeyboardLayout(nullptr); }

    std::filesystem::path file() const { return fs->settingsFolder() / "shortcuts.json"; }
    json::Json stored() const { return json::Json::parse(*fs->contents(file())); }

    test::LogCapture logs;
    std::shared_ptr<SimFileSystem> fs = std::make_shared<SimFileSystem>();
};

TEST_F(ShortcutStoreTests, WithoutAFileEveryActionHasItsDefault) {
    ShortcutStore store(fs);
    EXPECT_TRUE(store.overrides().empty());
    EXPECT_EQ(store.effectiveCombo(A::zone1), (KeyCombo{18, 0x1800}));
    EXPECT_EQ(store.effectiveCombo(A::rememberPlace), std::nullopt);
    EXPECT_EQ(store.effectiveCombo(A::captureProject), std::nullopt);
    EXPECT_FALSE(fs->contents(file()).has_value());  // nothing written by loading
    EXPECT_TRUE(logs.texts().empty());
}

TEST_F(ShortcutStoreTests, EffectiveComboTakesTheOverrideAndANullMeansNone) {
    fs->put(file(), R"({"zone1": {"keyCode": 96, "modifiers": 0}, "zone2": null, "rememberPlace": {"keyCode": 0, "modifiers": 4096}})");
    ShortcutStore store(fs);
    EXPECT_EQ(store.effectiveCombo(A::zone1), (KeyCombo{96, 0}));
    EXPECT_EQ(store.effectiveCombo(A::zone2), std::nullopt);
    EXPECT_EQ(store.effectiveCombo(A::zone3), (KeyCombo{20, 0x1800}));
    EXPECT_EQ(store.effectiveCombo(A::rememberPlace), (KeyCombo{0, 0x1000}));
}

TEST_F(ShortcutStoreTests, ANewComboTakesTheKeyFromTheActionThatHadIt) {
    ShortcutStore store(fs);
    store.set(KeyCombo{24, 0x1800}, A::nextZone);  // ⌃⌥=, growWidth's default
    EXPECT_EQ(store.effectiveCombo(A::nextZone), (KeyCombo{24, 0x1800}));
    EXPECT_EQ(store.effectiveCombo(A::growWidth), std::nullopt);
    EXPECT_EQ(stored(), json::Json::parse(R"({"growWidth": null, "nextZone": {"keyCode": 24, "modifiers": 6144}})"));
    // Sorted keys, pretty-printed, nulls written.
    EXPECT_NE(fs->contents(file())->find("\"growWidth\": null"), std::string::npos);

    store.resetAll();
    EXPECT_EQ(store.effectiveCombo(A::nextZone), (KeyCombo{124, 0x1800}));
    EXPECT_EQ(store.effectiveCombo(A::growWidth), (KeyCombo{24, 0x1800}));
    EXPECT_EQ(stored(), json::Json::object());
}

TEST_F(ShortcutStoreTests, SettingTheComboAnActionAlreadyHasChangesNoOtherAction) {
    ShortcutStore store(fs);
    store.set(KeyCombo{18, 0x1800}, A::zone1);
    EXPECT_EQ(stored(), json::Json::parse(R"({"zone1": {"keyCode": 18, "modifiers": 6144}})"));
}

TEST_F(ShortcutStoreTests, ANullOverrideIsPassedOverAndClearingWritesNull) {
    ShortcutStore store(fs);
    store.set(std::nullopt, A::zone3);
    EXPECT_EQ(store.effectiveCombo(A::zone3), std::nullopt);
    EXPECT_EQ(stored(), json::Json::parse(R"({"zone3": null})"));
    // A combo equal to nothing that is set takes nothing away.
    store.set(KeyCombo{20, 0x1800}, A::zone4);
    EXPECT_EQ(stored(), json::Json::parse(R"({"zone3": null, "zone4": {"keyCode": 20, "modifiers": 6144}})"));
}

TEST_F(ShortcutStoreTests, UnknownMembersAreKeptAndWrittenBack) {
    fs->put(file(), R"({"zone99": {"keyCode": 1, "modifiers": 256}, "legacyThing": null, "zone1": null})");
    ShortcutStore store(fs);
    EXPECT_EQ(store.overrides().size(), 3u);
    store.set(KeyCombo{1, 0x100}, A::zone2);  // same combo as the unknown member: it is not consulted
    EXPECT_EQ(stored(), json::Json::parse(
                            R"({"legacyThing": null, "zone1": null, "zone2": {"keyCode": 1, "modifiers": 256},
                                "zone99": {"keyCode": 1, "modifiers": 256}})"));
}

TEST_F(ShortcutStoreTests, AnUndecodableFileIsSetAsideAndDefaultsApply) {
    fs->put(file(), R"({"zone1": {"keyCode": 18}})");
    ShortcutStore store(fs);
    EXPECT_TRUE(store.overrides().empty());
    EXPECT_EQ(store.effectiveCombo(A::zone1), (KeyCombo{18, 0x1800}));
    ASSERT_EQ(logs.errors().size(), 1u);
    EXPECT_EQ(logs.errors()[0].rfind("Could not read shortcuts.json: ", 0), 0u);
    EXPECT_TRUE(fs->contents(fs->settingsFolder() / "shortcuts.json.corrupt").has_value());
}

TEST_F(ShortcutStoreTests, AFailedWriteKeepsTheChangeInMemory) {
    fs->failWrite(file());
    ShortcutStore store(fs);
    store.set(std::nullopt, A::zone1);
    EXPECT_EQ(store.effectiveCombo(A::zone1), std::nullopt);
    ASSERT_EQ(logs.errors().size(), 1u);
    EXPECT_EQ(logs.errors()[0].rfind("Could not write shortcuts.json: ", 0), 0u);
}

} // namespace
} // namespace qb
