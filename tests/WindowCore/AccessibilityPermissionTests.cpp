#include "WindowCore/AccessibilityPermission.h"

#include "Support/LogCapture.h"
#include "Support/SimWindowDesktop.h"

#include <gtest/gtest.h>

using namespace qb;

namespace {

class AccessibilityPermissionTest : public ::testing::Test {
protected:
    test::SimWindowDesktop desk;
    test::LogCapture logs;

    void runFinder() { desk.addApp(88, "com.apple.finder", "Finder"); }
    bool probe() { return AccessibilityPermission::probe(*desk.ax, *desk.workspace); }
};

TEST_F(AccessibilityPermissionTest, UntrustedProbeAsksNobodyAndLogsNothing) {
    runFinder();
    desk.ax->setTrusted(false);
    EXPECT_FALSE(AccessibilityPermission::isTrusted(*desk.ax));
    EXPECT_FALSE(probe());
    EXPECT_TRUE(desk.ax->calls().empty());
    EXPECT_TRUE(logs.texts().empty());
}

TEST_F(AccessibilityPermissionTest, TrustedWithFinderAnsweringLogsSuccess) {
    runFinder();
    EXPECT_TRUE(probe());
    EXPECT_EQ(logs.infos(), (std::vector<std::string>{"permission probe (Finder role) → AXError 0"}));
    auto calls = desk.ax->calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].text(), "timeout 1.0 pid 88 → 0");
    EXPECT_EQ(calls[1].text(), "copy AXRole pid 88 → 0");
}

TEST_F(AccessibilityPermissionTest, StaleGrantFailsTheProbeWhileTrustStays) {
    // Trusted in the system's list, but the grant no longer works: remove and add again.
    runFinder();
    desk.ax->setStaleGrant(true);
    EXPECT_TRUE(AccessibilityPermission::isTrusted(*desk.ax));
    EXPECT_FALSE(probe());
    EXPECT_EQ(logs.infos(), (std::vector<std::string>{"permission probe (Finder role) → AXError -25211"}));
}

TEST_F(AccessibilityPermissionTest, FinderNotAnsweringFailsAfterOneSecond) {
    runFinder();
    desk.ax->setResponseDelay(88, SimAccessibility::kNeverAnswers);
    double t0 = desk.loop->monotonic();
    EXPECT_FALSE(probe());
    EXPECT_DOUBLE_EQ(desk.loop->monotonic() - t0, 1.0);
    EXPECT_EQ(logs.infos(), (std::vector<std::string>{"permission probe (Finder role) → AXError -25204"}));
}

TEST_F(AccessibilityPermissionTest, FinderNotRunningCountsAsWorkingWithoutALogLine) {
    desk.addApp(42, "com.example.editor", "Editor");
    EXPECT_TRUE(probe());
    EXPECT_TRUE(logs.texts().empty());
    EXPECT_TRUE(desk.ax->calls().empty());
}

TEST_F(AccessibilityPermissionTest, PromptAnswersCurrentTrustAtOnce) {
    desk.ax->setTrusted(false);
    EXPECT_FALSE(AccessibilityPermission::prompt(*desk.ax));
    desk.ax->setTrusted(true);
    EXPECT_TRUE(AccessibilityPermission::prompt(*desk.ax));
    EXPECT_EQ(desk.ax->promptCount(), 2);
}

TEST_F(AccessibilityPermissionTest, SettingsURLIsTheAccessibilityPage) {
    EXPECT_EQ(AccessibilityPermission::settingsURL(),
              "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility");
    EXPECT_EQ(&AccessibilityPermission::settingsURL(), &AccessibilityPermission::settingsURL());
}

} // namespace
