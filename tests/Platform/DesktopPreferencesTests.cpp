// The simulated desktop's alerts and opener, and this machine's motion preference.
#include "Platform/Linux/LinuxUIPreferences.h"
#include "Platform/Sim/SimAlerts.h"
#include "Platform/Sim/SimOpener.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace qb {
namespace {

TEST(SimAlertsTests, ScriptedAnswersComeInOrderThenTheCancelButton) {
    SimAlerts alerts;
    TextFieldAlert alert;
    alert.buttons = {"Rename", "Cancel"};
    alert.fieldValue = "Desk";
    alerts.script(0, "Left");
    std::vector<AlertAnswer> answers;
    auto keep = [&](AlertAnswer a) { answers.push_back(a); };
    alerts.runTextFieldAlert(alert, keep);
    alerts.runTextFieldAlert(alert, keep);
    EXPECT_EQ(answers, (std::vector<AlertAnswer>{{0, "Left"}, {1, "Desk"}}));
    EXPECT_EQ(alerts.shown.size(), 2u);
    // Held, an answer waits for the test to give it.
    alerts.holdAnswers = true;
    alerts.runTextFieldAlert(alert, keep);
    EXPECT_EQ(answers.size(), 2u);
    alerts.answerHeld();
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers.back(), (AlertAnswer{1, "Desk"}));
}

TEST(SimOpenerTests, RecordsWhatWasOpenedAndRefusesUnknownSchemes) {
    SimOpener opener;
    opener.refusedSchemes.insert("x-apple.systempreferences");
    EXPECT_TRUE(opener.openURL("https://example.com"));
    EXPECT_FALSE(opener.openURL("x-apple.systempreferences:com.apple.preference.security"));
    EXPECT_FALSE(opener.openURL("no scheme"));
    EXPECT_EQ(opener.openedURLs.size(), 3u);
}

TEST(LinuxUIPreferencesTests, TheToolkitsAnimationSettingIsRead) {
    struct Case {
        const char* text;
        std::optional<bool> enabled;
    };
    for (const auto& c : {
             Case{"[Settings]\ngtk-enable-animations=false\n", false},
             Case{"[Settings]\n  gtk-enable-animations = 0 \n", false},
             Case{"[Settings]\ngtk-enable-animations=true\n", true},
             Case{"[Settings]\ngtk-theme-name=Adwaita\n", std::nullopt},
             Case{"[Other]\ngtk-enable-animations=false\n", std::nullopt},
             Case{"# gtk-enable-animations=false\n[Settings]\n", std::nullopt},
             Case{"[Settings]\ngtk-enable-animations=false\ngtk-enable-animations=true\n", true},
         }) {
        EXPECT_EQ(LinuxUIPreferences::animationsEnabled(c.text), c.enabled) << c.text;
    }
}

TEST(LinuxUIPreferencesTests, AnimationsOffInTheLastFileThatSetsThemMeansReduceMotion) {
    auto dir = std::filesystem::temp_directory_path() / ("qb-uiprefs-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto write = [&](const char* name, const char* text) {
        std::ofstream(dir / name) << text;
        return dir / name;
    };
    auto off = write("off.ini", "[Settings]\ngtk-enable-animations=false\n");
    auto on = write("on.ini", "[Settings]\ngtk-enable-animations=true\n");
    auto silent = write("silent.ini", "[Settings]\ngtk-theme-name=Adwaita\n");
    EXPECT_TRUE(LinuxUIPreferences({off}).reduceMotion());
    EXPECT_TRUE(LinuxUIPreferences({on, off, silent}).reduceMotion());
    EXPECT_FALSE(LinuxUIPreferences({off, on}).reduceMotion());
    EXPECT_FALSE(LinuxUIPreferences({dir / "missing.ini", silent}).reduceMotion());
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace qb
