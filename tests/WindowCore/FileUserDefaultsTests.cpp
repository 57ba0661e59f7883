// User defaults in "defaults.json": kinds survive a restart, and the file follows the rules
// of every file in the settings folder (damaged files set aside, failures logged, values
// of other shapes kept).
#include "Platform/Sim/SimFileSystem.h"
#include "Support/LogCapture.h"
#include "WindowCore/FileUserDefaults.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace qb {
namespace {

class FileUserDefaultsTests : public ::testing::Test {
protected:
    std::shared_ptr<SimFileSystem> files = std::make_shared<SimFileSystem>();
    test::LogCapture logs;
    fs::path file = files->settingsFolder() / "defaults.json";
    fs::path aside = files->settingsFolder() / "defaults.json.corrupt";

    nlohmann::json written() const { return nlohmann::json::parse(files->contents(file).value_or("null")); }
    // A value nested `levels` arrays deep around 1.
    static std::string nested(int levels) { return std::string(size_t(levels), '[') + "1" + std::string(size_t(levels), ']'); }
};

TEST_F(FileUserDefaultsTests, ValuesSurviveARestartWithTheirKinds) {
    {
        FileUserDefaults defaults(files, file);
        EXPECT_EQ(defaults.object("animateMoves"), std::nullopt);
        EXPECT_FALSE(files->contents(file).has_value());  // reading writes nothing
        defaults.set("animateMoves", false);
        defaults.set("focusDim", 0.4);
        defaults.set("count", int64_t(3));
        defaults.set("dragKey", "command");
        defaults.set("highlight", DefaultsData{std::string("{\"a\":1}\0\xff", 9)});
        defaults.set("useCases", DefaultsArray{DefaultsValue("design"), DefaultsValue("coding")});
        defaults.set("gone", true);
        defaults.set("gone", std::nullopt);
    }
    FileUserDefaults again(files, file, {"-dragKey", "option"});
    EXPECT_EQ(again.object("animateMoves"), DefaultsValue(false));
    EXPECT_EQ(again.object("focusDim"), DefaultsValue(0.4));
    EXPECT_EQ(again.object("count"), DefaultsValue(int64_t(3)));
    EXPECT_EQ(again.object("dragKey"), DefaultsValue("option"));  // the launch argument wins
    EXPECT_EQ(again.object("highlight"), DefaultsValue(DefaultsData{std::string("{\"a\":1}\0\xff", 9)}));
    EXPECT_EQ(again.object("useCases"), DefaultsValue(DefaultsArray{DefaultsValue("design"), DefaultsValue("coding")}));
    EXPECT_EQ(again.object("gone"), std::nullopt);
    EXPECT_TRUE(logs.lines().empty());
}

// A damaged file is logged and moved to "defaults.json.corrupt" before anything is
// written, so the next setting written starts a new file and the old values can still be
// recovered by hand.
TEST_F(FileUserDefaultsTests, ADamagedFileIsLoggedAndSetAsideBeforeAnythingIsWritten) {
    struct Case {
        const char* name;
        std::string text;
        const char* problem;  // the start of the description after "Could not read defaults.json: "
    };
    const std::vector<Case> cases = {
        {"not JSON", "{ \"didOnboardUseCase\": true, ", "The data couldn’t be read because it isn’t in the correct format."},
        {"not an object", "[true, 1]", "The data couldn’t be read because it isn’t in the correct format."},
        {"nested too deep", "{\"didOnboardUseCase\": true, \"x\": " + nested(FileUserDefaults::kMaxNesting + 1) + "}",
         "The data couldn’t be read because it isn’t in the correct format."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        logs.clear();
        files->put(file, c.text);
        FileUserDefaults defaults(files, file);
        EXPECT_EQ(defaults.object("didOnboardUseCase"), std::nullopt);
        ASSERT_EQ(logs.errors().size(), 1u);
        EXPECT_EQ(logs.errors()[0].rfind(std::string("Could not read defaults.json: ") + c.problem, 0), 0u)
            << logs.errors()[0];
        EXPECT_EQ(files->contents(aside), c.text);
        EXPECT_FALSE(files->contents(file));

        defaults.set("showToasts", false);
        EXPECT_EQ(written(), nlohmann::json({{"showToasts", false}}));
        EXPECT_EQ(files->contents(aside), c.text);
        EXPECT_EQ(logs.errors().size(), 1u);
    }
}

// A defaults file that is there but cannot be read is the user's all the same: changes
// stay in memory and the file keeps every byte.
TEST_F(FileUserDefaultsTests, AFileThatCouldNotBeReadIsNeverWrittenOver) {
    files->put(file, R"({"focusDim": 0.3, "showToasts": false})");
    files->failRead(file);
    FileUserDefaults defaults(files, file, {"-animateMoves", "<false/>"});
    EXPECT_EQ(defaults.object("focusDim"), std::nullopt);
    defaults.set("focusDim", 0.5);
    defaults.set("showToasts", true);
    EXPECT_EQ(defaults.object("focusDim"), DefaultsValue(0.5));
    EXPECT_EQ(files->contents(file), R"({"focusDim": 0.3, "showToasts": false})");
    EXPECT_EQ(files->writeCount(file), 0u);
    EXPECT_EQ(logs.errors(), std::vector<std::string>{"Could not read defaults.json: The file “defaults.json” "
                                                      "couldn’t be opened because you don’t have permission to "
                                                      "view it; changes are not saved until it can be read"});
}

TEST_F(FileUserDefaultsTests, AFailedWriteIsLoggedAndKeepsTheValueAndTheOldFile) {
    files->put(file, "{\"showToasts\": true}");
    FileUserDefaults defaults(files, file);
    files->failWrite(file);
    defaults.set("showToasts", false);
    EXPECT_EQ(defaults.object("showToasts"), DefaultsValue(false));
    EXPECT_EQ(*files->contents(file), "{\"showToasts\": true}");
    EXPECT_EQ(logs.errors(), std::vector<std::string>{"Could not write defaults.json: You don’t have permission to save "
                                                      "the file “defaults.json” in the folder “Quorbelle”."});
    // The next change writes everything held.
    files->clearFailures();
    defaults.set("animateMoves", true);
    EXPECT_EQ(written(), nlohmann::json({{"animateMoves", true}, {"showToasts", false}}));
}

// Values of shapes this layer does not model are written back as they were read, until
// their own key is set or removed.
TEST_F(FileUserDefaultsTests, ValuesOfOtherShapesAreKeptAsTheyAreOnTheNextSave) {
    const auto original = nlohmann::json::parse(R"({
        "didOnboardUseCase": true,
        "useCases": ["coding", "design"],
        "highlight": {"data": "00ff"},
        "nothing": null,
        "nested": {"a": [1, {"b": null}], "c": "x"},
        "mixed": [1, null, "x", {"k": 2}],
        "deep": )" + nested(FileUserDefaults::kMaxNesting) + "}");
    files->put(file, original.dump());
    FileUserDefaults defaults(files, file);
    EXPECT_TRUE(logs.lines().empty());
    EXPECT_EQ(defaults.object("didOnboardUseCase"), DefaultsValue(true));
    EXPECT_EQ(defaults.object("highlight"), DefaultsValue(DefaultsData{std::string("\x00\xff", 2)}));
    EXPECT_EQ(defaults.object("mixed"), DefaultsValue(DefaultsArray{DefaultsValue(int64_t(1)), DefaultsValue("x")}));
    EXPECT_EQ(defaults.object("nothing"), std::nullopt);

    defaults.set("showToasts", false);
    auto expected = original;
    expected["showToasts"] = false;
    EXPECT_EQ(written(), expected);

    defaults.set("mixed", DefaultsArray{DefaultsValue("y")});
    defaults.set("nested", std::nullopt);
    expected["mixed"] = {"y"};
    expected.erase("nested");
    EXPECT_EQ(written(), expected);
    EXPECT_TRUE(logs.lines().empty());
}

} // namespace
} // namespace qb
