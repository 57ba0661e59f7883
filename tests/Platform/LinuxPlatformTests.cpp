#include "Platform/Linux/LinuxFileSystem.h"
#include "Platform/Linux/LinuxLogSink.h"
#include "Platform/Linux/LinuxRunLoop.h"
#include "Platform/Linux/LinuxUUIDSource.h"
#include "Platform/Sim/SimFileSystem.h"
#include "Support/SpecialFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <set>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace qb {
namespace {

// A scratch folder (the simulated file system's root) with the real file system over it.
class LinuxFileSystemTest : public ::testing::Test {
protected:
    SimFileSystem scratch;
    fs::path dir = scratch.root() / "settings";
    LinuxFileSystem files{scratch.root() / "data", scratch.root() / "home"};

    static mode_t modeOf(const fs::path& p) {
        struct stat st {};
        ::stat(p.c_str(), &st);
        return st.st_mode & 0777;
    }
    std::vector<std::string> entries() const {
        std::vector<std::string> out;
        for (auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(LinuxFileSystemTest, AtomicWriteReplacesTheWholeFileAndLeavesNoTemporaryFile) {
    ASSERT_TRUE(files.createDirectories(dir).ok());
    auto file = dir / "grids.json";
    ASSERT_TRUE(files.writeAtomically(file, "first version").ok());
    EXPECT_EQ(modeOf(file), 0600u);  // a new settings file is private
    ::chmod(file.c_str(), 0644);
    ASSERT_TRUE(files.writeAtomically(file, "2nd").ok());
    EXPECT_EQ(*files.readFile(file), "2nd");
    EXPECT_EQ(modeOf(file), 0644u);  // the replaced file's mode is kept
    EXPECT_EQ(entries(), std::vector<std::string>{"grids.json"});
}

TEST_F(LinuxFileSystemTest, FailuresCarryReadableDescriptions) {
    auto file = dir / "grids.json";
    auto w = files.writeAtomically(file, "x");
    ASSERT_FALSE(w.ok());
    EXPECT_EQ(w.error().description, "The folder “settings” doesn’t exist.");
    EXPECT_EQ(files.readFile(file).error().description,
              "The file “grids.json” couldn’t be opened because there is no such file.");

    ASSERT_TRUE(files.createDirectories(dir / "sub").ok());
    EXPECT_EQ(files.readFile(dir / "sub").error().description,
              "The file “sub” couldn’t be opened because it is a folder.");
    scratch.put(file, "old");
    scratch.put(dir / "grids.json.corrupt", "older");
    auto m = files.moveItem(file, dir / "grids.json.corrupt");
    ASSERT_FALSE(m.ok());
    EXPECT_EQ(m.error().description,
              "“grids.json” couldn’t be moved to “settings” because an item with the same name already exists.");
    EXPECT_EQ(scratch.contents(file), "old");
    EXPECT_EQ(scratch.contents(dir / "grids.json.corrupt"), "older");

    auto made = files.createDirectories(file / "inside");
    ASSERT_FALSE(made.ok());
    EXPECT_FALSE(files.removeItem(dir / "missing").ok());
}

// Removing takes a file or a link and nothing else: a folder (with whatever it holds) and a
// pipe stay, and a link goes without what it points to.
TEST_F(LinuxFileSystemTest, RemovesOnlyAFileOrALink) {
    ASSERT_TRUE(files.createDirectories(dir / "folder").ok());
    scratch.put(dir / "folder" / "mine.txt", "keep");
    scratch.put(dir / "plain", "x");
    ASSERT_TRUE(test::makeFifo(dir / "pipe"));
    fs::create_symlink(dir / "folder", dir / "link");

    const auto kept = files.removeItem(dir / "folder");
    ASSERT_FALSE(kept.ok());
    EXPECT_EQ(kept.error().description, "“folder” couldn’t be removed because it isn’t a file.");
    EXPECT_FALSE(files.removeItem(dir / "pipe").ok());
    EXPECT_TRUE(files.removeItem(dir / "plain").ok());
    EXPECT_TRUE(files.removeItem(dir / "link").ok());
    EXPECT_EQ(entries(), (std::vector<std::string>{"folder", "pipe"}));
    EXPECT_EQ(scratch.contents(dir / "folder" / "mine.txt"), "keep");
}

// A save goes through links to the file they name; only an existing regular file is
// replaced there, so a link to a pipe, a folder or nothing is refused and everything stays:
// nothing is made where a link points.
TEST_F(LinuxFileSystemTest, AtomicWriteReplacesOnlyARegularFileAtTheEndOfTheLinks) {
    ASSERT_TRUE(files.createDirectories(dir / "elsewhere").ok());
    ASSERT_TRUE(test::makeFifo(dir / "elsewhere" / "pipe"));
    fs::create_symlink(dir / "elsewhere" / "pipe", dir / "pipe.json");
    fs::create_symlink(dir / "elsewhere", dir / "folder.json");
    fs::create_symlink("loop.json", dir / "loop.json");
    fs::create_symlink("elsewhere/later.json", dir / "later.json");
    const std::vector<std::pair<std::string, std::string>> refused = {
        {"pipe.json", "The file “pipe.json” couldn’t be saved because what is there isn’t a regular file."},
        {"folder.json", "The file “folder.json” couldn’t be saved because what is there isn’t a regular file."},
        {"loop.json", "The file “loop.json” couldn’t be saved because its links lead in a circle."},
        {"later.json", "The file “later.json” couldn’t be saved because its link leads to nothing."},
    };
    for (const auto& [name, description] : refused) {
        SCOPED_TRACE(name);
        auto written = files.writeAtomically(dir / name, "{}");
        ASSERT_FALSE(written.ok());
        EXPECT_EQ(written.error().description, description);
        EXPECT_TRUE(fs::is_symlink(dir / name));
    }
    EXPECT_TRUE(fs::is_fifo(dir / "elsewhere" / "pipe"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "elsewhere" / "later.json")));
    EXPECT_EQ(entries(), (std::vector<std::string>{"elsewhere", "folder.json", "later.json", "loop.json", "pipe.json"}));
}

// Links in a circle are something that is there and cannot be read or replaced, never a
// missing file.
TEST_F(LinuxFileSystemTest, LinksInACircleAreThereButCannotBeReadOrReplaced) {
    ASSERT_TRUE(files.createDirectories(dir).ok());
    fs::create_symlink("b.json", dir / "a.json");
    fs::create_symlink("a.json", dir / "b.json");
    EXPECT_TRUE(files.fileExists(dir / "a.json"));
    EXPECT_EQ(files.readFile(dir / "a.json").error().description,
              "The file “a.json” couldn’t be opened because its links lead in a circle.");
    const auto refused = files.replaceable(dir / "a.json");
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().description, "The file “a.json” couldn’t be saved because its links lead in a circle.");
    EXPECT_EQ(files.linkTarget(dir / "a.json"), std::nullopt);
    // A link to nothing is nothing; a plain file is no link.
    fs::create_symlink("nowhere.json", dir / "dangling.json");
    EXPECT_FALSE(files.fileExists(dir / "dangling.json"));
    EXPECT_EQ(files.linkTarget(dir / "dangling.json"), dir / "nowhere.json");
    scratch.put(dir / "plain.json", "{}");
    EXPECT_EQ(files.linkTarget(dir / "plain.json"), std::nullopt);
}

// Through a link a save replaces only this user's regular file: another user's file in a
// shared folder keeps its bytes and its owner.
TEST_F(LinuxFileSystemTest, ThroughALinkOnlyThisUsersFileIsReplaced) {
    const fs::path shared = scratch.root() / "shared";
    ASSERT_TRUE(files.createDirectories(dir).ok());
    ASSERT_TRUE(files.createDirectories(shared).ok());
    scratch.put(shared / "theirs.json", "their bytes");
    const uid_t other = ::geteuid() + 1;
    ASSERT_EQ(::chown((shared / "theirs.json").c_str(), other, ::getegid()), 0);
    scratch.put(shared / "mine.json", "old");
    fs::create_symlink(shared / "theirs.json", dir / "theirs.json");
    fs::create_symlink(shared / "mine.json", dir / "mine.json");

    const std::string refusal = "The file “theirs.json” couldn’t be saved because its link leads to another user’s file.";
    EXPECT_EQ(files.replaceable(dir / "theirs.json").error().description, refusal);
    auto written = files.writeAtomically(dir / "theirs.json", "mine now");
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error().description, refusal);
    EXPECT_EQ(scratch.contents(shared / "theirs.json"), "their bytes");
    struct stat st {};
    ASSERT_EQ(::stat((shared / "theirs.json").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, other);

    EXPECT_TRUE(files.replaceable(dir / "mine.json").ok());
    ASSERT_TRUE(files.writeAtomically(dir / "mine.json", "new").ok());
    EXPECT_EQ(scratch.contents(shared / "mine.json"), "new");
    EXPECT_TRUE(fs::is_symlink(dir / "mine.json"));
    // A file of another user at the name itself, in the user's own folder, is replaced as
    // before: the folder is the user's.
    scratch.put(dir / "plain.json", "old");
    ASSERT_EQ(::chown((dir / "plain.json").c_str(), other, ::getegid()), 0);
    EXPECT_TRUE(files.writeAtomically(dir / "plain.json", "new").ok());
}

// A failure names what went wrong where it went wrong: a link into a folder that is gone,
// or a temporary file that vanished while the folder is there.
TEST_F(LinuxFileSystemTest, AFailedWriteNamesTheRightCause) {
    ASSERT_TRUE(files.createDirectories(dir).ok());
    fs::create_symlink(scratch.root() / "gone" / "later.json", dir / "later.json");
    auto written = files.writeAtomically(dir / "later.json", "x");
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error().description, "The file “later.json” couldn’t be saved because its link leads to nothing.");
    EXPECT_FALSE(fs::exists(scratch.root() / "gone"));

    // Another copy of the program, starting, removes the temporary file before the rename.
    class Interrupted : public LinuxFileSystem {
    public:
        using LinuxFileSystem::LinuxFileSystem;
        fs::path folder;
        bool sync(int fd) override {
            for (const auto& e : fs::directory_iterator(folder))
                if (e.path().filename().string().rfind(".grids.json.", 0) == 0) fs::remove(e.path());
            return LinuxFileSystem::sync(fd);
        }
    } interrupted{scratch.root() / "data", scratch.root() / "home"};
    interrupted.folder = dir;
    written = interrupted.writeAtomically(dir / "grids.json", "x");
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error().description,
              "The file “grids.json” couldn’t be saved because its temporary file was removed while it was written.");
    EXPECT_FALSE(fs::exists(dir / "grids.json"));
}

// After the rename the folder that holds the file is synced too, so that a power cut after
// a save keeps the new file; through a link that is the target's folder.
TEST_F(LinuxFileSystemTest, TheFolderIsSyncedAfterTheRename) {
    struct Synced {
        bool folder;
        ino_t inode;
        std::optional<std::string> target;  // the target's bytes at that moment
    };
    class Watching : public LinuxFileSystem {
    public:
        using LinuxFileSystem::LinuxFileSystem;
        fs::path target;
        SimFileSystem* scratch = nullptr;
        std::vector<Synced> synced;
        bool sync(int fd) override {
            struct stat st {};
            ::fstat(fd, &st);
            synced.push_back({S_ISDIR(st.st_mode), st.st_ino, scratch->contents(target)});
            return LinuxFileSystem::sync(fd);
        }
    } watching{scratch.root() / "data", scratch.root() / "home"};
    const fs::path elsewhere = scratch.root() / "dotfiles";
    ASSERT_TRUE(files.createDirectories(dir).ok());
    ASSERT_TRUE(files.createDirectories(elsewhere).ok());
    scratch.put(elsewhere / "rules.json", "old");
    fs::create_symlink(elsewhere / "rules.json", dir / "rules.json");
    struct Case {
        fs::path name, target;
        std::optional<std::string> before;
    };
    for (const auto& c : {Case{dir / "grids.json", dir / "grids.json", std::nullopt},
                          Case{dir / "rules.json", elsewhere / "rules.json", "old"}}) {
        SCOPED_TRACE(c.name);
        watching.target = c.target;
        watching.scratch = &scratch;
        watching.synced.clear();
        ASSERT_TRUE(watching.writeAtomically(c.name, "new").ok());
        ASSERT_EQ(watching.synced.size(), 2u);
        EXPECT_FALSE(watching.synced[0].folder);  // the file's bytes, before the rename
        EXPECT_EQ(watching.synced[0].target, c.before);
        EXPECT_TRUE(watching.synced[1].folder);
        struct stat folder {};
        ASSERT_EQ(::stat(c.target.parent_path().c_str(), &folder), 0);
        EXPECT_EQ(watching.synced[1].inode, folder.st_ino);
        EXPECT_EQ(watching.synced[1].target, "new");
    }
}

// Only regular files are read, after following links, and only up to the limit: a pipe or a
// device fails at once instead of waiting for a writer or never ending.
TEST_F(LinuxFileSystemTest, ReadsOnlyRegularFilesOfASaneSizeAndNeverWaits) {
    ASSERT_TRUE(files.createDirectories(dir).ok());
    scratch.put(dir / "plain.json", "{}");
    fs::create_symlink(dir / "plain.json", dir / "link.json");
    EXPECT_EQ(files.readFile(dir / "link.json").value(), "{}");

    ASSERT_TRUE(test::makeFifo(dir / "pipe.json"));
    fs::create_symlink("/dev/null", dir / "null.json");
    fs::create_symlink("/dev/zero", dir / "zero.json");
    ASSERT_TRUE(test::makeSparseFile(dir / "huge.json", off_t(FileSystem::kMaxReadBytes) + 1));
    const std::vector<std::pair<std::string, std::string>> refused = {
        {"pipe.json", "The file “pipe.json” couldn’t be opened because it isn’t a regular file."},
        {"null.json", "The file “null.json” couldn’t be opened because it isn’t a regular file."},
        {"huge.json", "The file “huge.json” couldn’t be opened because it is too large."},
        // Last: read as a plain file, this one would fill the memory.
        {"zero.json", "The file “zero.json” couldn’t be opened because it isn’t a regular file."},
    };
    for (const auto& [name, description] : refused) {
        if (HasFailure()) break;
        SCOPED_TRACE(name);
        std::optional<Result<std::string>> read;
        ASSERT_TRUE(test::finishesWithin(std::chrono::seconds(5), dir / "pipe.json",
                                         [&] { read = files.readFile(dir / name); }))
            << "the read waited for a writer";
        ASSERT_FALSE(read->ok());
        EXPECT_EQ(read->error().description, description);
    }
    // Nothing was changed or taken away.
    EXPECT_TRUE(fs::is_fifo(dir / "pipe.json"));
    EXPECT_TRUE(fs::is_symlink(dir / "zero.json"));
    EXPECT_EQ(fs::file_size(dir / "huge.json"), FileSystem::kMaxReadBytes + 1);
}

TEST(LinuxFileSystemEnvironment, DataHomeFollowsXdgAndIgnoresRelativeValues) {
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    std::string saved = oldXdg ? oldXdg : "";
    setenv("XDG_DATA_HOME", "/srv/data", 1);
    EXPECT_EQ(LinuxFileSystem::environmentDataHome(), fs::path("/srv/data"));
    setenv("XDG_DATA_HOME", "relative/data", 1);
    EXPECT_EQ(LinuxFileSystem::environmentDataHome(), LinuxFileSystem::environmentHome() / ".local" / "share");
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(LinuxFileSystem().applicationSupportDirectory(), LinuxFileSystem::environmentHome() / ".local" / "share");
    if (oldXdg) setenv("XDG_DATA_HOME", saved.c_str(), 1);
}

TEST(LinuxRunLoop, RunsBlocksInOrderAndStopsOnQuit) {
    LinuxRunLoop loop;
    std::vector<std::string> order;
    auto cancelled = loop.asyncAfter(0, [&] { order.push_back("cancelled"); });
    loop.async([&] { order.push_back("a"); });
    auto zero = loop.asyncAfter(0, [&] { order.push_back("b"); });
    loop.async([&] {
        order.push_back("c");
        EXPECT_TRUE(loop.isMainThread());
        // Work on a background queue comes back through async.
        auto queue = loop.makeSerialQueue("quorbelle.inventory");
        queue->async([&, queue] {
            bool main = loop.isMainThread();
            loop.async([&, main] {
                order.push_back(main ? "queue on main" : "queue off main");
                loop.quit();
            });
        });
    });
    cancelled->cancel();
    loop.run();
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "c", "queue off main"}));
    EXPECT_FALSE(zero->isValid());
    EXPECT_FALSE(cancelled->isValid());
}

TEST(LinuxRunLoop, RepeatingTimerFiresUntilCancelled) {
    LinuxRunLoop loop;
    int fired = 0;
    double first = loop.monotonic();
    CancellableHandle timer = loop.scheduleRepeating(0.002, 0, [&] {
        if (++fired == 3) {
            timer->cancel();
            loop.asyncAfter(0.005, [&] { loop.quit(); });
        }
    });
    loop.run();
    EXPECT_EQ(fired, 3);
    EXPECT_GE(loop.monotonic() - first, 0.006);
    EXPECT_FALSE(timer->isValid());
}

TEST(LinuxLogSink, WritesLevelSubsystemCategoryAndText) {
    EXPECT_EQ(LinuxLogSink::formatLine(LogLevel::error, "com.ternwick.quorbelle", "ax", "Could not read a.json: x"),
              "error com.ternwick.quorbelle/ax: Could not read a.json: x\n");
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    {
        LinuxLogSink sink(LogLevel::info, out);
        sink.write(LogLevel::debug, "s", "c", "hidden");
        sink.write(LogLevel::info, "s", "c", "shown");
    }
    std::rewind(out);
    char buf[128] = {};
    size_t n = std::fread(buf, 1, sizeof buf - 1, out);
    std::fclose(out);
    EXPECT_EQ(std::string(buf, n), "info s/c: shown\n");
}

TEST(LinuxLogSink, WritesControlCharactersEscapedSoAnEntryStaysOneLine) {
    const struct {
        std::string text, written;
    } cases[] = {
        {"Opening Work\nerror forged: entry", "Opening Work\\nerror forged: entry"},
        {"a\rb\tc", "a\\rb\\tc"},
        {"\x1b[31mred\x1b[0m", "\\x1B[31mred\\x1B[0m"},
        {std::string("nul\0bell\x07 del\x7f", 14), "nul\\x00bell\\x07 del\\x7F"},
        {"csi \xc2\x9b" "2J nel \xc2\x85", "csi \\u009B2J nel \\u0085"},
        {"lone \x9b and cut \xe2\x80", "lone \\x9B and cut \\xE2\\x80"},
        {"overlong \xc0\xaf", "overlong \\xC0\\xAF"},
        // Printable text, marks and backslashes stay as they are.
        {"Zone 1 → Safari · “Ünïcode” \\n 😀 \xe2\x80\xae", "Zone 1 → Safari · “Ünïcode” \\n 😀 \xe2\x80\xae"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LinuxLogSink::escape(c.text), c.written) << c.written;
        EXPECT_EQ(LinuxLogSink::formatLine(LogLevel::info, "s", "c", c.text), "info s/c: " + c.written + "\n");
    }
}

TEST(LinuxUUIDSource, GivesDistinctUpperCaseVersion4Identifiers) {
    LinuxUUIDSource ids;
    std::regex form("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) {
        auto id = ids.newUUID();
        EXPECT_TRUE(std::regex_match(id, form)) << id;
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 100u);
}

} // namespace
} // namespace qb
