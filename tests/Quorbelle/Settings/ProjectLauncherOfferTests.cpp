// "Add Running App" offers what the desktop's own launcher offers.
#include "Platform/Sim/SimApplicationLocator.h"
#include "Quorbelle/Settings/ProjectDetail.h"
#include "Support/AppModelFixture.h"

#include <gtest/gtest.h>

namespace qb {
namespace {

class ProjectLauncherOfferTests : public test::DesktopModelFixture {
protected:
    ProjectLauncherOfferTests() { startModel(); }
    std::vector<std::string> offered() {
        Project p = Project::make(*uuids, "P", {});
        model->projects().upsert(p);
        ProjectDetail editor(*model->projects().project(p.id), *model, [](bool) {});
        std::vector<std::string> names;
        for (const auto& app : editor.runningApps()) names.push_back(ProjectDetail::entryTitle(app));
        return names;
    }
};

TEST_F(ProjectLauncherOfferTests, ARunningHelperTheLauncherLeavesOutIsNotOffered) {
    EXPECT_EQ(offered(), (std::vector<std::string>{"Finder", "Mail", "Notes", "Safari", "Terminal"}));
    desktop->applications->hideFromLauncher("com.apple.mail");
    EXPECT_EQ(offered(), (std::vector<std::string>{"Finder", "Notes", "Safari", "Terminal"}));
    EXPECT_TRUE(desktop->applications->isInstalled("com.apple.mail")) << "still installed";
}

} // namespace
} // namespace qb
