#include "Platform/Linux/LinuxApplicationLocator.h"
#include "Platform/Sim/SimApplicationLocator.h"
#include "Support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>

namespace qb {
namespace {

TEST(SimApplicationLocator, InstalledSetIsExact) {
    SimApplicationLocator apps({"com.apple.finder"});
    EXPECT_TRUE(apps.isInstalled("com.apple.finder"));
    EXPECT_FALSE(apps.isInstalled("com.apple.Finder"));
    apps.install("com.google.Chrome");
    EXPECT_TRUE(apps.isInstalled("com.google.Chrome"));
    apps.uninstall("com.google.Chrome");
    EXPECT_FALSE(apps.isInstalled("com.google.Chrome"));
}

TEST(LinuxApplicationLocator, FindsDesktopEntriesNamedAfterTheBundle) {
    char dir[] = "/tmp/qb-apps-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::filesystem::path user = std::filesystem::path(dir) / "user", sys = std::filesystem::path(dir) / "sys";
    std::filesystem::create_directories(user / "applications");
    std::filesystem::create_directories(sys / "applications");
    std::ofstream(user / "applications" / "org.mozilla.firefox.desktop") << "[Desktop Entry]\n";
    std::ofstream(sys / "applications" / "com.google.Chrome.desktop") << "[Desktop Entry]\n";
    ScopedEnv dataHome("XDG_DATA_HOME", user.string());
    ScopedEnv dataDirs("XDG_DATA_DIRS", "/nonexistent:" + sys.string());

    LinuxApplicationLocator apps;
    EXPECT_TRUE(apps.isInstalled("org.mozilla.firefox"));
    EXPECT_TRUE(apps.isInstalled("com.google.Chrome"));
    EXPECT_FALSE(apps.isInstalled("com.google.chrome"));
    EXPECT_FALSE(apps.isInstalled("com.apple.Safari"));
    EXPECT_FALSE(apps.isInstalled(""));
    EXPECT_FALSE(apps.isInstalled("../applications/com.google.Chrome"));
    std::filesystem::remove_all(dir);
}

TEST(SimApplicationLocator, EachApplicationHasALocationAGeneratedIconAndItsName) {
    SimApplicationLocator apps;
    apps.install("com.apple.Safari", "Safari");
    apps.install("com.example.bare");
    auto safari = apps.location("com.apple.Safari");
    ASSERT_TRUE(safari);
    EXPECT_EQ(*safari, "/Applications/Safari.app");
    EXPECT_EQ(apps.icon(*safari), (IconReference{IconReference::Kind::generated, "Safari", "com.apple.Safari"}));
    EXPECT_EQ(apps.displayName(*safari), "Safari");
    // Without a name, the bundle identifier stands in.
    EXPECT_EQ(apps.displayName(*apps.location("com.example.bare")), "com.example.bare");
    EXPECT_FALSE(apps.location("com.apple.safari"));

    apps.uninstall("com.apple.Safari");
    EXPECT_FALSE(apps.location("com.apple.Safari"));
    // A location that no longer holds an application: the generic icon, no name.
    EXPECT_EQ(apps.icon(*safari).kind, IconReference::Kind::themed);
    EXPECT_FALSE(apps.displayName(*safari));
}

TEST(LinuxApplicationLocator, DesktopEntryKeysComeFromTheirGroupUnescaped) {
    struct Case {
        const char* text;
        const char* key;
        std::optional<std::string> value;
    };
    const Case cases[] = {
        {"[Desktop Entry]\nName=Firefox\n", "Name", "Firefox"},
        {"[Desktop Entry]\nName = Web Browser \n", "Name", "Web Browser"},
        {"[Desktop Entry]\nName=A\\sB\\\\C\n", "Name", "A B\\C"},
        {"# comment\n[Desktop Entry]\n# Name=Hidden\nName=Shown\n", "Name", "Shown"},
        // Keys of other groups (actions) do not count; the first occurrence wins.
        {"[Desktop Action new]\nName=New Window\n[Desktop Entry]\nName=Files\nName=Later\n", "Name", "Files"},
        {"[Desktop Entry]\nName[de]=Dateien\n", "Name", std::nullopt},
        {"Name=Outside\n", "Name", std::nullopt},
        {"[Desktop Entry]\r\nIcon=firefox\r\n", "Icon", "firefox"},
    };
    for (const auto& c : cases) {
        auto keys = LinuxApplicationLocator::desktopEntryKeys(c.text);
        auto it = keys.find(c.key);
        std::optional<std::string> got = it == keys.end() ? std::nullopt : std::optional(it->second);
        EXPECT_EQ(got, c.value) << c.text;
    }
}

TEST(LinuxApplicationLocator, LocationIconAndNameFromTheDesktopEntry) {
    char dir[] = "/tmp/qb-apps-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::filesystem::path apps = std::filesystem::path(dir) / "applications";
    std::filesystem::create_directories(apps);
    std::ofstream(apps / "org.example.Themed.desktop") << "[Desktop Entry]\nName=Themed App\nIcon=org.example.Themed\n";
    std::ofstream(apps / "org.example.File.desktop") << "[Desktop Entry]\nName=File App\nIcon=/opt/file/icon.png\n";
    std::ofstream(apps / "org.example.Bare.desktop") << "[Desktop Entry]\nExec=bare\n";
    ScopedEnv dataHome("XDG_DATA_HOME", std::string(dir));
    ScopedEnv dataDirs("XDG_DATA_DIRS", "/nonexistent");

    LinuxApplicationLocator locator;
    auto themed = locator.location("org.example.Themed");
    ASSERT_TRUE(themed);
    EXPECT_EQ(*themed, (apps / "org.example.Themed.desktop").string());
    EXPECT_EQ(locator.icon(*themed), (IconReference{IconReference::Kind::themed, "org.example.Themed", {}}));
    EXPECT_EQ(locator.displayName(*themed), "Themed App");

    auto file = locator.location("org.example.File");
    ASSERT_TRUE(file);
    EXPECT_EQ(locator.icon(*file), (IconReference{IconReference::Kind::file, "/opt/file/icon.png", {}}));

    auto bare = locator.location("org.example.Bare");
    ASSERT_TRUE(bare);
    EXPECT_EQ(locator.icon(*bare), (IconReference{IconReference::Kind::themed, LinuxApplicationLocator::kGenericIcon, {}}));
    EXPECT_FALSE(locator.displayName(*bare));

    EXPECT_FALSE(locator.location("org.example.Missing"));
    EXPECT_FALSE(locator.displayName((apps / "gone.desktop").string()));
    std::filesystem::remove_all(dir);
}

// A document's default application is the first installed entry the user's
// "mimeapps.list" names for its type, ahead of the system's; an open panel's choice is
// known by its entry's name.
TEST(LinuxApplicationLocator, DefaultApplicationsComeFromMimeAppsListsAndChoicesByTheirEntry) {
    char dir[] = "/tmp/qb-mime-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::filesystem::path root(dir), apps = root / "data/applications";
    std::filesystem::create_directories(apps);
    std::filesystem::create_directories(root / "config");
    std::filesystem::create_directories(root / "system");
    std::ofstream(apps / "org.example.Editor.desktop") << "[Desktop Entry]\nName=Editor\n";
    std::ofstream(apps / "org.example.Viewer.desktop") << "[Desktop Entry]\nName=Viewer\n";
    std::ofstream(root / "config/mimeapps.list")
        << "[Added Associations]\ntext/plain=org.example.Viewer.desktop;\n"
           "[Default Applications]\ntext/plain=org.example.Gone.desktop;org.example.Editor.desktop;\n";
    std::ofstream(root / "system/mimeapps.list")
        << "[Default Applications]\ntext/plain=org.example.Viewer.desktop\nimage/png=org.example.Viewer.desktop;\n";
    ScopedEnv dataHome("XDG_DATA_HOME", (root / "data").string());
    ScopedEnv dataDirs("XDG_DATA_DIRS", "/nonexistent");
    ScopedEnv configHome("XDG_CONFIG_HOME", (root / "config").string());
    ScopedEnv configDirs("XDG_CONFIG_DIRS", (root / "system").string());

    LinuxApplicationLocator locator([](const std::string& path) -> std::optional<std::string> {
        const auto extension = std::filesystem::path(path).extension();
        if (extension == ".txt") return "text/plain";
        if (extension == ".png") return "image/png";
        return std::nullopt;
    });
    EXPECT_EQ(locator.defaultApplication("/home/a/notes.txt"), (apps / "org.example.Editor.desktop").string());
    EXPECT_EQ(locator.defaultApplication("/home/a/picture.png"), (apps / "org.example.Viewer.desktop").string());
    EXPECT_FALSE(locator.defaultApplication("/home/a/unknown.xyz"));
    EXPECT_FALSE(LinuxApplicationLocator().defaultApplication("/home/a/notes.txt"));

    EXPECT_EQ(locator.bundleIdentifier((apps / "org.example.Editor.desktop").string()), "org.example.Editor");
    // Only an entry the application folders hold is an application.
    std::ofstream(root / "org.example.Stray.desktop") << "[Desktop Entry]\nName=Stray\n";
    EXPECT_FALSE(locator.bundleIdentifier((root / "org.example.Stray.desktop").string()));
    EXPECT_FALSE(locator.bundleIdentifier((root / "config/mimeapps.list").string()));
    std::filesystem::remove_all(dir);
}

TEST(SimApplicationLocator, DocumentsOpenInTheApplicationOfTheirExtension) {
    SimApplicationLocator apps;
    apps.install("com.apple.TextEdit", "TextEdit");
    apps.setDefaultApplication(".txt", "com.apple.TextEdit");
    EXPECT_EQ(apps.defaultApplication("/Users/a/notes.txt"), "/Applications/TextEdit.app");
    EXPECT_FALSE(apps.defaultApplication("/Users/a/notes.rtf"));
    EXPECT_FALSE(apps.defaultApplication("/Users/a/txt"));
    EXPECT_EQ(apps.bundleIdentifier("/Applications/TextEdit.app"), "com.apple.TextEdit");
    EXPECT_FALSE(apps.bundleIdentifier("/Applications/Other.app"));
    apps.uninstall("com.apple.TextEdit");
    EXPECT_FALSE(apps.defaultApplication("/Users/a/notes.txt"));
}

} // namespace
} // namespace qb
