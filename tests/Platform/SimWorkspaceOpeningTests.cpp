#include "Platform/Sim/SimWorkspace.h"
#include "Support/SimWindowDesktop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qb {
namespace {

class SimWorkspaceOpening : public ::testing::Test {
protected:
    SimWorkspaceOpening() {
        desk.workspace->connectDesktop(desk.loop, desk.ax);
        editor.bundleID = "com.example.editor";
        editor.name = "Editor";
        editor.location = "/Applications/Editor.app";
        editor.windowAfterPolls = 2;
        browser.bundleID = "com.example.browser";
        browser.name = "Browser";
        browser.location = "/Applications/Browser.app";
        browser.opensTabs = true;
        desk.workspace->install(editor);
        desk.workspace->install(browser);
    }

    // One look at the application's window list, as the window inventory takes it: titles.
    std::vector<std::string> listing(int pid) {
        auto r = desk.ax->copyAttributeValue(desk.ax->applicationElement(pid), ax::kWindows);
        std::vector<std::string> titles;
        if (r.error != AXError::success) return titles;
        for (const auto& w : std::get<std::vector<AXElement>>(*r.value)) {
            auto t = desk.ax->copyAttributeValue(w, ax::kTitle);
            titles.push_back(t.value ? std::get<std::string>(*t.value) : "");
        }
        return titles;
    }

    struct Done {
        int calls = 0;
        std::optional<RunningApplication> app;
        bool onMainThread = true;
    };
    OpenCompletion record(Done& done) {
        return [&done, loop = desk.loop](std::optional<RunningApplication> app) {
            ++done.calls;
            done.app = std::move(app);
            done.onMainThread = loop->isMainThread();
        };
    }
    std::optional<SimWindowID> windowTitled(int pid, const std::string& title) {
        for (const auto& w : desk.ax->listWindows())
            if (w.pid == pid && w.window.title == title) return w.id;
        return std::nullopt;
    }

    test::SimWindowDesktop desk;
    SimInstalledApplication editor, browser;
};

TEST_F(SimWorkspaceOpening, AnApplicationStartsLaterAndOpensItsWindowAfterItsPolls) {
    std::vector<std::string> events;
    auto launched = desk.workspace->observeDidLaunchApplication(
        [&](const RunningApplication& a) { events.push_back("launched " + *a.localizedName); });
    auto activated = desk.workspace->observeDidActivateApplication(
        [&](const RunningApplication& a) { events.push_back("active " + *a.localizedName); });
    EXPECT_EQ(desk.workspace->applicationLocation("com.example.editor"), std::filesystem::path("/Applications/Editor.app"));
    EXPECT_EQ(desk.workspace->applicationLocation("com.example.missing"), std::nullopt);

    Done done;
    desk.workspace->openApplication(editor.location, {}, record(done));
    // Nothing happens while the caller still runs.
    EXPECT_EQ(done.calls, 0);
    EXPECT_TRUE(desk.workspace->runningApplications().empty());

    desk.loop->runPending();
    ASSERT_EQ(done.calls, 1);
    ASSERT_TRUE(done.app);
    EXPECT_FALSE(done.onMainThread);  // the completion comes on the workspace's own queue
    EXPECT_EQ(done.app->bundleIdentifier, "com.example.editor");
    EXPECT_GE(done.app->pid, 700);
    EXPECT_EQ(desk.workspace->frontmostApplication()->pid, done.app->pid);
    EXPECT_EQ(events, (std::vector<std::string>{"launched Editor", "active Editor"}));

    int pid = done.app->pid;
    EXPECT_TRUE(listing(pid).empty());                              // first poll: not yet
    EXPECT_EQ(listing(pid), (std::vector<std::string>{"Editor"}));  // second poll: there
    EXPECT_EQ(desk.ax->focusedWindow(pid), windowTitled(pid, "Editor"));
    EXPECT_EQ(desk.workspace->openRequests(),
              (std::vector<SimOpenRequest>{{SimOpenRequest::Kind::application, "", editor.location, {}}}));
}

TEST_F(SimWorkspaceOpening, AnApplicationWithoutWindowsNeverShowsOne) {
    editor.windowAfterPolls = std::nullopt;
    desk.workspace->install(editor);
    Done done;
    desk.workspace->openApplication(editor.location, {}, record(done));
    desk.loop->runPending();
    ASSERT_TRUE(done.app);
    for (int i = 0; i < 50; ++i) EXPECT_TRUE(listing(done.app->pid).empty());
}

TEST_F(SimWorkspaceOpening, AnApplicationAskedAgainOpensAWindowOnlyWhenItShowsNone) {
    desk.addApp(40, "com.example.editor", "Editor");
    Done first, second;
    desk.workspace->openApplication(editor.location, {}, record(first));
    desk.loop->runPending();
    ASSERT_TRUE(first.app);
    EXPECT_EQ(first.app->pid, 40);  // the instance that runs
    listing(40);
    EXPECT_EQ(listing(40), (std::vector<std::string>{"Editor"}));

    desk.workspace->openApplication(editor.location, {}, record(second));
    desk.loop->runPending();
    EXPECT_EQ(second.app->pid, 40);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(listing(40).size(), 1u);
}

TEST_F(SimWorkspaceOpening, ADocumentOpensInAWindowTitledByItsFileName) {
    Done done;
    desk.workspace->openFile("/Users/ann/My Report.txt", editor.location, {}, record(done));
    desk.loop->runPending();
    ASSERT_TRUE(done.app);
    listing(done.app->pid);
    // A start to open a document shows the document only.
    EXPECT_EQ(listing(done.app->pid), (std::vector<std::string>{"My Report.txt"}));
    auto id = windowTitled(done.app->pid, "My Report.txt");
    EXPECT_EQ(desk.ax->window(*id).document, "file:///Users/ann/My%20Report.txt");
}

TEST_F(SimWorkspaceOpening, ABrowserShowsAnAddressInANewWindowOrATab) {
    desk.workspace->setPageTitle("https://example.com/a", "Page A");
    Done first, second, third;
    desk.workspace->openAddress("https://example.com/a", browser.location, {}, record(first));
    desk.loop->runPending();
    ASSERT_TRUE(first.app);
    int pid = first.app->pid;
    EXPECT_EQ(listing(pid), (std::vector<std::string>{"Page A"}));
    auto window = *windowTitled(pid, "Page A");
    EXPECT_EQ(desk.ax->window(window).page, (SimPage{"Page A", "https://example.com/a"}));

    // With a window open, a further address goes to a new tab: the window shows it now.
    desk.workspace->openAddress("https://example.com/b", browser.location, {}, record(second));
    desk.loop->runPending();
    EXPECT_EQ(second.app->pid, pid);
    EXPECT_EQ(listing(pid), (std::vector<std::string>{"https://example.com/b"}));  // no title known: the address
    EXPECT_EQ(desk.ax->window(window).page, (SimPage{"https://example.com/b", "https://example.com/b"}));

    // A new instance with arguments hands its address to the browser that runs.
    desk.workspace->openApplication(browser.location, {{"--new-window", "https://example.com/c"}, true},
                                    record(third));
    desk.loop->runPending();
    EXPECT_EQ(third.app->pid, pid);
    EXPECT_EQ(desk.workspace->runningApplications().size(), 1u);
    EXPECT_EQ(desk.ax->window(window).page->url, "https://example.com/c");

    // A browser without tabs opens a window for each.
    browser.opensTabs = false;
    desk.workspace->install(browser);
    Done fourth;
    desk.workspace->openAddress("https://example.com/d", browser.location, {}, record(fourth));
    desk.loop->runPending();
    EXPECT_EQ(listing(pid).size(), 2u);
}

TEST_F(SimWorkspaceOpening, FailedRequestsCompleteWithNoApplication) {
    editor.failsToLaunch = true;
    desk.workspace->install(editor);
    SimWorkspace unconnected;
    unconnected.install(browser);
    struct Case {
        const char* what;
        std::function<void(OpenCompletion)> open;
    } cases[] = {
        {"nothing at the location",
         [&](OpenCompletion c) { desk.workspace->openApplication("/Applications/Gone.app", {}, std::move(c)); }},
        {"a process that never comes up",
         [&](OpenCompletion c) { desk.workspace->openApplication(editor.location, {}, std::move(c)); }},
        {"a document for it", [&](OpenCompletion c) { desk.workspace->openFile("/tmp/a.txt", editor.location, {}, std::move(c)); }},
        {"an address with nothing installed",
         [&](OpenCompletion c) { desk.workspace->openAddress("https://example.com", "/nowhere", {}, std::move(c)); }},
        {"a workspace on no desktop",
         [&](OpenCompletion c) { unconnected.openApplication(browser.location, {}, std::move(c)); }},
    };
    for (const auto& c : cases) {
        Done done;
        c.open(record(done));
        desk.loop->runPending();
        EXPECT_EQ(done.calls, 1) << c.what;
        EXPECT_EQ(done.app, std::nullopt) << c.what;
    }
    EXPECT_TRUE(desk.workspace->runningApplications().empty());
}

} // namespace
} // namespace qb
