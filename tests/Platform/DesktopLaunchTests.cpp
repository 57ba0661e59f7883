// Starting desktop entries: what the started program really receives.
#include "Platform/Linux/DesktopEntries.h"
#include "Support/GioTestDesktop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace qb {
namespace {

using Args = std::vector<std::string>;

// A folder with a recording program at a path with a space: each run writes its
// arguments, its startup id, its process and session ids into the folder in $QB_RECORD.
class DesktopLaunchTests : public ::testing::Test {
protected:
    void SetUp() override {
        char dir[] = "/tmp/qb-launch-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        root = dir;
        std::filesystem::create_directories(root / "My Apps");
        recorder = root / "My Apps" / "rec";
        std::ofstream(recorder) << "#!/bin/sh\n"
                                   "out=\"$QB_RECORD/$$\"\n"
                                   "{ printf 'id=%s\\n' \"$DESKTOP_STARTUP_ID\"; printf 'pid=%s\\n' $$;\n"
                                   "  printf 'sid=%s\\n' \"$(cut -d' ' -f6 /proc/$$/stat)\"; } > \"$out.env\"\n"
                                   ": > \"$out.args\"; [ $# -eq 0 ] || printf '%s\\0' \"$@\" > \"$out.args\"\n"
                                   "mv \"$out.args\" \"$out.rec\"\n";
        std::filesystem::permissions(recorder, std::filesystem::perms::owner_all);
    }
    void TearDown() override { std::filesystem::remove_all(root); }

    struct Run {
        Args args;
        std::map<std::string, std::string> env;
    };
    // A fresh folder for the records of one start.
    std::filesystem::path newRecordFolder() {
        auto folder = root / ("records-" + std::to_string(++count));
        std::filesystem::create_directories(folder);
        return folder;
    }
    // The runs recorded in the folder, once `expected` of them are there (10 s at most).
    std::vector<Run> runs(const std::filesystem::path& folder, size_t expected) {
        std::vector<std::filesystem::path> done;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            done.clear();
            for (const auto& item : std::filesystem::directory_iterator(folder))
                if (item.path().extension() == ".rec") done.push_back(item.path());
            if (done.size() >= expected || std::chrono::steady_clock::now() > deadline) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::vector<Run> out;
        for (const auto& path : done) {
            Run run;
            std::ifstream args(path, std::ios::binary);
            std::string arg;
            while (std::getline(args, arg, '\0')) run.args.push_back(arg);
            std::ifstream env(std::filesystem::path(path).replace_extension(".env"));
            std::string line;
            while (std::getline(env, line))
                if (auto eq = line.find('='); eq != std::string::npos) run.env[line.substr(0, eq)] = line.substr(eq + 1);
            out.push_back(std::move(run));
        }
        std::sort(out.begin(), out.end(), [](const Run& a, const Run& b) { return a.args < b.args; });
        return out;
    }
    // An entry whose command line starts the recorder ("REC" stands for its quoted path);
    // `exec` is the command line as the entry means it, escaped here for the file.
    std::filesystem::path entry(const std::string& exec, const std::string& more = "") {
        std::string line = exec;
        if (auto at = line.find("REC"); at != std::string::npos) line.replace(at, 3, "\"" + recorder.string() + "\"");
        std::string escaped;
        for (char c : line) escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
        auto path = root / ("entry-" + std::to_string(++count) + ".desktop");
        std::ofstream(path) << "[Desktop Entry]\nType=Application\nName=Alpha Writer\nIcon=alpha\nExec=" << escaped
                            << "\n" << more;
        return path;
    }
    desktop::LaunchRequest request(const std::filesystem::path& records, Args files = {}, Args urls = {},
                                   Args arguments = {}) {
        return {std::move(files), std::move(urls), std::move(arguments), {{"QB_RECORD", records.string()}}};
    }

    std::filesystem::path root, recorder;
    int count = 0;
};

const std::string kFile = "/home/u/my file $(rm -rf x).txt";
const std::string kAddress = "https://example.org/?q=a&b";

// Field codes are filled as the Desktop Entry rules say, and nothing ever goes through a
// shell: a name with spaces, quotes or "$(…)" stays one argument, as it is.
TEST_F(DesktopLaunchTests, TheCommandLineIsFilledAsTheDesktopEntryRulesSayNeverThroughAShell) {
    struct Case {
        std::string exec;
        Args files, urls, arguments;
        std::vector<Args> expected;  // one argument list per started process
    };
    const std::string two[] = {"/a b", "/c"};
    const std::vector<Case> cases = {
        {"REC %f", {kFile}, {}, {}, {{kFile}}},
        {"REC %f", {}, {}, {}, {{}}},
        {"REC --open=%f", {kFile}, {}, {}, {{"--open=" + kFile}}},
        {"REC %F", {two[0], two[1]}, {}, {}, {{two[0], two[1]}}},
        // A program that takes one document at a time is started once for each.
        {"REC %f", {two[0], two[1]}, {}, {}, {{two[0]}, {two[1]}}},
        {"REC %u", {}, {kAddress}, {}, {{kAddress}}},
        {"REC %U --new", {}, {kAddress}, {}, {{kAddress, "--new"}}},
        // A program that takes addresses is handed a document too.
        {"REC %U", {kFile}, {}, {}, {{kFile}}},
        {"REC", {kFile}, {}, {}, {{kFile}}},
        {"REC %i -c %c %k", {}, {}, {}, {{"--icon", "alpha", "-c", "Alpha Writer", "ENTRY"}}},
        {"REC \"a \\\"quoted\\\" \\$HOME \\\\ arg\" %f", {kFile}, {}, {}, {{"a \"quoted\" $HOME \\ arg", kFile}}},
        {"REC 100%% %d %m -x", {}, {}, {}, {{"100%", "-x"}}},
        // An unknown field code is dropped, whole or inside an argument: never an empty argument.
        {"REC a%zb %z -x", {}, {}, {}, {{"ab", "-x"}}},
        {"  REC   -a\t-b  ", {}, {}, {}, {{"-a", "-b"}}},
        // Arguments for a new instance follow the entry's own, taken literally.
        {"REC --x %U", {}, {}, {"--profile-directory=Work 1", "$(touch pwned)", "100%"},
         {{"--x", "--profile-directory=Work 1", "$(touch pwned)", "100%"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.exec);
        auto records = newRecordFolder();
        auto path = entry(c.exec);
        auto pid = desktop::launch(path, request(records, c.files, c.urls, c.arguments));
        ASSERT_TRUE(pid.ok()) << pid.error().description;
        EXPECT_GT(*pid, 0);
        auto got = runs(records, c.expected.size());
        std::vector<Args> args;
        for (const auto& run : got) args.push_back(run.args);
        std::vector<Args> expected = c.expected;
        for (auto& list : expected)
            for (auto& arg : list)
                if (arg == "ENTRY") arg = path.string();
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(args, expected);
    }
    EXPECT_FALSE(std::filesystem::exists("pwned"));

    // A program file takes the documents as its arguments.
    auto records = newRecordFolder();
    ASSERT_TRUE(desktop::launch(recorder, request(records, {kFile, "/c"})).ok());
    auto got = runs(records, 1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].args, (Args{kFile, "/c"}));
}

TEST_F(DesktopLaunchTests, ALineThatStartsNothingFailsWithTheReason) {
    const std::string lines[] = {"REC \"unterminated", "", "%f", "/nonexistent/program %f"};
    for (const auto& line : lines) {
        SCOPED_TRACE(line);
        auto result = desktop::launch(entry(line), request(newRecordFolder(), {}));
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().description.rfind("Could not start ", 0), 0u) << result.error().description;
    }
    EXPECT_FALSE(desktop::launch(root / "missing.desktop", {}).ok());
    EXPECT_FALSE(desktop::launch(root / "My Apps", {}).ok()) << "a folder is no program";
}

// The system refuses one argument over 128 KiB: the failure says that the command line is
// too long, not only that the program could not start.
TEST_F(DesktopLaunchTests, AnArgumentTooLongForTheSystemIsNamedAsTheReason) {
    auto records = newRecordFolder();
    const std::string longName = "/tmp/" + std::string(200000, 'a') + ".txt";
    auto result = desktop::launch(entry("REC %f"), request(records, {longName}));
    ASSERT_FALSE(result.ok());
    EXPECT_NE(result.error().description.find("Could not start Alpha Writer: its command line is longer than the system allows"),
              std::string::npos)
        << result.error().description;
    // The same entry with a name of a sane length starts.
    ASSERT_TRUE(desktop::launch(entry("REC %f"), request(records, {"/tmp/a.txt"})).ok());
    EXPECT_EQ(runs(records, 1).size(), 1u);
}

// The started program is the process whose id comes back, in a session of its own, and an
// entry that asks for startup notification gets an id of its own for it.
TEST_F(DesktopLaunchTests, TheProgramRunsInASessionOfItsOwnWithItsIdAndAStartupIdWhenItAsks) {
    auto notifying = entry("REC", "StartupNotify=true\n");
    auto quiet = entry("REC");
    std::vector<std::string> ids;
    for (const auto& path : {notifying, notifying, quiet}) {
        auto records = newRecordFolder();
        auto pid = desktop::launch(path, request(records));
        ASSERT_TRUE(pid.ok()) << pid.error().description;
        auto got = runs(records, 1);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].env["pid"], std::to_string(*pid));
        EXPECT_EQ(got[0].env["sid"], std::to_string(*pid)) << "the program leads a session of its own";
        ids.push_back(got[0].env["id"]);
    }
    EXPECT_EQ(ids[0].rfind("quorbelle/", 0), 0u) << ids[0];
    EXPECT_NE(ids[0], ids[1]) << "each start has its own id";
    EXPECT_EQ(ids[2], "") << "an entry that does not ask gets none";
}

} // namespace
} // namespace qb
