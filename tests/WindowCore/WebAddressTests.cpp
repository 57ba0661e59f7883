#include "WindowCore/WebAddress.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace qb {
namespace {

TEST(WebAddress, FilePathOfAFileURL) {
    struct Case {
        const char* url;
        std::optional<std::string> path;
    } cases[] = {
        {"file:///Users/ann/Report.pages", "/Users/ann/Report.pages"},
        {"file:///Users/ann/My%20Notes%20%E2%80%94%20Draft.txt", "/Users/ann/My Notes — Draft.txt"},
        {"FILE:///tmp/a.txt", "/tmp/a.txt"},
        {"file://localhost/tmp/a.txt", "/tmp/a.txt"},
        {"file:///tmp/folder/", "/tmp/folder/"},
        {"file:///tmp/a.txt?x=1#top", "/tmp/a.txt"},
        {"file:/tmp/a.txt", "/tmp/a.txt"},
        {"file://server/share/a.txt", std::nullopt},  // another machine's file
        {"https://example.com/a.txt", std::nullopt},
        {"file://", std::nullopt},
        {"file:relative/a.txt", std::nullopt},
        {"file:///tmp/bad%2", std::nullopt},
        {"file:///tmp/a%00b", std::nullopt},           // a NUL would cut the path short
        {"file:///tmp/with space", std::nullopt},      // a blank is no part of a URL
    };
    for (const auto& c : cases) EXPECT_EQ(WebAddress::filePath(c.url), c.path) << c.url;
}

} // namespace
} // namespace qb
