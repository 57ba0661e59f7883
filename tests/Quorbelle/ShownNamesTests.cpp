// Names from the settings files and from other programs, shown by the program as it is put
// together: a right-to-left override stays inside its name, control characters never show
// or break a line, and a log entry stays one line.
#include "Platform/Linux/LinuxLogSink.h"
#include "Platform/Sim/SimDesktopPreset.h"
#include "Quorbelle/Editor/GridEditorWindow.h"
#include "Quorbelle/Feedback/Toasts.h"
#include "Quorbelle/Menus/MenuModel.h"
#include "Quorbelle/Settings/ProjectsPane.h"
#include "Support/AppModelFixture.h"
#include "WindowCore/Logger.h"
#include "WindowCore/MonitorRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace qb {
namespace {

const std::string RLO = "\xe2\x80\xae";  // right-to-left override
const std::string FSI = "\xe2\x81\xa8";  // first strong isolate
const std::string PDI = "\xe2\x81\xa9";  // pop directional isolate

class ShownNamesTests : public test::DesktopModelFixture {
protected:
    const Display& laptop() { return model->displays->at(0); }
    Project projectWithAMissingApp(const std::string& name, const std::string& appName) {
        return Project::make(*uuids, name,
                             {ProjectItem::make(*uuids, ProjectItem::Kind::app, "com.example.gone", appName, std::nullopt,
                                                std::nullopt, std::nullopt, std::nullopt, model->defaultPlacement(0))});
    }
};

TEST_F(ShownNamesTests, AProjectNameKeepsItsToastInOrderAndOnOneLine) {
    startModel();
    recordResults();
    model->projectRunner().run(projectWithAMissingApp("Mon" + RLO + "ey\x1b[2J\n", "Gone" + RLO));
    loop->advance(1);
    const std::string project = FSI + "Mon" + RLO + "ey[2J " + PDI;
    EXPECT_EQ(results, (std::vector<std::optional<std::string>>{
                           "Opening " + project + ": 1 of 1",
                           "Opened " + project + " · 0 placed · couldn’t open " + FSI + "Gone" + RLO + PDI}));
    loop->runPending();
    EXPECT_EQ(model->toasts().state().text(), results.back());

    // Whatever a result text holds, the toast shows one line without control characters.
    model->lastResult = std::string("Saved\nlayout\x07");
    loop->runPending();
    EXPECT_EQ(model->toasts().state().text(), "Saved layout");
}

TEST_F(ShownNamesTests, AMonitorNicknameStaysInsideItsPlaceInTheCombinedNameAndTheEditorsTitle) {
    startModel();
    const std::string nickname = "Desk" + RLO + "top";
    model->watcher().registry().setNickname(nickname, laptop().monitorID);
    const std::string laptopName = FSI + nickname + PDI;

    // The set-up prompt for the two monitors, after the external one comes back.
    const std::string both = MonitorConfiguration(model->displays.get()).key();
    model->setups().update(both, [](SetupProfile& p) { p.policy = ConnectPolicy::ask; });
    loop->advance(16);
    ASSERT_TRUE(desktop->plugs->unplug(SimDesktopPreset::kExternalID));
    loop->advance(10);
    ASSERT_TRUE(desktop->plugs->replug(SimDesktopPreset::kExternalID));
    loop->advance(0.8);
    EXPECT_EQ(model->setupsController().prompt().title.get(),
              FSI + laptopName + " + Studio 27" + PDI + " connected");

    model->gridEditor().show(laptop());
    auto* window = dynamic_cast<SimAppWindow*>(model->gridEditor().window());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->spec.title, std::string(GridEditorWindow::kTitlePrefix) + laptopName);
}

TEST_F(ShownNamesTests, ANameShownOnItsOwnLosesItsControlCharactersInListsAndMenus) {
    startModel();
    model->projects().upsert(Project::make(*uuids, "Two\nLines\x1b[1m", {}));
    ProjectsPane pane(*model);
    ASSERT_EQ(pane.rows().size(), 1u);
    EXPECT_EQ(pane.rows()[0].name, "Two Lines[1m");
    EXPECT_EQ(MenuItem::button("Tab\there\x7f", [] {}).title, "Tab here");
}

TEST_F(ShownNamesTests, ALogEntryWithANameStaysOneLineWithoutTerminalControls) {
    startModel();
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    auto previous = log::sink();
    log::setSink(std::make_shared<LinuxLogSink>(LogLevel::info, out));
    model->projectRunner().run(projectWithAMissingApp("Two\nerror forged: \x1b[31mred", "X"));
    loop->advance(1);
    log::setSink(previous);

    std::rewind(out);
    std::string written;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, out)) > 0;) written.append(buffer, n);
    std::fclose(out);
    EXPECT_EQ(written.find('\x1b'), std::string::npos);
    std::vector<std::string> entries;
    for (size_t at = 0, end; (end = written.find('\n', at)) != std::string::npos; at = end + 1)
        entries.push_back(written.substr(at, end - at));
    ASSERT_FALSE(entries.empty());
    for (const auto& entry : entries) EXPECT_EQ(entry.rfind("info com.ternwick.quorbelle/ax: ", 0), 0u) << entry;
    EXPECT_NE(std::find(entries.begin(), entries.end(),
                        "info com.ternwick.quorbelle/ax: project: opening Two\\nerror forged: \\x1B[31mred (1 items)"),
              entries.end());
}

} // namespace
} // namespace qb
