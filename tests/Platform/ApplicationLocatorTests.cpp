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

} // namespace
} // namespace qb
