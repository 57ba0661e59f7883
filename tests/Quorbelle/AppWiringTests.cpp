#include "Quorbelle/UI/QuorbelleApp.h"
#include "Support/QtApp.h"
#include "Support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace qb {
namespace {

// Every service the model reaches for is there: a missing one only shows when the first
// action needs it (the time in a restore's status line, say), as a crash.
TEST(AppWiringTests, TheStartCommandsWiringFillsEveryService) {
    test::ensureQtApp();
    auto data = std::filesystem::temp_directory_path() / ("quorbelle-wiring-" + std::to_string(::getpid()));
    ScopedEnv env("XDG_DATA_HOME", data.string());
    auto wired = makeAppEnvironment({});
    const AppServices& s = wired.services;
    EXPECT_FALSE(wired.startError);
    EXPECT_TRUE(s.runLoop && s.fileSystem && s.uuids && s.text && s.displays && s.workspace && s.accessibility &&
                s.accessibilityObservers && s.windowServer && s.defaults && s.hotKeys && s.keyboardLayout &&
                s.menuTracking && s.opener && s.pasteboard && s.alerts && s.uiPreferences && s.applications &&
                    s.inputEvents && s.panels && s.pointer);
    EXPECT_FALSE(s.bundlePath.empty());
    std::filesystem::remove_all(data);
}

} // namespace
} // namespace qb
