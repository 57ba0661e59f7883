// Which desktop entry a running program is, and the entries kept between GIO's change
// signals.
#include "Platform/Linux/DesktopEntries.h"
#include "Platform/Linux/LinuxApplicationLocator.h"
#include "Platform/Utf8.h"
#include "Support/GioTestDesktop.h"

#include <gio/gio.h>
#include <glib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qb {
namespace {

using desktop::CatalogEntry;
using desktop::ProgramFacts;
using test::GioTestDesktop;

CatalogEntry entry(const std::string& id, const std::string& program, std::vector<std::string> arguments = {}) {
    CatalogEntry e;
    e.facts.id = id;
    e.facts.name = id;
    e.file = "/apps/" + id + ".desktop";
    e.program = program;
    e.arguments = std::move(arguments);
    return e;
}

std::vector<CatalogEntry> entries() {
    std::vector<CatalogEntry> all{
        entry("org.gnome.Calculator", "/usr/bin/gnome-calculator"),
        entry("debian-xterm", "/usr/bin/xterm"),
        entry("debian-uxterm", "/usr/bin/uxterm"),
        entry("htop", "/usr/bin/htop"),
        entry("chromium", "/usr/lib/chromium/chromium"),
        entry("chrome-crx", "/usr/lib/chromium/chromium", {"--app-id=abc"}),
        entry("python3.11", "/usr/bin/python3.11"),
        entry("viewer-helper", "/usr/bin/viewer"),
        entry("viewer", "/usr/bin/viewer"),
        entry("twin-a", "/usr/bin/twin"),
        entry("twin-b", "/usr/bin/twin"),
        entry("org.xfce.mousepad", "/usr/bin/mousepad"),
        entry("org.example.Wrapped", "/usr/bin/sh", {"-c", "wrapped --x"}),
        entry("shared-hidden", "/usr/bin/shared-a"),
        entry("shared-shown", "/usr/bin/shared-b"),
    };
    auto at = [&](const std::string& id) -> CatalogEntry& {
        for (auto& e : all)
            if (e.facts.id == id) return e;
        throw std::logic_error(id);
    };
    at("htop").terminal = true;
    at("python3.11").terminal = true;
    at("python3.11").facts.shown = false;
    at("chromium").startupWMClass = "chromium";
    at("chrome-crx").startupWMClass = "crx_abc";
    at("viewer-helper").facts.shown = false;
    at("org.example.Wrapped").tryExec = "/usr/bin/wrapped";
    at("shared-hidden").startupWMClass = "Shared";
    at("shared-hidden").facts.shown = false;
    at("shared-shown").startupWMClass = "Shared";
    return all;
}

TEST(DesktopEntryMatching, ARunningProgramIsTheEntryItsWindowOrItsProcessNames) {
    struct Case {
        const char* what;
        ProgramFacts program;
        std::optional<std::string> id;
    };
    const std::optional<std::string> none;
    const Case cases[] = {
        {"the application identifier its window declares",
         {"org.gnome.Calculator", "gnome-calculator", "Gnome-calculator", std::nullopt, {}},
         "org.gnome.Calculator"},
        {"no entry has the declared identifier: the other rules",
         {"org.example.None", "xterm", "XTerm", "/usr/bin/xterm", {"xterm"}},
         "debian-xterm"},
        {"the process runs the entry's program",
         {std::nullopt, "gnome-calculator", "Gnome-calculator", "/usr/bin/gnome-calculator", {"gnome-calculator"}},
         "org.gnome.Calculator"},
        {"a class no entry names, and no process seen", {std::nullopt, "xterm", "XTerm", std::nullopt, {}}, none},
        {"the instance names the entry's window class before the class does",
         {std::nullopt, "crx_abc", "Chromium", "/usr/lib/chromium/chromium", {"chromium", "--app-id=abc"}},
         "chrome-crx"},
        {"window class compared exactly", {std::nullopt, "chromium", "Chromium", std::nullopt, {}}, "chromium"},
        {"the identifier in either case", {std::nullopt, "", "ORG.XFCE.MOUSEPAD", std::nullopt, {}}, "org.xfce.mousepad"},
        {"the entry naming more of the arguments",
         {std::nullopt, "x", "X", "/usr/lib/chromium/chromium", {"chromium", "--app-id=abc", "page"}},
         "chrome-crx"},
        {"an entry's arguments must lead the process's",
         {std::nullopt, "x", "X", "/usr/lib/chromium/chromium", {"chromium", "--incognito"}},
         "chromium"},
        {"an entry's arguments missing from the process",
         {std::nullopt, "x", "X", "/usr/lib/chromium/chromium", {"chromium"}},
         "chromium"},
        {"a terminal entry's program owns no window",
         {std::nullopt, "tool", "Tool", "/usr/bin/python3.11", {"python3", "tool.py"}},
         none},
        {"the entry the launcher shows", {std::nullopt, "viewer", "Viewer2", "/usr/bin/viewer", {"viewer"}}, "viewer"},
        {"two entries running the same command line are none",
         {std::nullopt, "twin", "Twin", "/usr/bin/twin", {"twin"}},
         none},
        {"the program its TryExec names", {std::nullopt, "w", "W", "/usr/bin/wrapped", {"wrapped", "--x"}}, "org.example.Wrapped"},
        {"of two entries with the window class, the one shown", {std::nullopt, "", "Shared", std::nullopt, {}}, "shared-shown"},
        {"nothing known", {std::nullopt, "", "", std::nullopt, {}}, none},
    };
    const auto all = entries();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto found = desktop::entryForProgram(all, c.program);
        EXPECT_EQ(found ? all[*found].facts.id : std::nullopt, c.id);
    }
}

// An entry of the tests' desktop whose command line runs a program through a link, with
// quoted arguments, a literal "%" and a field code.
const bool kWriterWritten = GioTestDesktop::add([](const GioTestDesktop::Folders& f) {
    const auto bin = f.root / "bin";
    GioTestDesktop::write(bin / "qbwriter", "#!/bin/sh\n");
    std::filesystem::permissions(bin / "qbwriter", std::filesystem::perms::owner_all);
    std::filesystem::create_symlink(bin / "qbwriter", bin / "qbwriter-link");
    GioTestDesktop::write(f.userApps() / "org.example.QbWriter.desktop",
                          "[Desktop Entry]\nType=Application\nName=Qb Writer\nExec=\"" + (bin / "qbwriter-link").string() +
                              "\" --profile \"work 100%%\" %U\n");
});

// A window class stored by an earlier version finds the entry of the applications whose
// windows carry it.
TEST(DesktopEntryMatching, AStoredWindowClassIsTheEntryItsWindowsCarry) {
    const std::optional<std::string> none;
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"XTerm", "debian-xterm"},                   // the program's name, any case
        {"xterm", "debian-xterm"},
        {"Gnome-calculator", "org.gnome.Calculator"},
        {"gnome-calculator", "org.gnome.Calculator"},
        {"Mousepad", "org.xfce.mousepad"},
        {"chromium", "chromium"},                    // the entry's window class
        {"crx_abc", "chrome-crx"},
        {"Shared", "shared-shown"},                  // several: the one the launcher shows
        {"twin", none},                              // two entries run the program
        {"sh", none},                                // only with arguments of its own
        {"nothing", none},
        {"", none},
    };
    const auto all = entries();
    for (const auto& [windowClass, id] : cases) {
        auto i = desktop::entryForWindowClass(all, windowClass);
        EXPECT_EQ(i ? all[*i].facts.id : none, id) << windowClass;
    }
}

TEST(DesktopEntryMatching, TheEntrysCommandLineIsReadAsTheDesktopRunsIt) {
    const auto& f = GioTestDesktop::folders();
    const std::string program = std::filesystem::canonical(f.root / "bin/qbwriter").string();
    auto writer = [&](std::vector<std::string> commandLine) {
        auto found = desktop::entryForProgram(ProgramFacts{std::nullopt, "qbwriter", "Qbwriter", program, commandLine});
        return found ? found->facts.id : std::nullopt;
    };
    EXPECT_EQ(writer({"qbwriter", "--profile", "work 100%", "a.txt"}), "org.example.QbWriter");
    EXPECT_EQ(writer({"qbwriter", "--profile", "home"}), std::nullopt) << "another profile is another command line";
    EXPECT_EQ(writer({"qbwriter"}), std::nullopt);
}

// An entry whose name and window class run on for pages.
const bool kLongEntryWritten = GioTestDesktop::add([](const GioTestDesktop::Folders& f) {
    GioTestDesktop::write(f.userApps() / "org.example.Long.desktop",
                          "[Desktop Entry]\nType=Application\nName=" + std::string(20000, 'n') +
                              "\nExec=true\nStartupWMClass=" + std::string(20000, 'w') + "\n");
});

// What an entry names is kept as short as a window's class, and the entry is still found by
// the class its windows carry as the program keeps it.
TEST(DesktopCatalog, AnEntrysLongNameAndWindowClassAreKeptShort) {
    const auto all = desktop::catalog()->entries;
    auto i = desktop::entryForWindowClass(all, utf8::bounded(std::string(20000, 'w')));
    ASSERT_TRUE(i);
    EXPECT_EQ(all[*i].facts.id, "org.example.Long");
    EXPECT_EQ(all[*i].facts.name, std::string(utf8::kMaxOutsideNameBytes, 'n'));
    EXPECT_EQ(all[*i].facts.windowClass, std::string(utf8::kMaxOutsideNameBytes, 'w'));
}

// Hands out what is pending on this thread's main loop until the condition holds or ten
// seconds pass: GIO tells of changed entries there.
bool dispatchUntil(const std::function<bool()>& condition) {
    bool late = false;
    guint timer = g_timeout_add_seconds(
        10, [](gpointer flag) { return *static_cast<bool*>(flag) = true, G_SOURCE_REMOVE; }, &late);
    while (!condition() && !late) g_main_context_iteration(nullptr, TRUE);
    if (!late) g_source_remove(timer);
    return !late;
}

TEST(DesktopCatalog, EntriesAreReadOnceAndAgainWhenTheDesktopSaysTheyChanged) {
    const auto& f = GioTestDesktop::folders();
    LinuxApplicationLocator apps;
    auto first = desktop::catalog();
    const uint64_t readings = desktop::catalogReadings();
    // A menu of fifteen running programs asks for each.
    for (int i = 0; i < 15; ++i) apps.isOfferedByLauncher("Program" + std::to_string(i));
    EXPECT_TRUE(apps.isOfferedByLauncher("AlphaW"));
    EXPECT_EQ(desktop::catalogReadings(), readings) << "the entries were read again";

    auto late = [] {
        return desktop::entryForProgram(ProgramFacts{std::nullopt, "latew", "LateW", std::nullopt, {}});
    };
    const auto path = f.userApps() / "org.example.Late.desktop";
    GioTestDesktop::write(path, "[Desktop Entry]\nType=Application\nName=Late\nExec=true\nStartupWMClass=LateW\nNoDisplay=true\n");
    EXPECT_FALSE(late()) << "kept until the desktop tells of the change";
    EXPECT_EQ(desktop::catalog(), first);

    ASSERT_TRUE(dispatchUntil([&] { return desktop::catalog() != first; })) << "the desktop never told of the new entry";
    ASSERT_TRUE(late());
    EXPECT_EQ(late()->facts.name, "Late");
    EXPECT_FALSE(apps.isOfferedByLauncher("LateW"));
    EXPECT_EQ(desktop::catalogReadings(), readings + 1);

    auto second = desktop::catalog();
    std::filesystem::remove(path);
    ASSERT_TRUE(dispatchUntil([&] { return desktop::catalog() != second; }));
    EXPECT_FALSE(late());
    EXPECT_TRUE(apps.isOfferedByLauncher("LateW"));
}

// GIO tells of a change for files that are no entries (a program saving its settings where
// GIO looks for "mimeapps.list"): the entries are not read again for them, only once an
// application folder changed, also one that a new account's data folder did not have yet.
TEST(DesktopCatalog, FilesSavedBesideTheEntryFoldersAreNoChangeOfTheEntries) {
    const auto& f = GioTestDesktop::folders();
    auto first = desktop::catalog();
    const uint64_t readings = desktop::catalogReadings();
    int told = 0;
    GAppInfoMonitor* monitor = g_app_info_monitor_get();
    const gulong handler = g_signal_connect(
        monitor, "changed", G_CALLBACK(+[](GAppInfoMonitor*, gpointer count) { ++*static_cast<int*>(count); }), &told);
    for (int save = 1; save <= 2; ++save) {
        GioTestDesktop::write(f.configHome / ("settings-" + std::to_string(save) + ".json"), "{}");
        ASSERT_TRUE(dispatchUntil([&] { return told >= save; })) << "GIO tells of the save";
        EXPECT_EQ(desktop::catalog(), first) << "save " << save;
    }
    EXPECT_EQ(desktop::catalogReadings(), readings) << "the entries were read again for a settings file";

    auto fresh = [] {
        return desktop::entryForProgram(ProgramFacts{std::nullopt, "freshw", "FreshW", std::nullopt, {}});
    };
    GioTestDesktop::write(f.bareData / "applications" / "org.example.Fresh.desktop",
                          "[Desktop Entry]\nType=Application\nName=Fresh\nExec=true\nStartupWMClass=FreshW\n");
    ASSERT_TRUE(dispatchUntil([&] { return desktop::catalog() != first; })) << "the folder's first entry is a change";
    ASSERT_TRUE(fresh());
    EXPECT_EQ(fresh()->facts.name, "Fresh");
    g_signal_handler_disconnect(monitor, handler);
    g_object_unref(monitor);
}

} // namespace
} // namespace qb
