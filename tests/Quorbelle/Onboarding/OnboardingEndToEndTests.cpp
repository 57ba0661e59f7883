// The onboarding through the program's own wiring, on the simulated desktop started
// without access and the virtual clock: the permission window, the simulated system's
// switch, and the use-case set-up applied from its window.
#include "Platform/Qt/QtAppWindows.h"
#include "Platform/Sim/SimRunLoop.h"
#include "Quorbelle/AppModel.h"
#include "Quorbelle/UI/AppDelegate.h"
#include "Quorbelle/UI/Onboarding/PermissionWidget.h"
#include "Quorbelle/UI/Onboarding/UseCaseWidget.h"
#include "Quorbelle/UI/QuorbelleApp.h"
#include "Quorbelle/UI/SimulatedDesktop.h"
#include "Support/QtApp.h"
#include "Support/ScopedEnv.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace qb {
namespace {

class OnboardingEndToEnd : public ::testing::Test {
protected:
    OnboardingEndToEnd() { test::ensureQtApp(); }
    ~OnboardingEndToEnd() override { std::filesystem::remove_all(data); }

    // The program as the start command wires it, with the given start options.
    void launch(const std::vector<std::string>& arguments) {
        delegate.reset();
        env = makeAppEnvironment(arguments, loop);
        delegate = std::make_unique<AppDelegate>(env.services);
        delegate->applicationDidFinishLaunching();
    }
    AppModel& model() { return *delegate->model(); }
    QWidget* windowOf(const std::shared_ptr<AppWindow>& window) {
        auto qt = std::dynamic_pointer_cast<QtAppWindow>(window);
        return qt ? qt->widget() : nullptr;
    }

    std::filesystem::path data = std::filesystem::temp_directory_path() / ("quorbelle-onboarding-" + std::to_string(::getpid()));
    ScopedEnv dataHome{"XDG_DATA_HOME", data.string()};
    std::shared_ptr<SimRunLoop> loop = std::make_shared<SimRunLoop>();
    AppEnvironment env;
    std::unique_ptr<AppDelegate> delegate;
};

TEST_F(OnboardingEndToEnd, GrantingAccessLeadsFromThePermissionWindowToTheSetUpAndItsStarterProjects) {
    launch({"--access=missing"});
    ASSERT_FALSE(model().isTrusted);
    QWidget* permission = windowOf(model().onboarding().window());
    ASSERT_NE(permission, nullptr);
    EXPECT_TRUE(permission->isVisible());
    auto* content = permission->findChild<PermissionWidget*>();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->statusLabel()->text(), QStringLiteral("Waiting for access…"));

    // "Open Accessibility Settings" reaches the simulated system, not this machine.
    content->button()->click();
    EXPECT_EQ(env.desktop->systemSettings->opened(),
              std::vector<std::string>{"x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility"});

    // The user switches the program on at 0.5 s; the poll at 1 s sees it.
    loop->advance(0.5);
    env.desktop->systemSettings->setAccessAllowed(true);
    loop->advance(0.5);
    ASSERT_TRUE(model().isTrusted);
    EXPECT_EQ(content->statusLabel()->text(), QStringLiteral("Access granted"));
    EXPECT_EQ(content->button()->text(), QStringLiteral("Done"));
    loop->advance(1.1);
    EXPECT_TRUE(permission->isVisible());
    loop->advance(0.2);  // 1.2 s after the poll
    EXPECT_FALSE(permission->isVisible());
    EXPECT_FALSE(model().useCaseSetup().window());
    loop->advance(0.3);  // 1.5 s after the poll
    QWidget* setUp = windowOf(model().useCaseSetup().window());
    ASSERT_NE(setUp, nullptr);
    EXPECT_TRUE(setUp->isVisible());
    auto* useCases = setUp->findChild<UseCaseWidget*>();
    ASSERT_NE(useCases, nullptr);
    EXPECT_EQ(useCases->dismissButton()->text(), QStringLiteral("Skip"));

    useCases->tile(UseCase::design)->click();
    useCases->tile(UseCase::coding)->click();
    useCases->continueButton()->click();
    ASSERT_EQ(useCases->shownStep(), 2);
    useCases->applyButton()->click();

    EXPECT_EQ(model().lastResult.get(), "Set up for Design, Coding · 2 starter projects");
    std::vector<std::string> made;
    for (const auto& project : model().projects().projects()) {
        std::string line = project.name + ":";
        for (const auto& item : project.items) line += " " + item.appName;
        made.push_back(line);
    }
    EXPECT_EQ(made, (std::vector<std::string>{"Design (starter): Safari Finder", "Coding (starter): Terminal Safari"}));
    // Both displays were given their grids and shown them.
    for (const auto& display : model().displays.get()) {
        auto panel = model().overlay().panel(display.monitorID);
        ASSERT_TRUE(panel);
        EXPECT_TRUE(panel->isVisible());
    }
    EXPECT_FALSE(setUp->isVisible());

    // After a restart the set-up does not open by itself.
    launch({});
    ASSERT_TRUE(model().isTrusted);
    loop->advance(3);
    EXPECT_FALSE(model().useCaseSetup().window());
    EXPECT_EQ(model().projects().projects().size(), 2u);
}

TEST_F(OnboardingEndToEnd, TheAddAgainStartShowsTheAddAgainWording) {
    launch({"--access=stale"});
    EXPECT_FALSE(model().isTrusted);
    EXPECT_TRUE(model().needsReAdd);
    QWidget* permission = windowOf(model().onboarding().window());
    ASSERT_NE(permission, nullptr);
    std::vector<QString> texts;
    for (auto* l : permission->findChildren<QLabel*>()) texts.push_back(l->text());
    EXPECT_NE(std::find(texts.begin(), texts.end(), QStringLiteral("Quorbelle needs to be added again")), texts.end());
    // Switching the program off and on again in the list mends it.
    env.desktop->systemSettings->setAccessAllowed(false);
    env.desktop->systemSettings->setAccessAllowed(true);
    loop->advance(1);
    EXPECT_TRUE(model().isTrusted);
    EXPECT_FALSE(model().needsReAdd);
}

} // namespace
} // namespace qb
