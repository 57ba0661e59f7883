#include "Platform/Sim/SimFileSystem.h"
#include "Platform/Sim/SimRunLoop.h"
#include "Support/LogCapture.h"
#include "Support/SampleRecord.h"
#include "Support/SpecialFiles.h"
#include "WindowCore/FileUserDefaults.h"
#include "WindowCore/JSONFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace qb {
namespace {

using test::Sample;
using test::makeSample;

class JSONFileTest : public ::testing::Test {
protected:
    std::shared_ptr<SimFileSystem> files = std::make_shared<SimFileSystem>();
    test::LogCapture logs;
    fs::path url = files->settingsFolder() / "sample.json";
    fs::path aside = files->settingsFolder() / "sample.json.corrupt";

    JSONFile<Sample> file() { return JSONFile<Sample>(files, "sample.json"); }
    std::string goodText() { return *json::encode(json::encodeValue(makeSample())); }
};

TEST_F(JSONFileTest, FirstStartWithoutAFolderLoadsNothingSilentlyAndTheFirstSaveMakesTheFolder) {
    ASSERT_FALSE(fs::exists(files->settingsFolder()));
    auto f = file();
    EXPECT_EQ(f.url(), url);
    EXPECT_EQ(f.load(), std::nullopt);
    EXPECT_TRUE(logs.lines().empty());
    EXPECT_FALSE(fs::exists(files->settingsFolder()));  // neither creating nor loading touches the disk

    fs::remove_all(files->applicationSupport());  // parents are made too
    ASSERT_TRUE(f.save(makeSample()));
    EXPECT_TRUE(fs::is_directory(files->settingsFolder()));
    EXPECT_EQ(f.load(), makeSample());
    EXPECT_EQ(JSONFile<Sample>(files, "sample.json").load(), makeSample());  // nothing cached
    EXPECT_TRUE(logs.lines().empty());
}

TEST_F(JSONFileTest, SettingsFolderIsQuorbelleUnderApplicationSupport) {
    EXPECT_EQ(jsonfile::folder(*files), files->applicationSupport() / "Quorbelle");
    JSONFile<Sample> elsewhere(files, files->root() / "other.json", 0);
    EXPECT_EQ(elsewhere.url(), files->root() / "other.json");
    ASSERT_TRUE(elsewhere.save(makeSample()));
    EXPECT_EQ(elsewhere.load(), makeSample());
}

TEST_F(JSONFileTest, SavedFileIsSortedIndentedDatedAndEscaped) {
    ASSERT_TRUE(file().save(makeSample()));
    // Keys sorted at every level, two-space indentation, whole-second UTC dates, "\/",
    // rectangles as [[x, y], [w, h]], upper-case UUIDs, Base64 bytes; the absent optional
    // fields (nickname, accent, the first item's weight) are left out while the map keeps
    // its null value.
    const char* expected = R"({
  "count": 3,
  "createdAt": "2024-05-01T09:30:00Z",
  "data": "aGkhPw==",
  "frame": [
    [
      10.0,
      -20.0
    ],
    [
      800.0,
      600.0
    ]
  ],
  "id": "E621E1F8-C36C-495A-93FC-0C247A3E6E5F",
  "items": [
    {
      "path": "\/Users\/x\/notes.txt"
    },
    {
      "path": "b",
      "weight": 2.0
    }
  ],
  "name": "Work\/Home",
  "shade": "dark",
  "shortcuts": {
    "maximize": null,
    "zone1": 18
  },
  "size": [
    1512.0,
    982.0
  ],
  "width": 120.5
})";
    EXPECT_EQ(files->contents(url), expected);

    auto withOptionals = makeSample();
    withOptionals.nickname = "Desk";
    withOptionals.accent = test::Shade::light;
    withOptionals.createdAt = Date{test::kMay1st0930 + 0.75};  // fractions are dropped
    ASSERT_TRUE(file().save(withOptionals));
    auto text = *files->contents(url);
    EXPECT_NE(text.find("\"accent\": \"light\",\n  \"count\""), std::string::npos);
    EXPECT_NE(text.find("\"nickname\": \"Desk\",\n  \"shade\""), std::string::npos);
    EXPECT_NE(text.find("\"2024-05-01T09:30:00Z\""), std::string::npos);
}

TEST_F(JSONFileTest, ExtraKeysAreIgnored) {
    auto j = json::encodeValue(makeSample());
    j["addedLater"] = {{"x", 1}};
    j["items"][1]["colour"] = "red";
    files->put(url, j.dump());
    EXPECT_EQ(file().load(), makeSample());
    EXPECT_TRUE(logs.lines().empty());
    EXPECT_FALSE(fs::exists(aside));
}

struct Damage {
    const char* name;
    std::function<std::string(json::Json)> make;  // from the good document to the file's text
    const char* description;
};

void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }

class JSONFileDamage : public JSONFileTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(JSONFileDamage, IsSetAsideWithOneErrorLineAndTheStoreStartsEmpty) {
    auto text = GetParam().make(json::encodeValue(makeSample()));
    files->put(url, text);
    files->put(aside, "an older damaged copy");

    EXPECT_EQ(file().load(), std::nullopt);
    EXPECT_EQ(logs.errors(), std::vector<std::string>{std::string("Could not read sample.json: ") + GetParam().description});
    EXPECT_EQ(logs.lines().size(), 1u);
    EXPECT_EQ(logs.lines()[0].subsystem, "com.ternwick.quorbelle");
    EXPECT_EQ(logs.lines()[0].category, "ax");
    EXPECT_FALSE(fs::exists(url));
    EXPECT_EQ(files->contents(aside), text);  // the newest damaged copy replaces the older one

    // The next save writes a new file and leaves the set-aside copy alone.
    ASSERT_TRUE(file().save(makeSample()));
    EXPECT_EQ(file().load(), makeSample());
    EXPECT_EQ(files->contents(aside), text);
}

const char* kFormat = "The data couldn’t be read because it isn’t in the correct format.";

INSTANTIATE_TEST_SUITE_P(
    Files, JSONFileDamage,
    ::testing::Values(
        Damage{"OpeningBrace", [](json::Json) { return std::string("{"); }, kFormat},
        Damage{"Empty", [](json::Json) { return std::string(); }, kFormat},
        Damage{"MissingRequiredKey",
               [](json::Json j) {
                   j.erase("name");
                   return j.dump();
               },
               "The data couldn’t be read because it is missing. (No value associated with key \"name\".)"},
        Damage{"NullRequiredKey",
               [](json::Json j) {
                   j["count"] = nullptr;
                   return j.dump();
               },
               "The data couldn’t be read because it is missing. (No value associated with key \"count\".)"},
        Damage{"MissingKeyInsideAList",
               [](json::Json j) {
                   j["items"][1].erase("path");
                   return j.dump();
               },
               "The data couldn’t be read because it is missing. (Key \"items\": No value associated with key "
               "\"path\".)"},
        Damage{"WrongType",
               [](json::Json j) {
                   j["width"] = "wide";
                   return j.dump();
               },
               "The data couldn’t be read because it isn’t in the correct format. (Key \"width\": Expected to "
               "decode Double.)"},
        Damage{"FractionalCount",
               [](json::Json j) {
                   j["count"] = 2.5;
                   return j.dump();
               },
               "The data couldn’t be read because it isn’t in the correct format. (Key \"count\": Parsed JSON "
               "number does not fit.)"},
        Damage{"UnknownEnumerationCase",
               [](json::Json j) {
                   j["shade"] = "purple";
                   return j.dump();
               },
               "The data couldn’t be read because it isn’t in the correct format. (Key \"shade\": Cannot "
               "initialize from invalid String value purple)"},
        Damage{"UnknownCaseInAnOptional",
               [](json::Json j) {
                   j["accent"] = "purple";
                   return j.dump();
               },
               "The data couldn’t be read because it isn’t in the correct format. (Key \"accent\": Cannot "
               "initialize from invalid String value purple)"},
        Damage{"DateWithoutZone",
               [](json::Json j) {
                   j["createdAt"] = "2024-05-01T09:30:00";
                   return j.dump();
               },
               "The data couldn’t be read because it isn’t in the correct format. (Key \"createdAt\": Expected "
               "date string to be ISO8601-formatted.)"},
        Damage{"RectOfThreeNumbers",
               [](json::Json j) {
                   j["frame"] = {1, 2, 3};
                   return j.dump();
               },
               "The data couldn’t be read because it isn’t in the correct format. (Key \"frame\": Expected a "
               "rectangle [[x, y], [width, height]].)"},
        Damage{"BadUUID",
               [](json::Json j) {
                   j["id"] = "E621E1F8";
                   return j.dump();
               },
               "The data couldn’t be read because it isn’t in the correct format. (Key \"id\": Attempted to "
               "decode UUID from invalid UUID string.)"},
        Damage{"BadBase64",
               [](json::Json j) {
                   j["data"] = "a!==";
                   return j.dump();
               },
               "The data couldn’t be read because it isn’t in the correct format. (Key \"data\": Encountered "
               "Data is not valid Base64.)"},
        Damage{"TopLevelArray", [](json::Json) { return std::string("[]"); },
               "The data couldn’t be read because it isn’t in the correct format. (Expected an object.)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(JSONFileTest, SecondDamagedFileReplacesTheFirstSetAsideCopy) {
    files->put(url, "{");
    EXPECT_EQ(file().load(), std::nullopt);
    EXPECT_EQ(files->contents(aside), "{");
    files->put(url, "[1,");
    EXPECT_EQ(file().load(), std::nullopt);
    EXPECT_EQ(files->contents(aside), "[1,");
    EXPECT_EQ(logs.errors().size(), 2u);
}

// Only a file or a link gives way at "<name>.corrupt": a folder there keeps everything in
// it (and so does a pipe), and the damaged file is kept under the next free name.
TEST_F(JSONFileTest, SettingAsideReplacesOnlyAFileOrALinkOfTheCorruptName) {
    const fs::path elsewhere = files->home() / "elsewhere.txt";
    struct Case {
        const char* name;
        std::function<void()> make;
        fs::path keptAs;
        std::string noted;  // the name the notice gives, when not "<name>.corrupt"
        std::function<void()> check;  // what was at the name is as it should be
    };
    const fs::path second = files->settingsFolder() / "sample.json.corrupt-2";
    const std::vector<Case> cases = {
        {"folder with the user's files",
         [&] { files->put(aside / "mine.txt", "precious"); }, second, "sample.json.corrupt-2",
         [&] { EXPECT_EQ(files->contents(aside / "mine.txt"), "precious"); }},
        {"folder and a taken second name",
         [&] {
             files->put(aside / "mine.txt", "precious");
             files->put(second, "an earlier damaged copy");
         },
         files->settingsFolder() / "sample.json.corrupt-3", "sample.json.corrupt-3",
         [&] {
             EXPECT_EQ(files->contents(aside / "mine.txt"), "precious");
             EXPECT_EQ(files->contents(second), "an earlier damaged copy");
         }},
        {"named pipe", [&] { ASSERT_TRUE(test::makeFifo(aside)); }, second, "sample.json.corrupt-2",
         [&] { EXPECT_TRUE(fs::is_fifo(fs::symlink_status(aside))); }},
        {"older damaged copy", [&] { files->put(aside, "older"); }, aside, "", [] {}},
        {"link", [&] { fs::create_symlink(elsewhere, aside); }, aside, "",
         [&] { EXPECT_EQ(files->contents(elsewhere), "not a settings file"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(files->settingsFolder());
        fs::create_directories(files->settingsFolder());
        files->put(elsewhere, "not a settings file");
        c.make();
        files->put(url, "{");
        logs.clear();

        EXPECT_EQ(file().load(), std::nullopt);
        EXPECT_FALSE(fs::exists(fs::symlink_status(url)));
        EXPECT_EQ(files->contents(c.keptAs), "{");
        c.check();
        EXPECT_EQ(logs.errors(), std::vector<std::string>{std::string("Could not read sample.json: ") + kFormat});
        EXPECT_EQ(files->takeNotes(),
                  (std::vector<FileSystem::FileNote>{{FileSystem::FileNote::Kind::setAside, "sample.json", c.noted}}));
        EXPECT_TRUE(file().save(makeSample()));
    }
}

// Through a link a save replaces only a file of this user: another user's file is read but
// never written over, and the one line that says so comes once, whichever way the saves go.
TEST_F(JSONFileTest, AFileOfAnotherUserBehindALinkIsNeverReplaced) {
    const fs::path shared = files->root() / "shared" / "sample.json";
    files->put(shared, goodText());
    ASSERT_EQ(::chown(shared.c_str(), ::geteuid() + 1, ::getegid()), 0);
    fs::create_directories(files->settingsFolder());
    fs::create_symlink(shared, url);
    auto loop = std::make_shared<SimRunLoop>();
    auto saves = std::make_shared<jsonfile::SaveQueue>(files, loop);
    auto changed = makeSample();
    changed.count = 12;

    for (bool queued : {false, true}) {
        SCOPED_TRACE(queued ? "on the save queue" : "direct");
        logs.clear();
        auto f = queued ? JSONFile<Sample>(files, "sample.json", saves) : file();
        EXPECT_EQ(f.load(), makeSample());
        EXPECT_FALSE(f.save(changed));
        EXPECT_FALSE(f.save(changed));
        saves->flush();
        loop->runPending();
        EXPECT_EQ(logs.errors(), std::vector<std::string>{"Could not write sample.json: The file “sample.json” "
                                                          "couldn’t be saved because its link leads to another "
                                                          "user’s file; changes are not saved while it stays so"});
        EXPECT_EQ(files->contents(shared), goodText());
        EXPECT_TRUE(files->takeNotes().empty());
    }
    // Once the file is the user's, saving works again.
    ASSERT_EQ(::chown(shared.c_str(), ::geteuid(), ::getegid()), 0);
    auto f = file();
    EXPECT_TRUE(f.save(changed));
    EXPECT_EQ(files->contents(shared), *json::encode(json::encodeValue(changed)));
}

// A link to nothing never has a save make its target, wherever it points: the link is set
// aside, the file is written in the folder, and nothing appears outside it. The same for the
// user defaults' file and for saves on the queue.
TEST_F(JSONFileTest, ALinkToNothingIsSetAsideAndTheFileIsWrittenInTheFolder) {
    const fs::path elsewhere = files->root() / "elsewhere";
    struct Case {
        const char* name;
        fs::path target;  // where the link points, never made
        std::function<void()> link;
    };
    const std::vector<Case> cases = {
        {"absolute link", elsewhere / "sample.json", [&] { fs::create_symlink(elsewhere / "sample.json", url); }},
        {"relative link", files->settingsFolder() / "gone.json", [&] { fs::create_symlink("gone.json", url); }},
        {"link into a folder that is not there", elsewhere / "missing" / "sample.json",
         [&] { fs::create_symlink(elsewhere / "missing" / "sample.json", url); }},
        {"link to a link to nothing", elsewhere / "sample.json", [&] {
             fs::create_symlink(elsewhere / "sample.json", elsewhere / "via.json");
             fs::create_symlink(elsewhere / "via.json", url);
         }},
    };
    auto changed = makeSample();
    changed.count = 13;
    auto loop = std::make_shared<SimRunLoop>();
    auto saves = std::make_shared<jsonfile::SaveQueue>(files, loop);
    for (const auto& c : cases)
        for (const char* how : {"direct", "on the save queue", "user defaults"}) {
            SCOPED_TRACE(std::string(c.name) + ", " + how);
            fs::remove_all(elsewhere);
            fs::remove_all(files->settingsFolder());
            fs::create_directories(files->settingsFolder());
            fs::create_directories(elsewhere);
            c.link();
            logs.clear();
            const std::string h = how;
            if (h == "user defaults") {
                FileUserDefaults defaults(files, url);
                defaults.set("count", DefaultsValue(int64_t(13)));
                EXPECT_EQ(FileUserDefaults(files, url).object("count"), DefaultsValue(int64_t(13)));
            } else {
                auto f = h == "direct" ? file() : JSONFile<Sample>(files, "sample.json", saves);
                EXPECT_EQ(f.load(), std::nullopt);
                EXPECT_TRUE(f.save(changed));
                saves->flush();
                EXPECT_EQ(f.load(), changed);
            }
            EXPECT_FALSE(fs::exists(fs::symlink_status(c.target))) << "made where the link points";
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(url)));
            EXPECT_TRUE(fs::is_symlink(aside)) << "the link is kept";
            EXPECT_EQ(logs.errors(), std::vector<std::string>{"sample.json was a link to " + c.target.string() +
                                                              ", which does not exist: the link is kept as "
                                                              "sample.json.corrupt and the file is saved in the "
                                                              "settings folder"});
        }
}

// A save that would be larger than a start reads is not written: the file saved before
// stays readable, and the reason is said once until a save fits again.
TEST_F(JSONFileTest, ASaveLargerThanAStartReadsKeepsTheFileSavedBefore) {
    auto loop = std::make_shared<SimRunLoop>();
    auto saves = std::make_shared<jsonfile::SaveQueue>(files, loop);
    auto huge = makeSample();
    huge.name = std::string(FileSystem::kMaxReadBytes, 'x');
    auto small = makeSample();
    small.count = 5;
    const std::vector<std::string> once = {
        "Could not write sample.json: The file would be 2.1 MB, more than the 2 MB a start reads; the file saved "
        "before is kept, and changes are not saved while it would be so large"};
    for (bool queued : {false, true}) {
        SCOPED_TRACE(queued ? "on the save queue" : "direct");
        auto f = queued ? JSONFile<Sample>(files, "sample.json", saves) : file();
        auto settle = [&] {
            saves->flush();
            loop->runPending();
        };
        ASSERT_TRUE(file().save(makeSample()));
        logs.clear();
        const size_t writes = files->writeCount(url);
        EXPECT_EQ(f.save(huge), queued);  // on the queue: handed over
        settle();
        huge.count = 2;
        EXPECT_EQ(f.save(huge), queued);
        settle();
        EXPECT_EQ(logs.errors(), once);
        EXPECT_EQ(files->writeCount(url), writes);
        EXPECT_EQ(file().load(), makeSample());

        EXPECT_TRUE(f.save(small));
        settle();
        EXPECT_EQ(file().load(), small);
        logs.clear();
        EXPECT_EQ(f.save(huge), queued);
        settle();
        EXPECT_EQ(logs.errors(), once);  // said again after a save that was written
        EXPECT_EQ(file().load(), small);
    }
}

TEST_F(JSONFileTest, UnreadableFileCountsAsMissingAndIsNotSetAside) {
    files->put(url, goodText());
    files->failRead(url);
    EXPECT_EQ(file().load(), std::nullopt);
    EXPECT_EQ(logs.errors(), std::vector<std::string>{"Could not read sample.json: The file “sample.json” couldn’t be "
                                                      "opened because you don’t have permission to view it; changes "
                                                      "are not saved until it can be read"});
    EXPECT_EQ(logs.lines().size(), 1u);
    EXPECT_FALSE(fs::exists(aside));
    EXPECT_EQ(files->contents(url), goodText());
}

// A pipe, a link to a device or a file beyond the size limit at a store's name cannot be
// read: the store starts empty at once, says why in one line, and the thing stays where it is.
TEST_F(JSONFileTest, WhatIsNotAPlainFileOfASaneSizeCountsAsUnreadable) {
    struct Case {
        const char* name;
        std::function<bool()> make;
    };
    const std::vector<Case> cases = {
        {"named pipe", [&] { return test::makeFifo(url); }},
        {"link to a device", [&] { return fs::create_symlink("/dev/null", url), true; }},
        {"huge file", [&] { return test::makeSparseFile(url, off_t(FileSystem::kMaxReadBytes) + 1); }},
    };
    fs::create_directories(files->settingsFolder());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(url);
        logs.clear();
        ASSERT_TRUE(c.make());
        const auto type = fs::symlink_status(url).type();
        std::optional<Sample> loaded = makeSample();
        ASSERT_TRUE(test::finishesWithin(std::chrono::seconds(5), url, [&] { loaded = file().load(); }))
            << "loading waited for a writer";
        EXPECT_EQ(loaded, std::nullopt);
        ASSERT_EQ(logs.lines().size(), 1u);
        ASSERT_EQ(logs.errors().size(), 1u);
        EXPECT_EQ(logs.errors()[0].rfind("Could not read sample.json: ", 0), 0u) << logs.errors()[0];
        EXPECT_FALSE(fs::exists(fs::symlink_status(aside)));
        EXPECT_EQ(fs::symlink_status(url).type(), type);
    }
}

struct NonFinite {
    const char* name;
    std::function<void(Sample&)> spoil;
};

void PrintTo(const NonFinite& n, std::ostream* os) { *os << n.name; }

class JSONFileNonFinite : public JSONFileTest, public ::testing::WithParamInterface<NonFinite> {};

TEST_P(JSONFileNonFinite, IsRefusedAndTheOldFileStaysAsItWas) {
    ASSERT_TRUE(file().save(makeSample()));
    auto before = files->contents(url);
    auto spoiled = makeSample();
    GetParam().spoil(spoiled);
    EXPECT_FALSE(file().save(spoiled));
    EXPECT_EQ(logs.errors(),
              std::vector<std::string>{"Could not write sample.json: The data couldn’t be written because a number "
                                       "is not finite."});
    EXPECT_EQ(files->contents(url), before);
    EXPECT_EQ(files->writeCount(url), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Values, JSONFileNonFinite,
    ::testing::Values(NonFinite{"NaN", [](Sample& s) { s.width = std::nan(""); }},
                      NonFinite{"InfinityInAnOptionalInsideAList",
                                [](Sample& s) { s.items[0].weight = std::numeric_limits<double>::infinity(); }},
                      NonFinite{"NegativeInfinityInARect",
                                [](Sample& s) { s.frame.size.width = -std::numeric_limits<double>::infinity(); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(JSONFileTest, FailedFolderOrWriteIsReportedAndLeavesTheOldFile) {
    files->failCreateDirectory(files->settingsFolder());
    EXPECT_FALSE(file().save(makeSample()));
    EXPECT_EQ(logs.errors(), std::vector<std::string>{"Could not write sample.json: You don’t have permission to save "
                                                      "the file “Quorbelle” in the folder “share”."});
    files->clearFailures();
    logs.clear();

    ASSERT_TRUE(file().save(makeSample()));
    files->failWrite(url);
    auto changed = makeSample();
    changed.count = 99;
    EXPECT_FALSE(file().save(changed));
    EXPECT_EQ(logs.errors(), std::vector<std::string>{"Could not write sample.json: You don’t have permission to save "
                                                      "the file “sample.json” in the folder “Quorbelle”."});
    EXPECT_EQ(file().load(), makeSample());
}

// The damaged file must survive when it cannot be moved aside: saving over it would lose it.
TEST_F(JSONFileTest, DamagedFileThatCannotBeSetAsideIsNotOverwritten) {
    files->put(url, "{\"name\": ");
    files->failMove(url);
    auto f = file();
    EXPECT_EQ(f.load(), std::nullopt);
    EXPECT_EQ(logs.errors(),
              (std::vector<std::string>{
                  std::string("Could not read sample.json: ") + kFormat,
                  "Could not set aside sample.json: “sample.json” couldn’t be moved to “Quorbelle” because you don’t "
                  "have permission to access it."}));
    logs.clear();

    EXPECT_FALSE(f.save(makeSample()));
    EXPECT_FALSE(f.save(makeSample()));
    EXPECT_EQ(files->contents(url), "{\"name\": ");
    EXPECT_EQ(files->writeCount(url), 0u);
    ASSERT_EQ(logs.errors().size(), 2u);
    EXPECT_EQ(logs.errors()[0],
              "Could not write sample.json: the damaged file could not be set aside (“sample.json” couldn’t be moved "
              "to “Quorbelle” because you don’t have permission to access it.)");

    // Once it can be moved, the next save sets it aside and writes.
    files->clearFailures();
    EXPECT_TRUE(f.save(makeSample()));
    EXPECT_EQ(files->contents(aside), "{\"name\": ");
    EXPECT_EQ(f.load(), makeSample());
    EXPECT_TRUE(f.save(makeSample()));  // and later saves replace the good file as usual
    EXPECT_EQ(files->contents(aside), "{\"name\": ");
}

TEST_F(JSONFileTest, DamagedFileRemovedByOtherMeansNoLongerBlocksSaving) {
    files->put(url, "{");
    files->failMove(url);
    auto f = file();
    EXPECT_EQ(f.load(), std::nullopt);
    fs::remove(url);
    EXPECT_TRUE(f.save(makeSample()));
    auto changed = makeSample();
    changed.count = 4;
    EXPECT_TRUE(f.save(changed));  // the store's own good file is not mistaken for the damaged one
    EXPECT_EQ(f.load(), changed);
    EXPECT_FALSE(fs::exists(aside));
}

// What could not be read is never written over: the store starts empty, every save fails,
// the first with one line that says why, and the thing at the name keeps every byte.
TEST_F(JSONFileTest, AFileThatCouldNotBeReadIsNeverOverwritten) {
    struct Case {
        const char* name;
        std::function<bool()> make;
        const char* reason;
    };
    const std::string good = goodText();
    const std::vector<Case> cases = {
        {"no permission", [&] { return files->put(url, good), files->failRead(url), true; },
         "you don’t have permission to view it"},
        {"named pipe", [&] { return test::makeFifo(url); }, "it isn’t a regular file"},
        {"link to /dev/zero", [&] { return fs::create_symlink("/dev/zero", url), true; }, "it isn’t a regular file"},
        {"one byte over the limit",
         [&] { return files->put(url, good + std::string(FileSystem::kMaxReadBytes + 1 - good.size(), ' ')), true; },
         "it is too large"},
        {"links in a circle", [&] { return fs::create_symlink("sample.json", url), true; },
         "its links lead in a circle"},
    };
    fs::create_directories(files->settingsFolder());
    auto loop = std::make_shared<SimRunLoop>();
    auto saves = std::make_shared<jsonfile::SaveQueue>(files, loop);
    for (bool queued : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (queued ? ", on the save queue" : ""));
            files->clearFailures();
            fs::remove(url);
            logs.clear();
            ASSERT_TRUE(c.make());
            const auto type = fs::symlink_status(url).type();
            const auto before = type == fs::file_type::regular ? files->contents(url) : std::nullopt;

            auto f = queued ? JSONFile<Sample>(files, "sample.json", saves) : file();
            const std::vector<std::string> why{std::string("Could not read sample.json: The file “sample.json” "
                                                           "couldn’t be opened because ") +
                                               c.reason + "; changes are not saved until it can be read"};
            EXPECT_EQ(f.load(), std::nullopt);
            // Said as it is read: a store never saved in this run would not say it otherwise.
            EXPECT_EQ(logs.errors(), why);
            EXPECT_FALSE(f.save(makeSample()));
            EXPECT_FALSE(f.save(makeSample()));
            loop->runPending();
            saves->flush();
            EXPECT_EQ(logs.errors(), why);  // once
            EXPECT_EQ(fs::symlink_status(url).type(), type);
            EXPECT_EQ(type == fs::file_type::regular ? files->contents(url) : std::nullopt, before);
            EXPECT_EQ(files->writeCount(url), 0u);
            EXPECT_FALSE(fs::exists(fs::symlink_status(aside)));
            EXPECT_EQ(files->takeNotes(),
                      (std::vector<FileSystem::FileNote>{{FileSystem::FileNote::Kind::unreadable, "sample.json"}}));
        }
    }
}

TEST_F(JSONFileTest, AFileThatCouldNotBeReadAndIsThenRemovedNoLongerBlocksSaving) {
    files->put(url, goodText());
    files->failRead(url);
    auto f = file();
    EXPECT_EQ(f.load(), std::nullopt);
    EXPECT_FALSE(f.save(makeSample()));
    fs::remove(url);
    auto changed = makeSample();
    changed.count = 7;
    EXPECT_TRUE(f.save(changed));
    files->clearFailures();
    EXPECT_EQ(f.load(), changed);
}

TEST_F(JSONFileTest, OnlyDamagedFilesSetAsideAndUnreadableOnesAreNoted) {
    // A missing file and a good one leave no note.
    EXPECT_EQ(file().load(), std::nullopt);
    ASSERT_TRUE(file().save(makeSample()));
    EXPECT_EQ(file().load(), makeSample());
    EXPECT_TRUE(files->takeNotes().empty());
    files->put(url, "{");
    EXPECT_EQ(file().load(), std::nullopt);
    EXPECT_EQ(files->takeNotes(),
              (std::vector<FileSystem::FileNote>{{FileSystem::FileNote::Kind::setAside, "sample.json"}}));
    EXPECT_TRUE(files->takeNotes().empty());  // taken once
}

// A file saved over one its owner could not read or write is readable and writable again;
// other permissions are kept, and a new file is private.
TEST_F(JSONFileTest, ASavedFileIsAlwaysReadableAndWritableByItsOwner) {
    struct Case {
        std::optional<fs::perms> before;
        fs::perms after;
    };
    using P = fs::perms;
    const Case cases[] = {
        {P::none, P::owner_read | P::owner_write},
        {P::owner_read, P::owner_read | P::owner_write},
        {P::owner_read | P::owner_write | P::group_read, P::owner_read | P::owner_write | P::group_read},
        {std::nullopt, P::owner_read | P::owner_write},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before ? int(*c.before) : -1);
        fs::remove(url);
        if (c.before) {
            files->put(url, "{}");
            fs::permissions(url, *c.before);
        }
        ASSERT_TRUE(file().save(makeSample()));
        EXPECT_EQ(fs::status(url).permissions(), c.after);
    }
}

// A settings file kept elsewhere through a link (a dotfiles folder) stays a link: the save
// replaces what the link points to, with its temporary file beside the target.
TEST_F(JSONFileTest, ALinkedFileStaysALinkAndItsTargetIsReplaced) {
    const fs::path dotfiles = files->home() / "dotfiles";
    const fs::path target = dotfiles / "sample.json";
    struct Case {
        const char* name;
        std::function<void()> link;
    };
    const std::vector<Case> cases = {
        {"absolute link", [&] { fs::create_symlink(target, url); }},
        {"relative link", [&] { fs::create_symlink("../../../dotfiles/sample.json", url); }},
        {"link to a link", [&] {
             fs::create_symlink(target, dotfiles / "via.json");
             fs::create_symlink(dotfiles / "via.json", url);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dotfiles);
        fs::remove_all(files->settingsFolder());
        fs::create_directories(files->settingsFolder());
        files->put(target, goodText());
        c.link();
        auto f = file();
        ASSERT_EQ(f.load(), makeSample());
        auto changed = makeSample();
        changed.count = 11;
        ASSERT_TRUE(f.save(changed));
        EXPECT_TRUE(fs::is_symlink(url));
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(target)));
        EXPECT_EQ(files->contents(target), *json::encode(json::encodeValue(changed)));
        EXPECT_EQ(f.load(), changed);
        // No temporary file is left anywhere.
        std::vector<std::string> left;
        for (const auto& folder : {dotfiles, files->settingsFolder()})
            for (const auto& e : fs::directory_iterator(folder)) left.push_back(e.path().filename().string());
        for (const auto& name : left) EXPECT_NE(name.front(), '.') << name;
    }
}

// At start only the program's own leftovers of interrupted saves go: ".<store file>.XXXXXX"
// as a plain file, never anything else of the user's.
TEST_F(JSONFileTest, StaleTemporaryFilesOfTheStoresAndOnlyThoseAreRemoved) {
    const fs::path folder = files->settingsFolder();
    const std::vector<std::string> removed = {".rules.json.Ab12Cd", ".defaults.json.zzzzzz", ".snapshots.json.000000",
                                              ".monitors.json.QqWw9E"};
    const std::vector<std::string> kept = {"rules.json",          ".rules.json.Ab12C",   ".rules.json.Ab12Cde",
                                           ".rules.json.Ab-2Cd",  ".notes.json.Ab12Cd", "rules.json.Ab12Cd",
                                           ".rules.json.Ab12Cd~", ".rules.jsonAAb12Cd", "grids.json.corrupt"};
    for (const auto& name : removed) files->put(folder / name, "x");
    for (const auto& name : kept) files->put(folder / name, "x");
    fs::create_directories(folder / ".grids.json.Folder");
    fs::create_symlink(folder / "rules.json", folder / ".shapes.json.Link01");

    EXPECT_EQ(jsonfile::removeStaleTemporaries(*files), removed.size());
    for (const auto& name : removed) EXPECT_FALSE(fs::exists(folder / name)) << name;
    for (const auto& name : kept) EXPECT_TRUE(fs::exists(folder / name)) << name;
    EXPECT_TRUE(fs::is_directory(folder / ".grids.json.Folder"));
    EXPECT_TRUE(fs::is_symlink(folder / ".shapes.json.Link01"));
    EXPECT_EQ(logs.infos(), std::vector<std::string>{"Removed 4 temporary files of interrupted saves"});
    // Without a settings folder there is nothing to do.
    fs::remove_all(folder);
    EXPECT_EQ(jsonfile::removeStaleTemporaries(*files), 0u);
}

// A store file kept elsewhere through a link is saved beside the file it names, so the
// leftovers of interrupted saves there go too: only this user's, of that file's name.
TEST_F(JSONFileTest, StaleTemporaryFilesBesideALinkedFileAreRemoved) {
    const fs::path folder = files->settingsFolder();
    const fs::path dotfiles = files->home() / "dotfiles";
    files->put(dotfiles / "my-rules.json", "{}");
    fs::create_directories(folder);
    fs::create_symlink(dotfiles / "my-rules.json", folder / "rules.json");
    const std::vector<std::string> removed = {".my-rules.json.Ab12Cd", ".my-rules.json.000000"};
    const std::vector<std::string> kept = {".my-rules.json.Ab12C", ".rules.json.Ab12Cd", ".other.json.Ab12Cd",
                                           "my-rules.json", ".theirs"};
    for (const auto& name : removed) files->put(dotfiles / name, "x");
    for (const auto& name : kept) files->put(dotfiles / name, "x");
    files->put(dotfiles / ".my-rules.json.Zz99Zz", "another user's");
    ASSERT_EQ(::chown((dotfiles / ".my-rules.json.Zz99Zz").c_str(), ::geteuid() + 1, ::getegid()), 0);

    EXPECT_EQ(jsonfile::removeStaleTemporaries(*files), removed.size());
    for (const auto& name : removed) EXPECT_FALSE(fs::exists(dotfiles / name)) << name;
    for (const auto& name : kept) EXPECT_TRUE(fs::exists(dotfiles / name)) << name;
    EXPECT_TRUE(fs::exists(dotfiles / ".my-rules.json.Zz99Zz"));
    EXPECT_TRUE(fs::is_symlink(folder / "rules.json"));
}

// Saves through the save queue: the loop's queue is held, so a test decides when it runs.
class JSONFileSaveQueueTest : public JSONFileTest {
protected:
    std::shared_ptr<SimRunLoop> loop = std::make_shared<SimRunLoop>();
    std::shared_ptr<jsonfile::SaveQueue> saves = std::make_shared<jsonfile::SaveQueue>(files, loop);
    std::shared_ptr<SimSerialQueue> queue = loop->queue(jsonfile::SaveQueue::kQueueLabel);
    fs::path otherURL = files->settingsFolder() / "other.json";

    void SetUp() override {
        ASSERT_TRUE(queue);
        queue->hold();
    }
    JSONFile<Sample> queuedFile(const char* name = "sample.json") { return JSONFile<Sample>(files, name, saves); }
    static Sample counted(int count) {
        auto sample = makeSample();
        sample.count = count;
        return sample;
    }
};

TEST_F(JSONFileSaveQueueTest, TheQueueWritesOnlyTheNewestBytesOfEachFileInTheOrderOfSaving) {
    auto f = queuedFile();
    auto other = queuedFile("other.json");
    for (int count : {1, 2, 3}) EXPECT_TRUE(f.save(counted(count)));
    EXPECT_TRUE(other.save(counted(10)));
    // Nothing is written by saving: one run per file waits on the queue.
    EXPECT_FALSE(fs::exists(url));
    EXPECT_FALSE(fs::exists(otherURL));
    EXPECT_EQ(queue->pendingCount(), 2u);

    ASSERT_TRUE(queue->drainOne());
    EXPECT_EQ(files->writeCount(url), 1u);
    EXPECT_EQ(f.load(), counted(3));
    EXPECT_FALSE(fs::exists(otherURL));

    // A save while the other file still waits: each file gets its own newest bytes.
    EXPECT_TRUE(f.save(counted(4)));
    EXPECT_TRUE(other.save(counted(11)));
    EXPECT_TRUE(f.save(counted(5)));
    EXPECT_EQ(queue->drain(), 2u);
    EXPECT_EQ(files->writeCount(url), 2u);
    EXPECT_EQ(files->writeCount(otherURL), 1u);
    EXPECT_EQ(f.load(), counted(5));
    EXPECT_EQ(other.load(), counted(11));
    EXPECT_EQ(queue->drain(), 0u);
    EXPECT_TRUE(logs.lines().empty());
}

// Nothing saved is lost: a flush (before sleep) and the end of the queue (at quit) write
// what still waits, and the runs left on the queue then write nothing again.
TEST_F(JSONFileSaveQueueTest, WhatStillWaitsIsWrittenByAFlushAndWhenTheQueueGoesAway) {
    auto f = queuedFile();
    EXPECT_TRUE(f.save(counted(1)));
    EXPECT_TRUE(f.save(counted(2)));
    f.flush();
    EXPECT_EQ(files->writeCount(url), 1u);
    EXPECT_EQ(f.load(), counted(2));

    EXPECT_TRUE(f.save(counted(3)));
    EXPECT_TRUE(queuedFile("other.json").save(counted(7)));
    f = file();  // the last hold on the save queue but the fixture's
    saves.reset();
    EXPECT_EQ(files->writeCount(url), 2u);
    EXPECT_EQ(f.load(), counted(3));
    EXPECT_EQ(file().load(), counted(3));
    EXPECT_EQ(JSONFile<Sample>(files, "other.json").load(), counted(7));

    queue->drain();
    loop->runPending();
    EXPECT_EQ(files->writeCount(url), 2u);
    EXPECT_EQ(files->writeCount(otherURL), 1u);
    EXPECT_TRUE(logs.lines().empty());
}

// A write that fails on the queue says so on the main loop, in the line a direct save logs,
// and the old file stays; so does one that fails in a flush.
TEST_F(JSONFileSaveQueueTest, AFailedWriteIsLoggedOnTheMainLoopAndLeavesTheOldFile) {
    const std::vector<std::string> failure = {
        "Could not write sample.json: You don’t have permission to save the file “sample.json” in the folder "
        "“Quorbelle”."};
    ASSERT_TRUE(file().save(counted(1)));
    files->failWrite(url);
    EXPECT_FALSE(file().save(counted(2)));
    EXPECT_EQ(logs.errors(), failure);
    logs.clear();

    auto f = queuedFile();
    EXPECT_TRUE(f.save(counted(2)));
    EXPECT_EQ(queue->drain(), 1u);
    EXPECT_TRUE(logs.lines().empty());  // not from the queue's thread
    EXPECT_EQ(loop->runPending(), 1u);
    EXPECT_EQ(logs.errors(), failure);
    EXPECT_EQ(f.load(), counted(1));

    logs.clear();
    EXPECT_TRUE(f.save(counted(3)));
    f.flush();
    EXPECT_EQ(logs.errors(), failure);
    EXPECT_EQ(f.load(), counted(1));

    // Once writing works again the next save goes through.
    files->clearFailures();
    logs.clear();
    EXPECT_TRUE(f.save(counted(4)));
    queue->drain();
    loop->runPending();
    EXPECT_EQ(f.load(), counted(4));
    EXPECT_TRUE(logs.lines().empty());
    // The value is encoded on the queue too: one that cannot be is refused the same way.
    auto spoiled = counted(5);
    spoiled.width = std::nan("");
    EXPECT_TRUE(f.save(spoiled));
    queue->drain();
    EXPECT_TRUE(logs.lines().empty());
    loop->runPending();
    EXPECT_EQ(logs.errors(), std::vector<std::string>{"Could not write sample.json: The data couldn’t be written "
                                                      "because a number is not finite."});
    EXPECT_EQ(f.load(), counted(4));
}

// Notes the thread of every write.
class WriterNotingFileSystem : public SimFileSystem {
public:
    Status writeAtomically(const std::filesystem::path& path, const std::string& bytes) override {
        {
            std::lock_guard lock(mutex_);
            writers_.push_back(std::this_thread::get_id());
        }
        return SimFileSystem::writeAtomically(path, bytes);
    }
    std::vector<std::thread::id> writers() const {
        std::lock_guard lock(mutex_);
        return writers_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::thread::id> writers_;
};

TEST(JSONFileSaveQueueThread, TheWriteHappensOffTheSavingThread) {
    auto noting = std::make_shared<WriterNotingFileSystem>();
    auto loop = std::make_shared<SimRunLoop>();
    auto saves = std::make_shared<jsonfile::SaveQueue>(noting, loop);
    auto queue = loop->queue(jsonfile::SaveQueue::kQueueLabel);
    ASSERT_TRUE(queue);
    queue->runOnRealThread(true);

    JSONFile<Sample> f(noting, "sample.json", saves);
    auto newest = makeSample();
    for (int count : {1, 2, 3}) {
        newest.count = count;
        EXPECT_TRUE(f.save(newest));
    }
    queue->waitUntilIdle();
    const auto writers = noting->writers();
    ASSERT_FALSE(writers.empty());
    for (const auto& writer : writers) EXPECT_NE(writer, std::this_thread::get_id());
    EXPECT_EQ(f.load(), newest);
}

} // namespace
} // namespace qb
