#include "Platform/Sim/SimFileSystem.h"

#include <gtest/gtest.h>

#include <functional>

namespace fs = std::filesystem;

namespace qb {
namespace {

TEST(SimFileSystem, LaysOutAHomeUnderAFreshFolderAndRemovesIt) {
    fs::path root;
    {
        SimFileSystem files;
        root = files.root();
        EXPECT_TRUE(fs::is_directory(root));
        EXPECT_EQ(files.homeDirectory(), root / "home");
        EXPECT_EQ(files.applicationSupportDirectory(), root / "home" / ".local" / "share");
        files.setApplicationSupportAvailable(false);
        EXPECT_EQ(files.applicationSupportDirectory(), std::nullopt);
        files.put(files.settingsFolder() / "a.json", "{}");
    }
    EXPECT_FALSE(fs::exists(root));
}

TEST(SimFileSystem, WorksLikeTheRealOneWithoutInjectedFailures) {
    SimFileSystem files;
    auto dir = files.settingsFolder();
    auto file = dir / "grids.json";
    EXPECT_FALSE(files.readFile(file).ok());
    EXPECT_EQ(files.readFile(file).error().description,
              "The file “grids.json” couldn’t be opened because there is no such file.");
    ASSERT_TRUE(files.createDirectories(dir).ok());
    ASSERT_TRUE(files.createDirectories(dir).ok());  // an existing folder is no error
    ASSERT_TRUE(files.writeAtomically(file, "one").ok());
    ASSERT_TRUE(files.writeAtomically(file, "two").ok());
    EXPECT_EQ(files.writeCount(file), 2u);
    EXPECT_EQ(*files.readFile(file), "two");
    EXPECT_TRUE(files.moveItem(file, dir / "grids.json.corrupt").ok());
    EXPECT_FALSE(files.fileExists(file));
    EXPECT_TRUE(files.removeItem(dir / "grids.json.corrupt").ok());
    EXPECT_FALSE(files.removeItem(dir / "grids.json.corrupt").ok());
}

struct InjectedFailure {
    const char* name;
    std::function<void(SimFileSystem&, const fs::path&)> inject;
    std::function<Status(SimFileSystem&, const fs::path&)> operation;
    const char* description;
};

void PrintTo(const InjectedFailure& f, std::ostream* os) { *os << f.name; }

class SimFileSystemFailure : public ::testing::TestWithParam<InjectedFailure> {};

TEST_P(SimFileSystemFailure, FailsWithADescriptionAndLeavesTheDiskAlone) {
    const auto& c = GetParam();
    SimFileSystem files;
    auto file = files.settingsFolder() / "grids.json";
    files.put(file, "old");
    c.inject(files, file);

    auto status = c.operation(files, file);
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error().description, c.description);
    EXPECT_EQ(files.contents(file), "old");
    EXPECT_FALSE(files.fileExists(file.string() + ".corrupt"));

    files.clearFailures();
    EXPECT_TRUE(c.operation(files, file).ok());
}

Status readStatus(SimFileSystem& f, const fs::path& p) {
    auto r = f.readFile(p);
    return r.ok() ? Status::success() : Status(r.error());
}

INSTANTIATE_TEST_SUITE_P(
    Injected, SimFileSystemFailure,
    ::testing::Values(
        InjectedFailure{"read", [](SimFileSystem& f, const fs::path& p) { f.failRead(p); }, readStatus,
                        "The file “grids.json” couldn’t be opened because you don’t have permission to view it."},
        InjectedFailure{"write", [](SimFileSystem& f, const fs::path& p) { f.failWrite(p); },
                        [](SimFileSystem& f, const fs::path& p) { return f.writeAtomically(p, "new"); },
                        "You don’t have permission to save the file “grids.json” in the folder “Quorbelle”."},
        InjectedFailure{"move", [](SimFileSystem& f, const fs::path& p) { f.failMove(p); },
                        [](SimFileSystem& f, const fs::path& p) {
                            auto s = f.moveItem(p, p.string() + ".corrupt");
                            if (s.ok()) f.moveItem(p.string() + ".corrupt", p);  // put it back for the check
                            return s;
                        },
                        "“grids.json” couldn’t be moved to “Quorbelle” because you don’t have permission to "
                        "access it."},
        InjectedFailure{"remove", [](SimFileSystem& f, const fs::path& p) { f.failRemove(p); },
                        [](SimFileSystem& f, const fs::path& p) {
                            auto s = f.removeItem(p);
                            if (s.ok()) f.put(p, "old");
                            return s;
                        },
                        "“grids.json” couldn’t be removed because you don’t have permission to access it."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SimFileSystem, FolderThatCannotBeCreatedBlocksEverythingInsideIt) {
    SimFileSystem files;
    auto folder = files.settingsFolder();
    files.failCreateDirectory(folder);
    auto status = files.createDirectories(folder / "nested");
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error().description, "You don’t have permission to save the file “Quorbelle” in the folder “share”.");
    EXPECT_FALSE(fs::exists(folder));
    // Once the folder exists (made by someone else), the mark no longer matters.
    files.put(folder / "x", "");
    EXPECT_TRUE(files.createDirectories(folder / "nested").ok());
}

} // namespace
} // namespace qb
