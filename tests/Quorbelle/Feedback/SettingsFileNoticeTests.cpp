// Settings files the program could not use are told to the user once, after start, in one
// toast; the folder is cleared of what interrupted saves left before any store reads.
#include "Quorbelle/Feedback/SettingsFileNotice.h"
#include "Quorbelle/Feedback/Toasts.h"
#include "Quorbelle/Menus/MenuContent.h"
#include "Support/AppModelFixture.h"
#include "Support/Grids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <unistd.h>

namespace fs = std::filesystem;

namespace qb {
namespace {

using Note = FileSystem::FileNote;
constexpr auto kAside = Note::Kind::setAside;
constexpr auto kUnreadable = Note::Kind::unreadable;

TEST(SettingsFileNotice, NamesEveryFileOnceInOneLine) {
    struct Case {
        std::vector<Note> notes;
        std::optional<std::string> text;
    };
    const Case cases[] = {
        {{}, std::nullopt},
        {{{kAside, "grids.json"}}, "grids.json was damaged · kept as grids.json.corrupt"},
        // A folder of the user's held the usual name.
        {{{kAside, "grids.json", "grids.json.corrupt-2"}}, "grids.json was damaged · kept as grids.json.corrupt-2"},
        {{{kAside, "grids.json"}, {kAside, "projects.json"}},
         "grids.json and projects.json were damaged · kept as .corrupt copies"},
        {{{kAside, "defaults.json"}, {kAside, "grids.json"}, {kAside, "grids.json"}, {kAside, "shortcuts.json"}},
         "defaults.json, grids.json and shortcuts.json were damaged · kept as .corrupt copies"},
        {{{kUnreadable, "rules.json"}}, "rules.json couldn’t be read · changes to it are not saved"},
        {{{kUnreadable, "rules.json"}, {kAside, "grids.json"}, {kUnreadable, "sizes.json"}},
         "grids.json was damaged · kept as grids.json.corrupt · rules.json and sizes.json couldn’t be read · "
         "changes to them are not saved"},
    };
    for (const auto& c : cases) EXPECT_EQ(settingsFileNotice(c.notes), c.text);
}

class SettingsFileStartTests : public test::DesktopModelFixture {};

TEST_F(SettingsFileStartTests, DamagedAndUnreadableFilesAreToldOnceAfterStart) {
    const fs::path folder = fs->settingsFolder();
    fs->put(folder / "grids.json", "{\"assignments\": ");
    fs->put(folder / "projects.json", "[{]");
    fs->put(folder / "rules.json", "[]");
    fs->failRead(folder / "rules.json");
    startModel();
    const auto& toast = model->toasts().state();
    EXPECT_EQ(toast.text(), "grids.json and projects.json were damaged · kept as .corrupt copies · rules.json "
                            "couldn’t be read · changes to it are not saved");
    EXPECT_EQ(toast.symbol(), "exclamationmark.circle");
    ASSERT_TRUE(model->toasts().panel());
    EXPECT_TRUE(model->toasts().panel()->isVisible());
    EXPECT_EQ(fs->contents(folder / "grids.json.corrupt"), "{\"assignments\": ");
    EXPECT_EQ(fs->contents(folder / "projects.json.corrupt"), "[{]");

    // A change of a rule leaves the unreadable file as it was.
    model->rules().remove(*UUID::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5F"));
    EXPECT_EQ(fs->contents(folder / "rules.json"), "[]");
    EXPECT_EQ(fs->writeCount(folder / "rules.json"), 0u);

    // The next start tells only what is still wrong: the damaged files are out of the way,
    // the unreadable one is still there.
    loop->advance(5);
    // The copy before quits first; the system takes back its keys.
    model->hotkeys().unregisterAll();
    model.reset();
    auto again = makeModel();
    again->start();
    loop->runPending();
    EXPECT_EQ(again->toasts().state().text(), "rules.json couldn’t be read · changes to it are not saved");
}

// A file left alone at start is logged as well as told, though its store is never saved in
// the run (nothing else would say it then).
TEST_F(SettingsFileStartTests, AFileLeftAloneAtStartIsLoggedThoughItsStoreIsNeverSaved) {
    const fs::path folder = fs->settingsFolder();
    fs->put(folder / "shapes.json", "{}");
    fs->failRead(folder / "shapes.json");
    auto started = makeModel();
    started->start();
    loop->runPending();
    loop->advance(60);
    EXPECT_EQ(started->toasts().state().text(), "shapes.json couldn’t be read · changes to it are not saved");
    EXPECT_EQ(fs->writeCount(folder / "shapes.json"), 0u);
    EXPECT_EQ(logs.errors(), std::vector<std::string>{"Could not read shapes.json: The file “shapes.json” couldn’t "
                                                      "be opened because you don’t have permission to view it; "
                                                      "changes are not saved until it can be read"});
}

// The start's notice stays long enough to read, whole on several lines; a result that
// comes meanwhile waits for it; Diagnostics keeps the notice for the session.
TEST_F(SettingsFileStartTests, TheNoticeStaysWholeUntilReadAndDiagnosticsKeepsIt) {
    const fs::path folder = fs->settingsFolder();
    fs->put(folder / "grids.json", "{\"assignments\": ");
    fs->put(folder / "rules.json", "[]");
    fs->failRead(folder / "rules.json");
    startModel();
    const std::string notice =
        "grids.json was damaged · kept as grids.json.corrupt · rules.json couldn’t be read · changes to it are not saved";
    auto& toasts = model->toasts();
    EXPECT_EQ(toasts.state().text(), notice);
    EXPECT_TRUE(toasts.state().isNotice());
    EXPECT_EQ(toasts.panel()->frame().height(), Toasts::kNoticeHeight);

    loop->advance(2);
    model->lastResult = "Zone 1 → Notes";
    loop->runPending();
    EXPECT_EQ(toasts.state().text(), notice) << "a result does not take the notice's place";
    loop->advance(Toasts::kNoticeLifetime - 2 - 0.01);
    EXPECT_EQ(toasts.state().text(), notice);
    loop->advance(0.02);
    EXPECT_EQ(toasts.state().text(), "Zone 1 → Notes");
    EXPECT_FALSE(toasts.state().isNotice());
    EXPECT_EQ(toasts.panel()->frame().height(), Toasts::kHeight);
    loop->advance(Toasts::kLifetime + 1);
    EXPECT_FALSE(toasts.panel()->isVisible());

    EXPECT_EQ(model->fileNotices.get(), std::vector<std::string>{notice});
    MenuContent content(*model);
    EXPECT_TRUE(findMenuItem(content.diagnosticsMenu(), {notice}));
}

// A save the system refuses (a full disk, a read-only folder) and a settings folder that
// cannot be made are told as notices, once each, not only in the log.
TEST_F(SettingsFileStartTests, RefusedSavesAndAnUnusableFolderAreToldOnce) {
    struct Case {
        bool folder;          // the settings folder cannot be made, else grids.json cannot be written
        std::string starts;   // the notice's own words, before the system's reason
    };
    const fs::path folder = fs->settingsFolder();
    // The folder first: it is made by the first save that may.
    for (const Case& c : {Case{true, "The settings folder " + folder.string() + " can’t be used · settings are not saved · "},
                          Case{false, "grids.json couldn’t be saved · "}}) {
        if (c.folder) fs->failCreateDirectory(folder);
        else fs->failWrite(folder / "grids.json");
        startModel();
        auto save = [&](const std::string& id) {
            GridSpec grid = test::equalGrid(2, 1);
            grid.id = id;
            model->grids().saveCustom(grid);
            loop->runPending();
        };
        save("custom-a");
        ASSERT_EQ(model->fileNotices.get().size(), 1u) << c.starts;
        const std::string told = model->fileNotices.get()[0];
        EXPECT_EQ(told.rfind(c.starts, 0), 0u) << told;
        EXPECT_GT(told.size(), c.starts.size()) << "the system's reason follows";
        EXPECT_EQ(model->toasts().state().text(), told);
        EXPECT_TRUE(model->toasts().state().isNotice());
        // Refused again: not told again.
        save("custom-b");
        EXPECT_EQ(model->fileNotices.get().size(), 1u);
        fs->failCreateDirectory(folder, false);
        fs->failWrite(folder / "grids.json", false);
    }
}

TEST_F(SettingsFileStartTests, AStartWithGoodFilesShowsNoToast) {
    startModel();
    EXPECT_EQ(model->toasts().panel(), nullptr);
}

TEST_F(SettingsFileStartTests, TheModelClearsLeftoversOfInterruptedSavesBeforeReading) {
    const fs::path folder = fs->settingsFolder();
    fs->put(folder / ".rules.json.a1B2c3", "[");
    fs->put(folder / ".notes.txt.a1B2c3", "mine");
    makeModel();
    EXPECT_FALSE(fs::exists(folder / ".rules.json.a1B2c3"));
    EXPECT_EQ(fs->contents(folder / ".notes.txt.a1B2c3"), "mine");
}

// The program's file system passes links through: leftovers beside a linked file's target go
// at start, and a file that may not be replaced is refused before any write, told once.
TEST_F(SettingsFileStartTests, LinkedFilesAreSeenThroughTheProgramsOwnFileSystem) {
    const fs::path folder = fs->settingsFolder();
    const fs::path elsewhere = folder.parent_path() / "elsewhere";
    // Another user's file in a shared folder, reached through a link, with a leftover of an
    // interrupted save beside it.
    fs->put(elsewhere / "rules.json", "[]");
    fs->put(elsewhere / ".rules.json.a1B2c3", "[");
    ASSERT_EQ(::chown((elsewhere / "rules.json").c_str(), ::geteuid() + 1, ::getegid()), 0);
    fs::create_directories(folder);
    fs::create_symlink(elsewhere / "rules.json", folder / "rules.json");
    startModel();
    EXPECT_FALSE(fs::exists(elsewhere / ".rules.json.a1B2c3"));

    for (const char* app : {"com.example.one", "com.example.two"}) {
        AppRule rule;
        rule.id = *UUID::parse(std::string(app) == "com.example.one" ? "E621E1F8-C36C-495A-93FC-0C247A3E6E5F"
                                                                     : "E621E1F8-C36C-495A-93FC-0C247A3E6E60");
        rule.bundleID = app;
        rule.appName = app;
        model->rules().upsert(rule);
        loop->runPending();
    }
    EXPECT_EQ(fs->contents(elsewhere / "rules.json"), "[]");
    const auto notices = model->fileNotices.get();
    EXPECT_EQ(std::count_if(notices.begin(), notices.end(),
                            [](const std::string& n) { return n.rfind("rules.json couldn’t be saved · ", 0) == 0; }),
              1)
        << ::testing::PrintToString(notices);
}

} // namespace
} // namespace qb
