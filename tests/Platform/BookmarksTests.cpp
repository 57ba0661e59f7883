#include "Platform/Linux/LinuxBookmarks.h"
#include "Platform/Sim/SimBookmarks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace qb {
namespace {

TEST(SimBookmarks, FollowTheDocumentUntilBroken) {
    SimBookmarks bookmarks;
    auto data = bookmarks.makeBookmark("/Users/me/a.txt");
    ASSERT_TRUE(data);
    EXPECT_EQ(bookmarks.resolveWithoutUI(*data)->path, "/Users/me/a.txt");
    bookmarks.moveFile("/Users/me/a.txt", "/Users/me/b.txt");
    auto moved = bookmarks.resolveWithoutUI(*data);
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->path, "/Users/me/b.txt");
    EXPECT_FALSE(moved->isStale);
    bookmarks.setStale(*data, true);
    EXPECT_TRUE(bookmarks.resolveWithoutUI(*data)->isStale);
    bookmarks.breakBookmark(*data);
    EXPECT_FALSE(bookmarks.resolveWithoutUI(*data));
    EXPECT_FALSE(bookmarks.resolveWithoutUI("unknown"));
    EXPECT_EQ(bookmarks.resolveCount(), 5);
    EXPECT_FALSE(bookmarks.makeBookmark(""));
}

TEST(LinuxBookmarks, ResolveWhileTheFileExists) {
    char dir[] = "/tmp/qb-bookmarks-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::filesystem::path file = std::filesystem::path(dir) / "Plan.txt";
    std::ofstream(file) << "x";
    LinuxBookmarks bookmarks;
    auto data = bookmarks.makeBookmark(file);
    ASSERT_TRUE(data);
    auto resolved = bookmarks.resolveWithoutUI(*data);
    ASSERT_TRUE(resolved);
    EXPECT_EQ(resolved->path, file);
    std::filesystem::remove(file);
    EXPECT_FALSE(bookmarks.resolveWithoutUI(*data));
    EXPECT_FALSE(bookmarks.makeBookmark(file));
    EXPECT_FALSE(bookmarks.resolveWithoutUI("garbage"));
    EXPECT_FALSE(bookmarks.resolveWithoutUI(""));
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace qb
