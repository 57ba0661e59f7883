#include "Platform/Linux/DesktopEntries.h"
#include "Platform/Linux/LinuxApplicationLocator.h"
#include "Platform/Sim/SimApplicationLocator.h"
#include "Support/GioTestDesktop.h"

#include <gtest/gtest.h>

#include <map>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>

namespace qb {
namespace {

using test::GioTestDesktop;

std::string entry(const std::string& keys) { return "[Desktop Entry]\nType=Application\nExec=true\n" + keys; }

// The applications, documents and defaults of the desktop these tests see: the user's and
// the system's application folders, the user's, the desktop's own and the system's
// mimeapps.list, and the system folder's mimeinfo.cache.
const bool kDesktopFilled = GioTestDesktop::add([](const GioTestDesktop::Folders& f) {
    const auto user = f.userApps(), system = f.systemApps();
    GioTestDesktop::write(user / "org.mozilla.firefox.desktop", entry("Name=Firefox\n"));
    GioTestDesktop::write(system / "com.google.Chrome.desktop", entry("Name=Chrome\n"));
    GioTestDesktop::write(user / "org.example.Themed.desktop", entry("Name=Themed App\nIcon=org.example.Themed\n"));
    GioTestDesktop::write(user / "org.example.File.desktop", entry("Name=File App\nIcon=/opt/file/icon.png\n"));
    GioTestDesktop::write(user / "org.example.Bare.desktop", entry(""));
    GioTestDesktop::write(user / "org.example.Editor.desktop", entry("Name=Editor\nCategories=Utility;TextEditor;\n"));
    GioTestDesktop::write(system / "org.example.Editor.desktop", entry("Name=System Editor\n"));
    GioTestDesktop::write(system / "org.example.Viewer.desktop", entry("Name=Viewer\n"));
    GioTestDesktop::write(system / "org.example.Notes.desktop", entry("Name=Notes\n"));
    GioTestDesktop::write(system / "org.example.Sheets.desktop", entry("Name=Sheets\n"));
    GioTestDesktop::write(system / "org.example.AlphaWriter.desktop", entry("Name=Alpha Writer\nStartupWMClass=AlphaW\n"));
    // What the desktop hides, each in its own way.
    GioTestDesktop::write(system / "org.example.NoDisplay.desktop", entry("Name=Helper\nNoDisplay=true\nStartupWMClass=HelperW\n"));
    GioTestDesktop::write(system / "org.example.OtherDesktop.desktop", entry("Name=Other Desk\nOnlyShowIn=OtherDesk;\n"));
    GioTestDesktop::write(system / "org.example.ThisDesktop.desktop", entry("Name=This Desk\nOnlyShowIn=OtherDesk;QbTest;\n"));
    GioTestDesktop::write(system / "org.example.NotHere.desktop", entry("Name=Not Here\nNotShowIn=QbTest;\n"));
    GioTestDesktop::write(system / "org.example.Hidden.desktop", entry("Name=Deleted\nHidden=true\n"));
    GioTestDesktop::write(system / "org.example.TryExec.desktop", entry("Name=Gone\nTryExec=/nonexistent/program\n"));
    GioTestDesktop::write(system / "org.example.NoProgram.desktop",
                          "[Desktop Entry]\nType=Application\nName=No Program\nExec=/nonexistent/program %f\n");
    GioTestDesktop::write(f.root / "org.example.Stray.desktop", entry("Name=Stray\n"));

    GioTestDesktop::write(f.configHome / "mimeapps.list",
                          "[Added Associations]\ntext/plain=org.example.Viewer.desktop;\n"
                          "[Default Applications]\ntext/plain=org.example.Gone.desktop;org.example.Editor.desktop;\n"
                          "text/x-qbsheet=org.example.Editor.desktop;\n");
    // The desktop's own list comes before the general one.
    GioTestDesktop::write(f.configHome / "qbtest-mimeapps.list",
                          "[Default Applications]\ntext/x-qbsheet=org.example.Sheets.desktop;\n");
    GioTestDesktop::write(f.configDir / "mimeapps.list",
                          "[Default Applications]\ntext/plain=org.example.Viewer.desktop\nimage/png=org.example.Viewer.desktop;\n");
    // A type no mimeapps.list names: only the cache of the folder's entries knows a program.
    GioTestDesktop::write(system / "mimeinfo.cache", "[MIME Cache]\ntext/x-qbnote=org.example.Notes.desktop;\n");
    GioTestDesktop::write(f.dataDir / "mime/globs2",
                          "50:text/plain:*.txt\n50:image/png:*.png\n50:text/x-qbnote:*.qbnote\n50:text/x-qbsheet:*.qbsheet\n");
});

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
    const auto& f = GioTestDesktop::folders();
    LinuxApplicationLocator apps;
    EXPECT_TRUE(apps.isInstalled("org.mozilla.firefox"));
    EXPECT_TRUE(apps.isInstalled("com.google.Chrome"));
    EXPECT_FALSE(apps.isInstalled("com.google.chrome"));
    EXPECT_FALSE(apps.isInstalled("com.apple.Safari"));
    EXPECT_FALSE(apps.isInstalled(""));
    EXPECT_FALSE(apps.isInstalled("../applications/com.google.Chrome"));
    // The user's entry stands for the application, ahead of the system's of the same name.
    EXPECT_EQ(apps.location("org.example.Editor"), (f.userApps() / "org.example.Editor.desktop").string());
    EXPECT_EQ(apps.location("com.google.Chrome"), (f.systemApps() / "com.google.Chrome.desktop").string());
}

// A key stored before applications were known by their entry (a window class) finds the
// entry; an identifier that is one still is itself.
TEST(LinuxApplicationLocator, AWindowClassStoredEarlierFindsItsEntry) {
    GioTestDesktop::folders();
    LinuxApplicationLocator apps;
    const std::optional<std::string> none;
    EXPECT_EQ(apps.formerKeyApplication("AlphaW"), "org.example.AlphaWriter");
    EXPECT_EQ(apps.formerKeyApplication("Org.Mozilla.Firefox"), "org.mozilla.firefox");
    EXPECT_EQ(apps.formerKeyApplication("org.mozilla.firefox"), none);
    EXPECT_EQ(apps.formerKeyApplication("NoSuchClass"), none);
}

// The applications offered with their kinds are the entries the launcher shows, each once
// (the user's entry over the system's of the same identifier), with their categories.
TEST(LinuxApplicationLocator, OfferedApplicationsAreTheShownEntriesWithTheirCategories) {
    LinuxApplicationLocator apps;
    const auto offered = apps.offeredApplications();
    std::map<std::string, std::vector<std::string>> byID;
    for (const auto& app : offered) EXPECT_TRUE(byID.emplace(app.bundleID, app.categories).second) << app.bundleID;
    EXPECT_EQ(byID["org.example.Editor"], (std::vector<std::string>{"Utility", "TextEditor"}));
    EXPECT_TRUE(byID.count("org.example.Viewer"));
    EXPECT_TRUE(byID.count("org.example.ThisDesktop"));
    for (const char* left : {"org.example.NoDisplay", "org.example.OtherDesktop", "org.example.NotHere",
                             "org.example.Hidden", "org.example.TryExec", "org.example.NoProgram"})
        EXPECT_FALSE(byID.count(left)) << left;
}

// An entry the desktop ignores is no application; one it only keeps out of its launcher
// still is (a document may open in it), but is not offered.
TEST(LinuxApplicationLocator, EntriesTheDesktopHidesAreNotInstalledOrNotOffered) {
    const auto& f = GioTestDesktop::folders();
    LinuxApplicationLocator apps;
    struct Case {
        const char* id;
        bool installed;
        bool shown;
    };
    const Case cases[] = {
        {"org.example.Viewer", true, true},         {"org.example.NoDisplay", true, false},
        {"org.example.OtherDesktop", true, false},  {"org.example.ThisDesktop", true, true},
        {"org.example.NotHere", true, false},       {"org.example.Hidden", false, false},
        {"org.example.TryExec", false, false},      {"org.example.NoProgram", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(apps.isInstalled(c.id), c.installed);
        auto facts = desktop::readEntry((f.systemApps() / (std::string(c.id) + ".desktop")).string());
        EXPECT_EQ(facts && facts->shown, c.shown);
    }
    // A running program is its class's entry, and offered as that entry is.
    auto byClass = [](const std::string& windowClass) {
        return desktop::entryForProgram(desktop::ProgramFacts{std::nullopt, windowClass, windowClass, std::nullopt, {}});
    };
    ASSERT_TRUE(byClass("AlphaW"));
    EXPECT_EQ(byClass("AlphaW")->facts.id, "org.example.AlphaWriter");
    EXPECT_EQ(byClass("AlphaW")->facts.name, "Alpha Writer");
    ASSERT_TRUE(byClass("org.example.themed")) << "by identifier, either case";
    EXPECT_EQ(byClass("org.example.themed")->facts.name, "Themed App");
    EXPECT_FALSE(byClass("Unknown"));
    for (const char* offered : {"AlphaW", "org.example.AlphaWriter", "Unknown", "org.example.ThisDesktop"})
        EXPECT_TRUE(apps.isOfferedByLauncher(offered)) << offered;
    for (const char* left : {"HelperW", "org.example.NoDisplay", "org.example.OtherDesktop", "org.example.NotHere"})
        EXPECT_FALSE(apps.isOfferedByLauncher(left)) << left;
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

TEST(LinuxApplicationLocator, NamesAndIconsComeFromTheEntrysGroupUnescaped) {
    struct Case {
        const char* text;
        std::optional<std::string> name;
        std::optional<std::string> icon;
    };
    const Case cases[] = {
        {"[Desktop Entry]\nType=Application\nName=Firefox\n", "Firefox", std::nullopt},
        {"[Desktop Entry]\nType=Application\nName = Web Browser \n", "Web Browser", std::nullopt},
        {"[Desktop Entry]\nType=Application\nName=A\\sB\\\\C\n", "A B\\C", std::nullopt},
        {"# comment\n[Desktop Entry]\nType=Application\n# Name=Hidden\nName=Shown\n", "Shown", std::nullopt},
        // Keys of other groups (actions) do not count.
        {"[Desktop Entry]\nType=Application\nName=Files\n[Desktop Action new]\nName=New Window\n", "Files", std::nullopt},
        {"[Desktop Entry]\nType=Application\nName[xx]=Elsewhere\n", std::nullopt, std::nullopt},
        {"[Desktop Entry]\r\nType=Application\r\nName=Crlf\r\nIcon=firefox\r\n", "Crlf", "firefox"},
        // A themed icon is named without the image file's extension.
        {"[Desktop Entry]\nType=Application\nName=P\nIcon=viewer.png\n", "P", "viewer"},
    };
    char dir[] = "/tmp/qb-entry-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const auto path = std::filesystem::path(dir) / "case.desktop";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.text;
        auto facts = desktop::readEntry(path.string());
        ASSERT_TRUE(facts);
        EXPECT_EQ(facts->name, c.name);
        EXPECT_EQ(facts->icon, c.icon);
    }
    // Not an application: no group, another type, a command line that does not parse.
    for (const char* text : {"Name=Outside\n", "[Desktop Entry]\nType=Link\nName=L\nURL=https://example.org\n",
                             "[Desktop Entry]\nType=Application\nName=Q\nExec=writer \"unterminated\n"}) {
        SCOPED_TRACE(text);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        EXPECT_FALSE(desktop::readEntry(path.string()));
        EXPECT_FALSE(LinuxApplicationLocator().displayName(path.string()));
    }
    std::filesystem::remove_all(dir);
}

TEST(LinuxApplicationLocator, LocationIconAndNameFromTheDesktopEntry) {
    const auto& f = GioTestDesktop::folders();
    const auto apps = f.userApps();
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
}

// A document's default application is the one the desktop opens it with: the first
// installed entry the user's "mimeapps.list" names for its type, the desktop's own list
// ahead of the general one, then the system's list, then the folders' mimeinfo.cache. An
// open panel's choice is known by its entry's identifier.
TEST(LinuxApplicationLocator, DefaultApplicationsAreTheDesktopsAndChoicesAreKnownByTheirEntry) {
    const auto& f = GioTestDesktop::folders();
    const auto user = f.userApps(), system = f.systemApps();
    const auto text = f.root / "notes-without-a-name-type";
    GioTestDesktop::write(text, "Plain words, as a text file holds them.\n");
    LinuxApplicationLocator locator;
    struct Case {
        std::string document;
        std::optional<std::string> application;
    };
    const Case cases[] = {
        {"/home/a/notes.txt", (user / "org.example.Editor.desktop").string()},
        {"/home/a/picture.png", (system / "org.example.Viewer.desktop").string()},
        {"/home/a/list.qbsheet", (system / "org.example.Sheets.desktop").string()},
        {"/home/a/thought.qbnote", (system / "org.example.Notes.desktop").string()},
        // A name that tells nothing: the first bytes tell text.
        {text.string(), (user / "org.example.Editor.desktop").string()},
        {"/home/a/unknown.xyz", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.document);
        EXPECT_EQ(locator.defaultApplication(c.document), c.application);
    }

    EXPECT_EQ(locator.bundleIdentifier((user / "org.example.Editor.desktop").string()), "org.example.Editor");
    EXPECT_EQ(locator.bundleIdentifier((system / "org.example.NoDisplay.desktop").string()), "org.example.NoDisplay");
    // Only an entry the application folders hold, and that no other shadows, is an application.
    EXPECT_FALSE(locator.bundleIdentifier((f.root / "org.example.Stray.desktop").string()));
    EXPECT_FALSE(locator.bundleIdentifier((system / "org.example.Editor.desktop").string()));
    EXPECT_FALSE(locator.bundleIdentifier((f.configHome / "mimeapps.list").string()));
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
