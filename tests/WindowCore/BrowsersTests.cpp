#include "WindowCore/Browsers.h"

#include "Platform/Sim/SimTextServices.h"

#include <gtest/gtest.h>

#include <set>

namespace qb {
namespace {

using Args = std::optional<std::vector<std::string>>;

TEST(Browsers, LaunchArgumentsTable) {
    const std::string url = "https://example.com/a?b=c";
    struct Case {
        const char* bundleID;
        std::optional<std::string> profile;
        Args expected;
    } cases[] = {
        {"com.google.Chrome", std::nullopt, Args{{"--new-window", url}}},
        {"com.google.Chrome", "Profile 1", Args{{"--new-window", "--profile-directory=Profile 1", url}}},
        {"com.google.Chrome", "", Args{{"--new-window", url}}},  // empty folder: no profile argument
        {"com.microsoft.edgemac", "Default", Args{{"--new-window", "--profile-directory=Default", url}}},
        {"com.brave.Browser", std::nullopt, Args{{"--new-window", url}}},
        {"com.vivaldi.Vivaldi", "P", Args{{"--new-window", "--profile-directory=P", url}}},
        {"company.thebrowser.Browser", "P", Args{{"--new-window", "--profile-directory=P", url}}},
        {"org.mozilla.firefox", std::nullopt, Args{{"-new-window", url}}},
        {"org.mozilla.firefox", "Work", Args{{"-new-window", url}}},  // never a profile for Firefox
        {"com.apple.Safari", std::nullopt, std::nullopt},
        {"com.google.chrome", std::nullopt, std::nullopt},  // identifiers are case-sensitive
        {"ORG.MOZILLA.FIREFOX", std::nullopt, std::nullopt},
        {"com.example.Unknown", "P", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Browsers::launchArguments(c.bundleID, url, c.profile), c.expected) << c.bundleID;
}

TEST(Browsers, AddressThatIsNotAnAbsoluteURLGetsNoArguments) {
    // Each of these could be misread on a command line or is no address at all.
    for (const char* bad : {"--headless", "-new-instance", "--user-data-dir=/tmp/x", "example.com", "",
                            "https://exa mple.com", "1http://x", "://x", "https://x\n--flag"}) {
        EXPECT_EQ(Browsers::launchArguments("com.google.Chrome", bad, std::nullopt), std::nullopt) << bad;
        EXPECT_EQ(Browsers::launchArguments("org.mozilla.firefox", bad, std::nullopt), std::nullopt) << bad;
    }
    for (const char* good : {"http://localhost:8080", "file:///Users/me/a.html", "mailto:me@example.com",
                             "chrome-extension://abc/page.html"})
        EXPECT_TRUE(Browsers::launchArguments("com.google.Chrome", good, std::nullopt)) << good;
}

TEST(Browsers, KnownAndChromiumLists) {
    EXPECT_EQ(Browsers::known(), (std::vector<std::string>{"com.apple.Safari", "com.google.Chrome",
                                                           "org.mozilla.firefox", "company.thebrowser.Browser",
                                                           "com.microsoft.edgemac", "com.brave.Browser"}));
    EXPECT_EQ(Browsers::chromium().size(), 5u);
    EXPECT_TRUE(Browsers::chromium().count("com.vivaldi.Vivaldi"));
    EXPECT_FALSE(Browsers::chromium().count("com.apple.Safari"));
}

TEST(Browsers, ProfilesPutDefaultFirstThenSortByName) {
    SimTextServices text;
    const std::string bytes = R"({
      "profile": {"info_cache": {
        "Profile 2": {"name": "Alice"},
        "Profile 1": {"name": "zeta"},
        "Default":   {"name": "Zoe"},
        "Profile 3": {"name": "Bob"},
        "Profile 4": {},
        "Profile 5": "not an object",
        "Profile 6": 42,
        "Profile 7": {"name": 7}
      }},
      "other": {"ignored": true}
    })";
    auto list = Browsers::profiles(bytes, text);
    std::vector<Browsers::Profile> expected{{"Default", "Zoe"},
                                            {"Profile 2", "Alice"},
                                            {"Profile 3", "Bob"},
                                            {"Profile 4", "Profile 4"},  // no name: the folder
                                            {"Profile 7", "Profile 7"},  // name not a string: the folder
                                            {"Profile 1", "zeta"}};      // small letters after capitals
    EXPECT_EQ(list, expected);
}

TEST(Browsers, ProfileNamesCompareAfterCanonicalNormalisation) {
    SimTextServices text;
    // "été" written decomposed sorts where the composed form does: by code point, after
    // "fa" and "ze" (unnormalised, its plain "e" would put it first).
    const std::string bytes = "{\"profile\":{\"info_cache\":{"
                              "\"A\":{\"name\":\"ze\"},\"B\":{\"name\":\"e\xCC\x81t\xC3\xA9\"},"
                              "\"C\":{\"name\":\"fa\"},\"D\":{\"name\":\"\xC3\xA9t\xC3\xA9\"}}}}";
    auto list = Browsers::profiles(bytes, text);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].folder, "C");
    EXPECT_EQ(list[1].folder, "A");
    EXPECT_EQ(list[2].folder.size() + list[3].folder.size(), 2u);
    EXPECT_NE(list[2].folder, "A");
    EXPECT_EQ((std::set<std::string>{list[2].folder, list[3].folder}), (std::set<std::string>{"B", "D"}));
}

TEST(Browsers, DamagedLocalStateGivesNoProfiles) {
    SimTextServices text;
    for (const char* bad : {"", "not json", "[1, 2]", "{\"profile\": []}", "{\"profile\": {\"info_cache\": 3}}",
                            "{\"profile\": {}}", "{}", "{\"profile\": {\"info_cache\": {\"Default\": {\"name\": \"x\"}}"})
        EXPECT_TRUE(Browsers::profiles(bad, text).empty()) << bad;
}

} // namespace
} // namespace qb

#include "Platform/Sim/SimFileSystem.h"

namespace qb {
namespace {

TEST(Browsers, LocalStatePathsLieUnderTheHomeFolder) {
    SimFileSystem fs;
    const std::string base = fs.home().string() + "/Library/Application Support/";
    EXPECT_EQ(Browsers::localStatePath("com.google.Chrome", fs), base + "Google/Chrome/Local State");
    EXPECT_EQ(Browsers::localStatePath("com.microsoft.edgemac", fs), base + "Microsoft Edge/Local State");
    EXPECT_EQ(Browsers::localStatePath("com.brave.Browser", fs), base + "BraveSoftware/Brave-Browser/Local State");
    for (const char* none : {"com.vivaldi.Vivaldi", "company.thebrowser.Browser", "org.mozilla.firefox",
                             "com.apple.Safari", "com.google.chrome"})
        EXPECT_EQ(Browsers::localStatePath(none, fs), std::nullopt) << none;
}

TEST(Browsers, InstalledProfilesReadTheLocalStateFile) {
    SimFileSystem fs;
    SimTextServices text;
    EXPECT_TRUE(Browsers::installedProfiles("com.google.Chrome", fs, text).empty());  // no file yet
    fs.put(*Browsers::localStatePath("com.google.Chrome", fs),
           R"({"profile":{"info_cache":{"Profile 1":{"name":"Work"},"Default":{"name":"Me"}}}})");
    EXPECT_EQ(Browsers::installedProfiles("com.google.Chrome", fs, text),
              (std::vector<Browsers::Profile>{{"Default", "Me"}, {"Profile 1", "Work"}}));
    fs.failRead(*Browsers::localStatePath("com.google.Chrome", fs));
    EXPECT_TRUE(Browsers::installedProfiles("com.google.Chrome", fs, text).empty());
    EXPECT_TRUE(Browsers::installedProfiles("com.vivaldi.Vivaldi", fs, text).empty());
}

} // namespace
} // namespace qb
