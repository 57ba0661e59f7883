#include "Quorbelle/Menus/MenuContent.h"
#include "Quorbelle/Onboarding/OnboardingWindow.h"
#include "Platform/Linux/LinuxScripting.h"
#include "Support/AppModelFixture.h"
#include "WindowCore/Geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace qb {
namespace {

using Kind = ProjectItem::Kind;

// What the runner said, and when: milliseconds after the project was started.
struct Said {
    long ms;
    std::string text;
    bool operator==(const Said&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Said& s) { return os << s.ms << " ms: " << s.text; }

class ProjectRunnerTests : public test::DesktopModelFixture {
protected:
    static constexpr int kChrome = 900, kTextEdit = 901;
    static constexpr double kPrimaryHeight = 982;  // the laptop panel

    void SetUp() override {
        ws().install({"com.apple.TextEdit", "TextEdit", "/Applications/TextEdit.app"});
        ws().install({"com.google.Chrome", "Google Chrome", "/Applications/Google Chrome.app"});
        ws().install({"com.example.mute", "Mute", "/Applications/Mute.app", std::nullopt});  // never shows a window
        start(makeModel());
    }
    void start(std::shared_ptr<AppModel> m) {
        model = std::move(m);
        model->start();
        loop->runPending();
        // Moves land at once: the times below are the runner's own.
        model->animateMoves = false;
        logs.clear();
        token = model->lastResult.subscribe([this](const std::optional<std::string>& r) {
            said.push_back({std::lround((loop->monotonic() - t0) * 1000), r.value_or("")});
        });
    }

    SimWorkspace& ws() { return *desktop->workspace; }
    SimScripting& scripting() { return *desktop->scripting; }
    const Display& laptop() {
        for (const auto& d : model->displays.get())
            if (d.frame.origin == Point{0, 0}) return d;
        throw std::runtime_error("no laptop panel");
    }
    // A place on the laptop panel, in screen coordinates, and the frame a window placed
    // there ends at (accessibility coordinates).
    Placement at(Rect screen) { return Placement::captured(laptop(), screen); }
    static Rect axFrame(Rect screen) { return Geometry::flipped(screen, kPrimaryHeight); }

    ProjectItem item(Kind kind, const std::string& bundleID, const std::string& appName, Placement placement,
                     std::optional<std::string> path = std::nullopt, std::optional<std::string> url = std::nullopt) {
        return ProjectItem::make(*uuids, kind, bundleID, appName, std::move(path), std::nullopt, std::move(url),
                                 std::nullopt, std::move(placement));
    }
    Project project(const std::string& name, std::vector<ProjectItem> items) {
        return Project::make(*uuids, name, std::move(items));
    }
    void run(const Project& p) {
        t0 = loop->monotonic();
        said.clear();
        model->projectRunner().run(p);
    }
    int runApp(int pid, const std::string& bundleID, const std::string& name) {
        ws().addApplication(RunningApplication{pid, bundleID, name});
        ax().addApplication(pid);
        return pid;
    }
    SimWindowID openWindow(int pid, const std::string& title, Rect frame, std::optional<SimPage> page = std::nullopt) {
        SimWindow w;
        w.title = title;
        w.frame = frame;
        w.page = std::move(page);
        w.children = SimWindow::titleBar(frame.width());
        return ax().addWindow(pid, w);
    }
    std::string file(const std::string& name) {
        auto path = fs->home() / name;
        fs->put(path, "text");
        return path.string();
    }
    std::vector<std::string> projectLog() { return logs.infosStartingWith("project: "); }

    std::vector<Said> said;
    SubscriptionToken token;
    double t0 = 0;
    const Rect placeA{100, 200, 600, 400}, placeB{760, 100, 700, 800}, placeC{40, 40, 400, 300};
};

TEST_F(ProjectRunnerTests, EachSkipReason) {
    std::string missing = (fs->home() / "Missing.txt").string();  // never written
    struct Case {
        const char* what;
        std::function<ProjectItem()> make;
        std::string name;
        std::string reason;
        long at;  // when the final text comes, ms
        std::string note = "";  // after the name in the final text
    } cases[] = {
        {"not installed", [&] { return item(Kind::app, "com.example.gone", "Gone", at(placeA)); }, "Gone",
         "Gone is not installed", 0},
        {"document not there",
         [&] { return item(Kind::file, "com.apple.TextEdit", "TextEdit", at(placeA), missing); }, "Missing.txt",
         "Missing.txt was not found", 0},
        {"document without a file", [&] { return item(Kind::file, "com.apple.TextEdit", "TextEdit", at(placeA)); },
         "TextEdit", "TextEdit was not found", 0},
        {"not an address",
         [&] { return item(Kind::url, "com.apple.Safari", "Safari", at(placeA), std::nullopt, "no address"); },
         "no address", "bad address", 0, ProjectRunner::kNotAPageAddress},
        {"a switch, not an address",
         [&] { return item(Kind::url, "com.google.Chrome", "Google Chrome", at(placeA), std::nullopt, "--incognito"); },
         "--incognito", "bad address", 0, ProjectRunner::kNotAPageAddress},
        {"no address at all", [&] { return item(Kind::url, "com.apple.Safari", "Safari", at(placeA)); }, "Safari",
         "bad address", 0},
        {"no process came up", [&] { return item(Kind::app, "com.example.broken", "Broken", at(placeA)); }, "Broken",
         "Broken did not open", 0},
        {"no window within 10 s", [&] { return item(Kind::app, "com.example.mute", "Mute", at(placeA)); }, "Mute",
         "Mute showed no window", 10250},
    };
    ws().install({"com.example.broken", "Broken", "/Applications/Broken.app", 1, {}, false, /*failsToLaunch=*/true});
    for (const auto& c : cases) {
        logs.clear();
        run(project("P", {c.make()}));
        loop->advance(12);
        EXPECT_EQ(said, (std::vector<Said>{{0, "Opening P: 1 of 1"}, {c.at, "Opened P · 0 placed · couldn’t open " + c.name + c.note}}))
            << c.what;
        EXPECT_EQ(projectLog(), (std::vector<std::string>{"project: opening P (1 items)",
                                                          "project: skipped " + c.name + ": " + c.reason,
                                                          "project: done P placed=0 skipped=[\"" + c.name + "\"]"}))
            << c.what;
        EXPECT_FALSE(model->projectRunner().project()) << c.what;
    }
}

// Two items that cannot be opened, with long names: the result names both whole, its toast
// wraps rather than cutting the second, and the Diagnostics menu keeps them after the toast.
TEST_F(ProjectRunnerTests, EveryItemThatCouldNotOpenIsReadWhole) {
    const std::string first = "Enterprise Resource Planning Suite for the Whole Company";
    const std::string second = "Quarterly Figures Viewer With A Long Name";
    run(project("Quarterly Review", {item(Kind::app, "com.apple.Notes", "Notes", at(placeA)),
                                     item(Kind::app, "com.example.erp", first, at(placeB)),
                                     item(Kind::app, "com.example.figures", second, at(placeC))}));
    loop->advance(1);
    const std::string failed = "couldn’t open " + first + ", " + second;
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(said.back().text, "Opened Quarterly Review · 1 placed · " + failed);
    EXPECT_EQ(model->projectRunner().lastFailure(), std::optional<std::string>("Quarterly Review: " + failed));
    MenuContent content(*model);
    EXPECT_TRUE(findMenuItem(content.diagnosticsMenu(), {"Quarterly Review: " + failed}));
    // A later run that opens everything leaves no failure behind.
    run(project("Notes Only", {item(Kind::app, "com.apple.Notes", "Notes", at(placeA))}));
    loop->advance(1);
    EXPECT_FALSE(model->projectRunner().lastFailure());
}

TEST_F(ProjectRunnerTests, ThreeItemsWithTheSecondNotInstalled) {
    SimWindowID notes = windowTitled("Shopping List"), terminal = windowTitled("zsh — 80×24");
    run(project("Work", {item(Kind::app, "com.apple.Notes", "Notes", at(placeA)),
                         item(Kind::app, "com.example.gone", "X", at(placeB)),
                         item(Kind::app, "com.apple.Terminal", "Terminal", at(placeC))}));
    loop->advance(1);
    // Applications that run with a window are placed at once; 0.15 s after each placed item
    // the next one starts.
    EXPECT_EQ(said, (std::vector<Said>{{0, "Opening Work: 1 of 3"},
                                       {150, "Opening Work: 2 of 3"},
                                       {150, "Opening Work: 3 of 3"},
                                       {300, "Opened Work · 2 placed · couldn’t open X"}}));
    EXPECT_EQ(ax().frame(notes), axFrame(placeA));
    EXPECT_EQ(ax().frame(terminal), axFrame(placeC));
    EXPECT_EQ(ws().frontmostApplication()->pid, kTerminal);  // each placed application was activated
    EXPECT_TRUE(ws().openRequests().empty());
    EXPECT_EQ(projectLog(), (std::vector<std::string>{"project: opening Work (3 items)",
                                                      "project: skipped X: X is not installed",
                                                      "project: done Work placed=2 skipped=[\"X\"]"}));
    // Each window went through the model's batch move under the label "Project".
    EXPECT_EQ(logs.infosStartingWith("Project on "), (std::vector<std::string>{"Project on Notes → exact=1", "Project on Terminal → exact=1"}));
}

TEST_F(ProjectRunnerTests, ASecondProjectWhileOneOpensIsDropped) {
    Project first = project("First", {item(Kind::app, "com.apple.finder", "Finder", at(placeA))});
    Project second = project("Second", {item(Kind::app, "com.apple.TextEdit", "TextEdit", at(placeB))});
    run(first);
    model->projectRunner().run(second);
    EXPECT_EQ(said.back(), (Said{0, "Already opening First"}));
    loop->advance(20);
    for (const auto& s : said) EXPECT_EQ(s.text.find("Second"), std::string::npos) << s;
    EXPECT_EQ(said.back().text, "Opened First · 1 placed");
    EXPECT_EQ(ws().openRequests().size(), 1u);  // Finder's; TextEdit was never asked
}

TEST_F(ProjectRunnerTests, RunningWithAWindowIsPlacedAtOnceWithoutOneItIsAskedAgain) {
    // Notes runs with a window: moved at once, nothing opened.
    run(project("Notes", {item(Kind::app, "com.apple.Notes", "Notes", at(placeA))}));
    loop->advance(1);
    EXPECT_EQ(said, (std::vector<Said>{{0, "Opening Notes: 1 of 1"}, {150, "Opened Notes · 1 placed"}}));
    EXPECT_TRUE(ws().openRequests().empty());

    // Finder runs without a window: it is opened again and its first new window is placed
    // 0.3 s after the poll that found it.
    run(project("Finder", {item(Kind::app, "com.apple.finder", "Finder", at(placeB))}));
    loop->advance(2);
    EXPECT_EQ(said, (std::vector<Said>{{0, "Opening Finder: 1 of 1"}, {700, "Opened Finder · 1 placed"}}));
    ASSERT_EQ(ws().openRequests().size(), 1u);
    EXPECT_EQ(ws().openRequests()[0],
              (SimOpenRequest{SimOpenRequest::Kind::application, "", "/Applications/Finder.app", {}}));
    SimWindowID finder = windowTitled("Finder");
    EXPECT_EQ(ax().frame(finder), axFrame(placeB));
}

// A running application whose only window is on another desktop has no window open here: it is
// started, and the window that then opens is placed; the other desktop's window stays put.
TEST_F(ProjectRunnerTests, ARunningApplicationsWindowOnAnotherDesktopIsNotTakenAndTheApplicationStarts) {
    const SimWindowID list = windowTitled("Shopping List");
    const uint32_t number = *ax().window(list).windowNumber;
    ax().setSpaceFilter([number](uint32_t n) { return n != number; });
    const Rect elsewhere = ax().frame(list);
    run(project("Notes", {item(Kind::app, "com.apple.Notes", "Notes", at(placeA))}));
    ASSERT_EQ(ws().openRequests().size(), 1u);
    EXPECT_EQ(ws().openRequests()[0].kind, SimOpenRequest::Kind::application);
    loop->advance(2);
    EXPECT_EQ(ax().frame(list), elsewhere);
    EXPECT_NE(said.back().text, "Opened Notes · 1 placed") << "nothing opened here to place";
}

// A program no installed application stands for starts from the command line the item
// keeps, its arguments handed over as they are; without one it is not installed.
TEST_F(ProjectRunnerTests, AProgramWithoutAnApplicationStartsFromItsCommandLine) {
    SimInstalledApplication program{"XLogo", "xlogo", "/usr/bin/xlogo"};
    program.programOnly = true;
    ws().install(program);
    ProjectItem logo = item(Kind::app, "XLogo", "xlogo", at(placeA));
    logo.command = std::vector<std::string>{"/usr/bin/xlogo", "-fg", "--title=red; touch $HOME/pwned"};
    run(project("P", {logo, item(Kind::app, "XLogo", "Bare", at(placeB))}));
    loop->advance(2);
    ASSERT_EQ(ws().openRequests().size(), 1u);
    EXPECT_EQ(ws().openRequests()[0], (SimOpenRequest{SimOpenRequest::Kind::application, "", "/usr/bin/xlogo",
                                                      OpenConfiguration{{"-fg", "--title=red; touch $HOME/pwned"}, false}}));
    EXPECT_EQ(ax().frame(windowTitled("xlogo")), axFrame(placeA));
    EXPECT_EQ(said.back().text, "Opened P · 1 placed · couldn’t open Bare");
    EXPECT_EQ(projectLog().at(1), "project: skipped Bare: Bare is not installed");
}

// Items stored under a key the application is no longer known by (a window class, before
// applications were known by their desktop entry) start or place that application.
TEST_F(ProjectRunnerTests, AnItemStoredUnderTheApplicationsFormerKeyOpensThatApplication) {
    desktop->applications->addFormerKey("TextEdit", "com.apple.TextEdit");
    desktop->applications->addFormerKey("notes", "com.apple.Notes");
    const SimWindowID notes = windowTitled("Shopping List");
    run(project("P", {item(Kind::app, "TextEdit", "TextEdit", at(placeA)), item(Kind::app, "notes", "Notes", at(placeB))}));
    loop->advance(20);
    // TextEdit is not running: started; Notes runs with a window: placed, nothing started.
    ASSERT_EQ(ws().openRequests().size(), 1u);
    EXPECT_EQ(ws().openRequests()[0].application, "/Applications/TextEdit.app");
    EXPECT_EQ(said.back().text, "Opened P · 2 placed");
    EXPECT_EQ(ax().frame(notes), axFrame(placeB));
}

TEST_F(ProjectRunnerTests, TheWaitPollsEveryQuarterSecondAndPlacesAfterThreeTenths) {
    ws().install({"com.example.slow", "Slow", "/Applications/Slow.app", /*windowAfterPolls=*/3});
    run(project("P", {item(Kind::app, "com.example.slow", "Slow", at(placeA)),
                      item(Kind::app, "com.apple.Notes", "Notes", at(placeB))}));
    loop->advance(0.25);
    ASSERT_TRUE(model->projectRunner().timer());
    EXPECT_EQ(loop->repeatingTimers().back().interval, 0.25);
    loop->advance(5);
    // Found on the third poll (0.75 s), placed at 1.05 s, the next item 0.15 s later.
    EXPECT_EQ(said, (std::vector<Said>{{0, "Opening P: 1 of 2"},
                                       {1200, "Opening P: 2 of 2"},
                                       {1350, "Opened P · 2 placed"}}));
    EXPECT_FALSE(model->projectRunner().timer());
}

// A window that appeared after the request is preferred. An older window is taken at once
// only when its document is this file; one whose title merely contains the name only once
// the wait for a new window is over, and never one that shows another file.
TEST_F(ProjectRunnerTests, ANewWindowIsPreferredAndAnOlderOneIsTakenOnlyWhenItIsSurelyTheDocument) {
    std::string report = file("Quarterly Report.txt");
    std::string older = file("Quarterly Report 2023.txt");
    auto url = [](const std::string& path) {
        std::string out = "file://";
        for (char c : path) out += c == ' ' ? std::string("%20") : std::string(1, c);
        return out;
    };
    enum class Placed { old, fresh, none };
    struct Case {
        const char* what;
        std::optional<int> newWindowAfter;  // polls; none: the document opens no new window
        std::string oldTitle;
        std::optional<std::string> oldDocument;
        Placed placed;
        Said last;
    } cases[] = {
        {"the new window has the name at once", 1, "QUARTERLY REPORT — Edited", std::nullopt, Placed::fresh,
         {700, "Opened Docs · 1 placed"}},
        {"the new window comes after an older one with the name", 3, "Quarterly Report 2023.txt", std::nullopt,
         Placed::fresh, {1200, "Opened Docs · 1 placed"}},
        {"the older window shows this very file", std::nullopt, "Draft", url(report), Placed::old,
         {700, "Opened Docs · 1 placed"}},
        {"only an older window has the name: taken once the wait is over", std::nullopt, "QUARTERLY REPORT — Edited",
         std::nullopt, Placed::old, {10700, "Opened Docs · 1 placed"}},
        {"an older window with the name shows another file", std::nullopt, "Quarterly Report 2023.txt", url(older),
         Placed::none, {10250, "Opened Docs · 0 placed · couldn’t open Quarterly Report.txt"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ws().install({"com.apple.TextEdit", "TextEdit", "/Applications/TextEdit.app", c.newWindowAfter});
        ax().removeApplication(kTextEdit);
        ws().removeApplication(kTextEdit);
        runApp(kTextEdit, "com.apple.TextEdit", "TextEdit");
        Rect oldFrame{300, 300, 500, 400};
        SimWindowID old = openWindow(kTextEdit, c.oldTitle, oldFrame);
        if (c.oldDocument) ax().updateWindow(old, [&](SimWindow& w) { w.document = c.oldDocument; });
        run(project("Docs", {item(Kind::file, "com.apple.TextEdit", "TextEdit", at(placeA), report)}));
        loop->advance(12);
        EXPECT_EQ(said.back(), c.last);
        EXPECT_EQ(ax().frame(old), c.placed == Placed::old ? axFrame(placeA) : oldFrame);
        if (c.newWindowAfter) {
            EXPECT_EQ(ax().frame(windowTitled("Quarterly Report.txt")), axFrame(placeA));
        }
    }
    EXPECT_EQ(ws().openRequests().back(),
              (SimOpenRequest{SimOpenRequest::Kind::file, report, "/Applications/TextEdit.app", {}}));
}

// An address in projects.json passes the same check as in the Add Web Page sheet: http or
// https with a host. What the sheet refuses never reaches a browser, and the final text says why.
TEST_F(ProjectRunnerTests, AStoredAddressThatIsNoHttpOrHttpsPageIsRefused) {
    const std::string web = ProjectRunner::kNotAWebScheme, page = ProjectRunner::kNotAPageAddress;
    struct Refused {
        std::string url, shown, note;  // the item's name is its host, when it has one
    } refused[] = {
        {"javascript:alert(1)", "javascript:alert(1)", web},
        {"javascript://example.com/%0Aalert(1)", "example.com", web},
        {"file:///etc/passwd", "file:///etc/passwd", web},
        {"file://localhost/etc/passwd", "localhost", web},
        {"steam://rungameid/1", "rungameid", web},
        {"data:text/html,<b>x</b>", "data:text/html,<b>x</b>", web},
        {"https://", "https://", page},
        {"example.org", "example.org", page},
    };
    for (const auto& [url, shown, note] : refused) {
        for (const char* browser : {"com.apple.Safari", "com.google.Chrome"}) {
            SCOPED_TRACE(url + " in " + browser);
            const size_t requests = ws().openRequests().size();
            run(project("P", {item(Kind::url, browser, "Browser", at(placeA), std::nullopt, url)}));
            loop->advance(12);
            EXPECT_EQ(said, (std::vector<Said>{{0, "Opening P: 1 of 1"}, {0, "Opened P · 0 placed · couldn’t open " + shown + note}}));
            EXPECT_EQ(ws().openRequests().size(), requests);
            EXPECT_TRUE(scripting().sources().empty());
        }
    }
    // An address stored with a pasted line break opens as the sheet would have stored it.
    run(project("P", {item(Kind::url, "com.google.Chrome", "Google Chrome", at(placeA), std::nullopt,
                           "https://docs.example.com/plan\r\n")}));
    loop->advance(12);
    ASSERT_FALSE(ws().openRequests().empty());
    EXPECT_EQ(ws().openRequests().back().configuration.arguments.back(), "https://docs.example.com/plan");
    EXPECT_EQ(said.back().text, "Opened P · 1 placed");
}

TEST_F(ProjectRunnerTests, ABrowserThatAddsATabInsteadOfAWindowIsSkippedAfterTenSeconds) {
    ws().install({"com.google.Chrome", "Google Chrome", "/Applications/Google Chrome.app", 1, {}, /*opensTabs=*/true});
    runApp(kChrome, "com.google.Chrome", "Google Chrome");
    openWindow(kChrome, "Inbox", Rect(100, 100, 900, 700), SimPage{"Inbox", "https://mail.example.com/"});
    std::string url = "https://docs.example.com/plan";
    Project p = project("Web", {item(Kind::url, "com.google.Chrome", "Google Chrome", at(placeA), std::nullopt, url)});
    p.items[0].browserProfile = "Profile 2";
    run(p);
    loop->advance(10);
    EXPECT_EQ(said.back().text, "Opening Web: 1 of 1");  // still waiting at 10 s
    loop->advance(1);
    EXPECT_EQ(said, (std::vector<Said>{{0, "Opening Web: 1 of 1"},
                                       {10250, "Opened Web · 0 placed · couldn’t open docs.example.com"}}));
    // Chrome ran already: its arguments went through a new instance.
    ASSERT_EQ(ws().openRequests().size(), 1u);
    EXPECT_EQ(ws().openRequests()[0].configuration,
              (OpenConfiguration{{"--new-window", "--profile-directory=Profile 2", url}, true}));
    EXPECT_EQ(projectLog()[1], "project: skipped docs.example.com: docs.example.com showed no window");
    EXPECT_TRUE(scripting().sources().empty());
}

TEST_F(ProjectRunnerTests, ABrowserNotYetRunningOpensTheAddressInItsFirstWindow) {
    std::string url = "https://docs.example.com/plan";
    run(project("Web", {item(Kind::url, "com.google.Chrome", "Google Chrome", at(placeA), std::nullopt, url)}));
    loop->advance(2);
    EXPECT_EQ(said.back(), (Said{700, "Opened Web · 1 placed"}));
    EXPECT_EQ(ws().openRequests()[0].configuration, (OpenConfiguration{{"--new-window", url}, false}));
    EXPECT_EQ(ax().frame(windowTitled(url)), axFrame(placeA));
}

TEST_F(ProjectRunnerTests, AProjectWithoutItemsEndsAtOnce) {
    run(project("Empty", {}));
    EXPECT_EQ(said, (std::vector<Said>{{0, "Opened Empty · 0 placed"}}));
    EXPECT_EQ(projectLog(), (std::vector<std::string>{"project: opening Empty (0 items)",
                                                      "project: done Empty placed=0 skipped=[]"}));
    loop->advance(12);
    EXPECT_EQ(said.size(), 1u);
    EXPECT_FALSE(model->projectRunner().timer());
}

TEST_F(ProjectRunnerTests, AWindowWhosePlaceHasNoFrameIsFoundButLeftWhereItIs) {
    Rect before = ax().frame(windowTitled("Shopping List"));
    Placement nowhere;
    nowhere.monitorID = laptop().monitorID;  // neither a zone nor a captured frame
    run(project("P", {item(Kind::app, "com.apple.Notes", "Notes", nowhere)}));
    loop->advance(1);
    EXPECT_EQ(said.back(), (Said{150, "Opened P · 0 placed"}));
    EXPECT_EQ(ax().frame(windowTitled("Shopping List")), before);
}

TEST_F(ProjectRunnerTests, SafariGetsANewDocumentWithItsQuotesWrittenAsPercent22) {
    std::string url = R"(https://example.com/search?q="tiling")";
    run(project("Web", {item(Kind::url, "com.apple.Safari", "Safari", at(placeA), std::nullopt, url)}));
    ASSERT_EQ(scripting().sources().size(), 1u);
    EXPECT_EQ(scripting().sources()[0],
              R"(tell application "Safari" to make new document with properties {URL:"https://example.com/search?q=%22tiling%22"})");
    loop->advance(2);
    EXPECT_EQ(said.back(), (Said{700, "Opened Web · 1 placed"}));
    std::string received = "https://example.com/search?q=%22tiling%22";
    SimWindowID page = windowTitled(received);
    EXPECT_EQ(ax().window(page).page->url, received);
    EXPECT_EQ(ax().frame(page), axFrame(placeA));
    EXPECT_TRUE(ws().openRequests().empty());  // the script did it
}

// A backslash is the script language's escape: written as it is, it would change the
// address Safari gets or break the script.
TEST_F(ProjectRunnerTests, SafariGetsEachBackslashAsWritten) {
    for (std::string url : {R"(https://example.com/a\nb)", R"(https://example.com/dir\)", R"(https://example.com/\"x)"}) {
        run(project("Web", {item(Kind::url, "com.apple.Safari", "Safari", at(placeA), std::nullopt, url)}));
        loop->advance(2);
        EXPECT_EQ(said.back(), (Said{700, "Opened Web · 1 placed"})) << url;
        std::string expected = url;
        if (auto q = expected.find('"'); q != std::string::npos) expected.replace(q, 1, "%22");
        bool found = false;
        for (const auto& w : ax().listWindows())
            if (w.window.page && w.window.page->url == expected) found = true;
        EXPECT_TRUE(found) << url;
    }
    EXPECT_TRUE(ws().openRequests().empty());
}

// When no script reaches Safari, the address opens through the workspace instead of
// waiting 10 s for a window that never comes.
TEST_F(ProjectRunnerTests, WithoutAScriptSafariOpensTheAddressThroughTheWorkspace) {
    struct Case {
        const char* what;
        std::function<void()> setUp;
        std::vector<std::string> log;
    } cases[] = {
        {"the script cannot be made", [&] { scripting().setScriptable("com.apple.Safari", false); }, {}},
        {"Safari refuses",
         [&] { scripting().refuseAutomation("com.apple.Safari"); },
         {"project: Safari new window failed error -1743: Not authorized to send Apple events to Safari."}},
        {"no scripting on this system",
         [&] {
             auto s = services();
             s.scripting = std::make_shared<LinuxScripting>();
             start(AppModel::make(s));
         },
         {"project: Safari new window failed error -1: Scripting other applications is not available on this system."}},
    };
    std::string url = "https://example.com/news";
    for (const auto& c : cases) {
        c.setUp();
        size_t requests = ws().openRequests().size();
        logs.clear();
        run(project("Web", {item(Kind::url, "com.apple.Safari", "Safari", at(placeA), std::nullopt, url)}));
        loop->advance(2);
        EXPECT_EQ(said.back(), (Said{700, "Opened Web · 1 placed"})) << c.what;
        ASSERT_EQ(ws().openRequests().size(), requests + 1) << c.what;
        EXPECT_EQ(ws().openRequests().back(),
                  (SimOpenRequest{SimOpenRequest::Kind::address, url, "/Applications/Safari.app", {}}))
            << c.what;
        EXPECT_EQ(logs.infosStartingWith("project: Safari new window failed"), c.log) << c.what;
        scripting().setScriptable("com.apple.Safari", true);
        scripting().refuseAutomation("com.apple.Safari", false);
    }
}

TEST_F(ProjectRunnerTests, AWorkspaceCompletionOnlyHandsItsAnswerToTheMainLoop) {
    // The desktop's own queue: the fixture's first, empty desktop made one of the same name.
    std::shared_ptr<SimSerialQueue> queue;
    for (const auto& q : loop->queues())
        if (q->label() == "sim.workspace.open") queue = q;
    ASSERT_TRUE(queue);
    queue->hold();
    run(project("P", {item(Kind::app, "com.apple.finder", "Finder", at(placeA))}));
    loop->runPending();  // Finder is asked; its answer waits on the workspace's queue
    EXPECT_EQ(queue->pendingCount(), 1u);
    EXPECT_FALSE(model->projectRunner().timer());
    queue->drain();  // the completion runs off the main loop...
    EXPECT_FALSE(model->projectRunner().timer());
    loop->runPending();  // ...and the wait starts on it
    EXPECT_TRUE(model->projectRunner().timer());
    queue->release();
    loop->advance(2);
    EXPECT_EQ(said.back().text, "Opened P · 1 placed");
}

TEST_F(ProjectRunnerTests, ARunnerGoneBeforeItsCompletionDoesNothing) {
    run(project("P", {item(Kind::app, "com.apple.finder", "Finder", at(placeA))}));
    token.reset();
    model.reset();
    loop->advance(20);  // the request is carried out; no one is left to wait for the window
    EXPECT_EQ(ws().openRequests().size(), 1u);
    EXPECT_EQ(ax().pendingWindowCount(600), 1u);  // Finder's window: nobody looked
}

TEST_F(ProjectRunnerTests, WithoutAccessThePermissionWindowOpensInstead) {
    ax().setTrusted(false);
    model->checkTrust();
    const int before = permissionShows();
    run(project("P", {item(Kind::app, "com.apple.Notes", "Notes", at(placeA))}));
    EXPECT_EQ(permissionShows(), before + 1);
    ASSERT_TRUE(windows->latest(OnboardingWindow::kTitle));
    EXPECT_TRUE(windows->latest(OnboardingWindow::kTitle)->isVisible());
    EXPECT_TRUE(said.empty());
    EXPECT_FALSE(model->projectRunner().project());
}

} // namespace
} // namespace qb

namespace qb {
namespace {

// Capture and run through the model, as the menu will: the saved project puts the windows
// back where they were.
TEST_F(ProjectRunnerTests, ACapturedProjectReopensItsWindowsInTheirPlaces) {
    std::map<std::string, Rect> captured;
    for (const auto& w : ax().listWindows()) captured[*w.window.title] = w.window.frame;
    alerts->script(0, "Desk");
    model->captureProject();
    ASSERT_EQ(said.back().text, "Saved project “Desk” · 4 windows");
    const Project desk = model->projects().projects().back();

    // Everything moves away; then the project opens.
    for (const auto& w : ax().listWindows())
        ax().updateWindow(w.id, [](SimWindow& win) { win.frame.origin = Point{10, 40}; });
    model->runProject(desk.id);
    loop->advance(5);
    EXPECT_EQ(said.back().text, "Opened Desk · 4 placed");
    for (const char* title : {"Shopping List", "zsh — 80×24", "Inbox"})
        EXPECT_EQ(ax().frame(windowTitled(title)), captured[title]) << title;
    // Safari's page opens in a new document, titled by the page, where the page's window was;
    // the old window stays where it was moved.
    std::vector<Rect> pageWindows;
    for (const auto& w : ax().listWindows())
        if (w.window.page && w.window.page->url == "https://example.com/start" && w.window.title == "Start Page")
            pageWindows.push_back(w.window.frame);
    Rect moved = captured["Start Page"];
    moved.origin = Point{10, 40};
    EXPECT_EQ(pageWindows, (std::vector<Rect>{captured["Start Page"], moved}));
}

} // namespace
} // namespace qb
