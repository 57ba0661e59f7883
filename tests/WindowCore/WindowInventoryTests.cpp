#include "WindowCore/WindowInventory.h"

#include "Support/SimWindowDesktop.h"

#include <gtest/gtest.h>

#include <thread>

using namespace qb;

namespace {

class WindowInventoryTest : public ::testing::Test {
protected:
    test::SimWindowDesktop desk;

    std::vector<WindowDescriptor> descriptors() {
        std::vector<WindowDescriptor> out;
        for (const LiveWindow& w : WindowInventory::windows(desk.ax, WindowInventory::regularApps(*desk.workspace)))
            out.push_back(w.descriptor);
        return out;
    }
    std::vector<std::string> titles() {
        std::vector<std::string> out;
        for (const WindowDescriptor& d : descriptors()) out.push_back(d.title);
        return out;
    }
};

TEST_F(WindowInventoryTest, RegularAppsLeaveOutAccessoryTerminatedAndThisProgram) {
    int self = desk.workspace->currentProcessIdentifier();
    desk.addApp(10, "com.example.editor", "Editor");
    desk.addApp(11, "com.example.menuextra", "Extra", ActivationPolicy::accessory);
    desk.addApp(12, "com.example.daemon", std::nullopt, ActivationPolicy::prohibited);
    desk.addApp(self, "com.ternwick.quorbelle", "Quorbelle");
    desk.addApp(4711, std::nullopt, std::nullopt);
    desk.addApp(13, "com.example.gone", "Gone");
    desk.workspace->terminate(13);

    auto apps = WindowInventory::regularApps(*desk.workspace);
    EXPECT_EQ(apps, (std::vector<WindowInventory::AppEntry>{{10, "com.example.editor", "Editor"},
                                                            {4711, "pid.4711", ""}}));
}

// A workspace whose list still holds an application that has just quit.
class ListedWorkspace : public Workspace {
public:
    std::vector<RunningApplication> apps;
    std::vector<RunningApplication> runningApplications() override { return apps; }
    std::optional<RunningApplication> frontmostApplication() override { return std::nullopt; }
    std::optional<RunningApplication> application(int) override { return std::nullopt; }
    int currentProcessIdentifier() override { return 1; }
    bool activate(int) override { return false; }
    bool isCurrentApplicationActive() override { return false; }
    SubscriptionToken observe(WorkspaceEvent, std::function<void()>) override { return nullptr; }
    SubscriptionToken observeDidLaunchApplication(std::function<void(const RunningApplication&)>) override {
        return nullptr;
    }
    SubscriptionToken observeDidActivateApplication(std::function<void(const RunningApplication&)>) override {
        return nullptr;
    }
    // Nothing is installed.
    std::optional<std::filesystem::path> applicationLocation(const std::string&) override { return std::nullopt; }
    void openApplication(const std::filesystem::path&, const OpenConfiguration&, OpenCompletion done) override {
        done(std::nullopt);
    }
    void openFile(const std::filesystem::path&, const std::filesystem::path&, const OpenConfiguration&,
                  OpenCompletion done) override {
        done(std::nullopt);
    }
    void openAddress(const std::string&, const std::filesystem::path&, const OpenConfiguration&,
                     OpenCompletion done) override {
        done(std::nullopt);
    }
};

TEST(WindowInventoryAppsTest, ApplicationMarkedTerminatedIsLeftOut) {
    ListedWorkspace workspace;
    RunningApplication quitting;
    quitting.pid = 14;
    quitting.bundleIdentifier = "com.example.quitting";
    quitting.isTerminated = true;
    RunningApplication live;
    live.pid = 15;
    live.bundleIdentifier = "com.example.live";
    live.localizedName = "Live";
    workspace.apps = {quitting, live};
    EXPECT_EQ(WindowInventory::regularApps(workspace),
              (std::vector<WindowInventory::AppEntry>{{15, "com.example.live", "Live"}}));
}

TEST_F(WindowInventoryTest, ListsStandardWindowsWithTheirFacts) {
    desk.addApp(10, "com.example.editor", "Editor");
    SimWindow plain;
    plain.title = "Draft";
    plain.frame = {10, 30, 800, 600};
    plain.windowNumber = 301;
    SimWindow untitled;
    untitled.frame = {20, 40, 400, 300};
    untitled.windowNumber = 0;  // the window server number cannot be had
    SimWindow mini;
    mini.title = "Old";
    mini.frame = {5, 900, 640, 480};
    mini.minimized = true;
    mini.windowNumber = 303;
    SimWindow full;
    full.title = "Big";
    full.frame = {0, 0, 1512, 982};
    full.fullScreen = true;
    full.windowNumber = 304;
    desk.ax->addWindow(10, plain);
    desk.ax->addWindow(10, untitled);
    desk.ax->addWindow(10, mini);
    desk.ax->addWindow(10, full);

    auto live = WindowInventory::windows(desk.ax, WindowInventory::regularApps(*desk.workspace));
    ASSERT_EQ(live.size(), 4u);
    EXPECT_EQ(live[0].descriptor,
              (WindowDescriptor{"com.example.editor", "Editor", "Draft", 301u, {10, 30, 800, 600}, false, false}));
    EXPECT_EQ(live[1].descriptor,
              (WindowDescriptor{"com.example.editor", "Editor", "", std::nullopt, {20, 40, 400, 300}, false, false}));
    EXPECT_EQ(live[2].descriptor,
              (WindowDescriptor{"com.example.editor", "Editor", "Old", 303u, {5, 900, 640, 480}, true, false}));
    EXPECT_EQ(live[3].descriptor,
              (WindowDescriptor{"com.example.editor", "Editor", "Big", 304u, {0, 0, 1512, 982}, false, true}));
    // The live handle moves the very window it describes.
    EXPECT_EQ(live[0].window->pid(), 10);
    EXPECT_TRUE(live[0].window->setPosition({50, 60}));
    EXPECT_EQ(desk.ax->frame(1).origin, (Point{50, 60}));
}

TEST_F(WindowInventoryTest, LeavesOutDialogsMissingSubrolesAndUnreadableFrames) {
    desk.addApp(10, "com.example.editor", "Editor");
    auto add = [&](std::string title, std::optional<std::string> subrole) {
        SimWindow w;
        w.title = title;
        w.subrole = subrole;
        return desk.ax->addWindow(10, w);
    };
    add("doc", std::string(ax::kStandardWindow));
    add("dialog", std::string(ax::kDialog));
    add("sheet", std::string("AXSheet"));
    add("no subrole", std::nullopt);
    SimWindowID noSize = add("no size", std::string(ax::kStandardWindow));
    SimWindowID noPosition = add("no position", std::string(ax::kStandardWindow));
    SimWindowID noTitle = add("title fails", std::string(ax::kStandardWindow));
    desk.ax->failAttribute(10, noSize, ax::kSize, AXError::cannotComplete);
    desk.ax->failAttribute(10, noPosition, ax::kPosition, AXError::noValue);
    desk.ax->failAttribute(10, noTitle, ax::kTitle, AXError::cannotComplete);
    EXPECT_EQ(titles(), (std::vector<std::string>{"doc", ""}));
}

TEST_F(WindowInventoryTest, AppsInGivenOrderWindowsInTheirApplicationsOrder) {
    desk.addApp(20, "com.example.b", "B");
    desk.addApp(10, "com.example.a", "A");
    desk.addApp(30, "com.example.menu", "Menu", ActivationPolicy::accessory);
    desk.addWindow(10, {0, 0, 100, 100}, "a1");
    desk.addWindow(20, {0, 0, 100, 100}, "b1");
    desk.addWindow(10, {0, 0, 100, 100}, "a2");
    desk.addWindow(30, {0, 0, 100, 100}, "menu window");
    EXPECT_EQ(titles(), (std::vector<std::string>{"b1", "a1", "a2"}));
}

// A title is kept short and as text a store file can hold: long ones are cut after the last
// whole character within the limit, and bytes that are no UTF-8 become U+FFFD.
TEST_F(WindowInventoryTest, TitlesAreKeptShortAndValid) {
    const std::string euro = "\xe2\x82\xac";  // three bytes
    const std::string replacement = "\xef\xbf\xbd";
    struct Case {
        std::string title, kept;
    };
    const Case cases[] = {
        {"", ""},
        {"Notes — “Plan”", "Notes — “Plan”"},
        {std::string(256, 'a'), std::string(256, 'a')},
        {std::string(5000, 'a'), std::string(256, 'a')},
        // A character that would cross the limit is left out whole.
        {std::string(254, 'a') + euro + "tail", std::string(254, 'a')},
        {std::string(253, 'a') + euro + "tail", std::string(253, 'a') + euro},
        {"cut \xe2\x82", "cut " + replacement + replacement},
        {"stray \xff byte \xc0\xaf", "stray " + replacement + " byte " + replacement + replacement},
    };
    for (const auto& c : cases) EXPECT_EQ(WindowInventory::keptTitle(c.title), c.kept) << c.title.substr(0, 40);

    desk.addApp(10, "com.example.browser", "Browser");
    desk.addWindow(10, Rect(0, 0, 800, 600), std::string(3000, 'x') + "\xff");
    EXPECT_EQ(titles(), std::vector<std::string>{std::string(256, 'x')});
}

TEST_F(WindowInventoryTest, UnresponsiveApplicationContributesNothingWithinItsTimeOut) {
    desk.addApp(10, "com.example.hung", "Hung");
    desk.addApp(20, "com.example.fine", "Fine");
    desk.addWindow(10, {0, 0, 100, 100}, "hung");
    desk.addWindow(20, {0, 0, 100, 100}, "fine");
    desk.ax->setResponseDelay(10, SimAccessibility::kNeverAnswers);
    double t0 = desk.loop->monotonic();
    EXPECT_EQ(titles(), (std::vector<std::string>{"fine"}));
    EXPECT_DOUBLE_EQ(desk.loop->monotonic() - t0, 0.3);
}

TEST_F(WindowInventoryTest, ApplicationWhoseWindowListFailsContributesNothing) {
    desk.addApp(10, "com.example.a", "A");
    desk.addWindow(10, {0, 0, 100, 100}, "a1");
    desk.ax->failAttribute(10, std::nullopt, ax::kWindows, AXError::cannotComplete);
    EXPECT_TRUE(titles().empty());
}

TEST_F(WindowInventoryTest, RunsOnABackgroundThreadWhileTheMainThreadMovesWindows) {
    for (int pid = 10; pid < 14; ++pid) {
        desk.addApp(pid, "com.example." + std::to_string(pid), "App");
        for (int i = 0; i < 5; ++i) desk.addWindow(pid, {double(i), 0, 100, 100});
    }
    auto apps = WindowInventory::regularApps(*desk.workspace);
    std::vector<LiveWindow> listed;
    std::thread background([&] {
        for (int round = 0; round < 20; ++round) listed = WindowInventory::windows(desk.ax, apps);
    });
    for (int round = 0; round < 200; ++round)
        desk.ax->setAttributeValue(desk.ax->windowElement(1 + round % 20), ax::kPosition, Point{double(round), 1});
    background.join();
    EXPECT_EQ(listed.size(), 20u);
}

TEST_F(WindowInventoryTest, OnScreenOrderKeepsNormalLayerNumberedWindowsFrontToBack) {
    desk.addApp(10, "com.example.a", "A");
    SimWindow back;
    back.windowNumber = 101;
    SimWindow front;
    front.windowNumber = 102;
    SimWindow panel;
    panel.windowNumber = 103;
    panel.layer = 3;  // a floating panel
    SimWindow mini;
    mini.windowNumber = 104;
    mini.minimized = true;
    desk.ax->addWindow(10, back);
    desk.ax->addWindow(10, front);
    desk.ax->addWindow(10, panel);
    desk.ax->addWindow(10, mini);
    SimWindow own;  // this program's own windows are in the list too
    own.windowNumber = 105;
    SimWindowID ownID = desk.ax->addWindow(desk.workspace->currentProcessIdentifier(), own);
    desk.ax->bringToFront(1);
    desk.ax->bringToFront(ownID);
    desk.server->addForeignEntry({24, 900}, true);           // the menu bar
    desk.server->addForeignEntry({0, std::nullopt}, true);   // no number
    desk.server->addForeignEntry({std::nullopt, 901}, false);  // no layer
    desk.server->addForeignEntry({20, 902}, false);          // the Dock
    EXPECT_EQ(WindowInventory::onScreenOrder(*desk.server), (std::vector<uint32_t>{105, 101, 102}));
}

TEST_F(WindowInventoryTest, NoWindowListGivesAnEmptyOrder) {
    desk.addApp(10, "com.example.a", "A");
    desk.addWindow(10, {0, 0, 100, 100});
    desk.server->setUnavailable(true);
    EXPECT_TRUE(WindowInventory::onScreenOrder(*desk.server).empty());
}

} // namespace
