#include "Quorbelle/Onboarding/OnboardingWindow.h"
#include "Platform/Linux/LinuxScripting.h"
#include "Platform/Sim/SimDesktopPreset.h"
#include "Support/AppModelFixture.h"
#include "WindowCore/Geometry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qb {
namespace {

using Kind = ProjectItem::Kind;
using Page = ProjectCapture::Page;

// Scripting that gives one answer to every script, and records what it was asked.
class AnsweringScripting : public Scripting {
public:
    ScriptRun answer = ScriptRun::notCreated();
    std::vector<std::string> sources;
    ScriptRun run(const std::string& source) override {
        sources.push_back(source);
        return answer;
    }
};

ScriptValue texts(std::vector<std::optional<std::string>> items) {
    ScriptValue::List list;
    for (auto& i : items) list.push_back(i ? ScriptValue::text(*i) : ScriptValue::missing());
    return ScriptValue::list(std::move(list));
}

// An item as "kind application what": the address, the path, or nothing for an application.
std::string describe(const ProjectItem& i) {
    switch (i.kind) {
    case Kind::app: return "app " + i.appName;
    case Kind::file: return "file " + i.appName + " " + i.path.value_or("?");
    case Kind::url: return "url " + i.appName + " " + i.url.value_or("?");
    }
    return "?";
}

class ProjectCaptureTests : public test::AppModelFixture {
protected:
    static constexpr int kFinder = 10, kSafari = 11, kChrome = 12, kFirefox = 13, kVivaldi = 14, kNotes = 15,
                         kMail = 16, kTextEdit = 17;
    static constexpr double kPrimaryHeight = 982;

    ProjectCaptureTests() {
        desktop->displays = std::make_shared<SimDisplays>(SimDesktopPreset::defaultDisplays());
    }
    void startModel(AppServices s) {
        model = AppModel::make(std::move(s));
        model->start();
        loop->runPending();
        logs.clear();
        token = model->lastResult.subscribe([this](const std::optional<std::string>& r) { results.push_back(r); });
    }
    void startModel() { startModel(services()); }

    SimAccessibility& ax() { return *desktop->accessibility; }
    SimScripting& scripting() { return *desktop->scripting; }
    // A running application, installed where its identifier says.
    void app(int pid, const std::string& bundleID, const std::string& name) {
        desktop->workspace->install({bundleID, name, "/Applications/" + name + ".app"});
        runningProgram(pid, bundleID, name);
    }
    // A running program no installed application stands for.
    void runningProgram(int pid, const std::string& bundleID, const std::string& name) {
        desktop->workspace->addApplication(RunningApplication{pid, bundleID, name});
        ax().addApplication(pid);
    }
    // A window opened in front of the others.
    SimWindowID window(int pid, std::optional<std::string> title, Rect frame,
                       const std::function<void(SimWindow&)>& more = nullptr) {
        SimWindow w;
        w.title = std::move(title);
        w.frame = frame;
        if (more) more(w);
        return ax().addWindow(pid, w);
    }
    static std::function<void(SimWindow&)> page(std::optional<std::string> title, std::optional<std::string> url) {
        return [=](SimWindow& w) { w.page = SimPage{title, url}; };
    }
    static std::function<void(SimWindow&)> document(std::string fileURL) {
        return [=](SimWindow& w) { w.document = fileURL; };
    }
    std::vector<ProjectItem> capturedItems() {
        ProjectCapture capture(*model);
        return capture.captureProjectItems(model->displays);
    }
    static std::vector<std::string> described(const std::vector<ProjectItem>& items) {
        std::vector<std::string> out;
        for (const auto& i : items) out.push_back(describe(i));
        return out;
    }
    // Where a window at the accessibility frame is captured.
    Placement placeOf(Rect axFrame) {
        Rect screen = Geometry::flipped(axFrame, kPrimaryHeight);
        return Placement::captured(*Geometry::display(screen, model->displays), screen);
    }
    Project keyedProject(const std::string& name) {
        Project p = Project::make(*uuids, name, {});
        p.keyCode = 0;
        p.modifiers = 0x1100;
        return p;
    }
    std::vector<std::string> captureLog() { return logs.infosStartingWith("capture: "); }

    std::shared_ptr<AppModel> model;
    std::vector<std::optional<std::string>> results;
    SubscriptionToken token;
    const Rect left{40, 60, 700, 500}, right{780, 60, 700, 500}, external{1700, -300, 1200, 900};
};

TEST_F(ProjectCaptureTests, TwoFinderWindowsGiveOneItemPlacedLikeTheOneFurtherBack) {
    app(kFinder, "com.apple.finder", "Finder");
    window(kFinder, "Downloads", left);
    window(kFinder, "Documents", right);  // in front
    startModel();
    auto items = capturedItems();
    ASSERT_EQ(described(items), (std::vector<std::string>{"app Finder"}));
    EXPECT_EQ(items[0].placement, placeOf(left));
    EXPECT_EQ(items[0].bundleID, "com.apple.finder");
    EXPECT_FALSE(items[0].path || items[0].bookmark || items[0].url || items[0].browserProfile);
}

// A program no installed application stands for is kept with the command line that starts
// it again; one without is left out, and the log says why.
TEST_F(ProjectCaptureTests, AProgramWithoutAnApplicationKeepsItsCommandLineOrIsLeftOut) {
    app(kFinder, "com.apple.finder", "Finder");
    runningProgram(30, "XLogo", "XLogo");
    runningProgram(31, "Stray", "Stray");
    desktop->workspace->setStartCommand(30, {"/usr/bin/xlogo", "-render"});
    window(kFinder, "Downloads", left);
    window(30, "xlogo", right);
    window(31, "stray", left);
    startModel();
    auto items = capturedItems();
    ASSERT_EQ(described(items), (std::vector<std::string>{"app Finder", "app XLogo"}));
    EXPECT_EQ(items[0].command, std::nullopt);
    EXPECT_EQ(items[1].command, (std::vector<std::string>{"/usr/bin/xlogo", "-render"}));
    EXPECT_EQ(captureLog(), (std::vector<std::string>{"capture: left out Stray: no application entry and no command line to start it"}));
}

TEST_F(ProjectCaptureTests, WindowsAreTakenBackToFrontThoseNotOnScreenFirst) {
    constexpr int kTerminal = 18;
    app(kNotes, "com.apple.Notes", "Notes");
    app(kMail, "com.apple.mail", "Mail");
    app(kTextEdit, "com.apple.TextEdit", "");  // no name: its bundle identifier stands in
    app(kTerminal, "com.apple.Terminal", "Terminal");
    // Opened back to front.
    window(kNotes, "Hidden A", left, [](SimWindow& w) { w.onScreen = false; });
    window(kMail, "Inbox", external);
    window(kTextEdit, "Untitled", right);
    window(kTerminal, "Shell", external);
    window(kMail, "Hidden B", right, [](SimWindow& w) { w.onScreen = false; });
    window(kNotes, "Minimized", left, [](SimWindow& w) { w.minimized = true; });
    window(kNotes, "Full", left, [](SimWindow& w) { w.fullScreen = true; });
    window(kTerminal, "Far away", Rect(20000, 20000, 300, 200));  // on no display
    window(kNotes, "Front", left);
    startModel();
    auto items = capturedItems();
    // The windows not on screen first, in the inventory's order; then from the back: Mail's
    // Inbox (Mail has its item), TextEdit, Terminal; Notes in front has its item already.
    EXPECT_EQ(described(items),
              (std::vector<std::string>{"app Notes", "app Mail", "app com.apple.TextEdit", "app Terminal"}));
    EXPECT_EQ(items[0].placement, placeOf(left));
    EXPECT_EQ(items[1].placement, placeOf(right));  // Mail's hidden window, not its Inbox
    EXPECT_EQ(items[2].placement, placeOf(right));
    EXPECT_EQ(items[3].placement, placeOf(external));
}

TEST_F(ProjectCaptureTests, SafariWindowsMatchTheirPagesAndTheRestShareOneItem) {
    app(kSafari, "com.apple.Safari", "Safari");
    window(kSafari, "Untitled", left, page(std::nullopt, std::nullopt));  // an empty tab: no page
    window(kSafari, "Favourites", left, page(std::nullopt, std::nullopt));
    window(kSafari, "Docs", right, page("Docs", "https://docs.example.com/"));
    window(kSafari, "News — Daily", external, page("News — Daily", "https://news.example.com/"));
    startModel();
    auto items = capturedItems();
    EXPECT_EQ(described(items), (std::vector<std::string>{"app Safari", "url Safari https://docs.example.com/",
                                                          "url Safari https://news.example.com/"}));
    EXPECT_EQ(items[0].placement, placeOf(left));
    EXPECT_EQ(items[2].placement, placeOf(external));
    // Safari was asked once for all its windows.
    EXPECT_EQ(scripting().sources(),
              (std::vector<std::string>{
                  "tell application id \"com.apple.Safari\" to get {name, URL of current tab} of every window"}));
}

TEST_F(ProjectCaptureTests, ABrowserWithOneWindowAlwaysMatchesItsPage) {
    app(kChrome, "com.google.Chrome", "Google Chrome");
    window(kChrome, "Something else entirely", left, page("Plan", "https://plan.example.com/"));
    startModel();
    EXPECT_EQ(described(capturedItems()), (std::vector<std::string>{"url Google Chrome https://plan.example.com/"}));
    EXPECT_EQ(scripting().sources(), (std::vector<std::string>{"tell application id \"com.google.Chrome\" to get "
                                                               "{title of active tab, URL of active tab} of every window"}));
}

TEST_F(ProjectCaptureTests, FirefoxWindowsAreApplicationsOrDocumentsAndFirefoxIsNeverAsked) {
    app(kFirefox, "org.mozilla.firefox", "Firefox");
    window(kFirefox, "Mozilla Firefox", left, page("Start", "https://start.example.com/"));
    window(kFirefox, "Mozilla Firefox", right, page("Start", "https://start.example.com/"));
    window(kFirefox, "notes.html", external, document("file:///Users/ann/notes.html"));
    startModel();
    EXPECT_EQ(described(capturedItems()),
              (std::vector<std::string>{"app Firefox", "file Firefox /Users/ann/notes.html"}));
    EXPECT_TRUE(scripting().sources().empty());
}

TEST_F(ProjectCaptureTests, AChromiumBrowserThatIsNotAKnownBrowserIsNeverAsked) {
    app(kVivaldi, "com.vivaldi.Vivaldi", "Vivaldi");
    window(kVivaldi, "Plan", left, page("Plan", "https://plan.example.com/"));
    startModel();
    EXPECT_EQ(described(capturedItems()), (std::vector<std::string>{"app Vivaldi"}));
    EXPECT_TRUE(scripting().sources().empty());
}

TEST_F(ProjectCaptureTests, DocumentsCarryTheirDecodedPathAndABookmark) {
    app(kTextEdit, "com.apple.TextEdit", "TextEdit");
    window(kTextEdit, "Plan.txt", left, document("file:///Users/ann/My%20Plan.txt"));
    window(kTextEdit, "Other.txt", right, document("file:///Users/ann/Other.txt"));
    window(kTextEdit, "Remote", right, document("https://example.com/doc"));  // no file: an app item
    startModel();
    auto items = capturedItems();
    ASSERT_EQ(described(items), (std::vector<std::string>{"file TextEdit /Users/ann/My Plan.txt",
                                                          "file TextEdit /Users/ann/Other.txt", "app TextEdit"}));
    ASSERT_TRUE(items[0].bookmark);
    auto resolved = bookmarks->resolveWithoutUI(items[0].bookmark->data);
    ASSERT_TRUE(resolved);
    EXPECT_EQ(resolved->path, "/Users/ann/My Plan.txt");
}

TEST_F(ProjectCaptureTests, TheDialogCountsEachKindAndSavesTheTrimmedName) {
    app(kNotes, "com.apple.Notes", "Notes");
    app(kMail, "com.apple.mail", "Mail");
    app(kFinder, "com.apple.finder", "Finder");
    app(kTextEdit, "com.apple.TextEdit", "TextEdit");
    app(kSafari, "com.apple.Safari", "Safari");
    window(kNotes, "Shopping", left);
    window(kMail, "Inbox", external);
    window(kFinder, "Home", right);
    window(kTextEdit, "Plan.txt", left, document("file:///Users/ann/Plan.txt"));
    window(kSafari, "Docs", right, page("Docs", "https://docs.example.com/"));
    startModel();
    // A project with a hot key stored behind the model's back: saving registers every hot
    // key again, so it gets its key then.
    model->projects().upsert(keyedProject("Project"));
    model->projects().upsert(Project::make(*uuids, "Project 2", {}));
    ASSERT_FALSE(desktop->hotKeys->idFor(0, 0x1100));
    int changes = 0;
    auto changed = model->changed.subscribe([&] { ++changes; });
    alerts->script(0, " \tMorning Set\t ");
    model->captureProject();

    ASSERT_EQ(alerts->shown.size(), 1u);
    const TextFieldAlert& alert = alerts->shown[0];
    EXPECT_EQ(alert.message, "Save Current Layout as a Project");
    EXPECT_EQ(alert.informativeText,
              "5 windows: 3 apps, 1 documents, 1 web pages. Each will reopen in the same place.");
    EXPECT_EQ(alert.fieldValue, "Project 3");
    EXPECT_EQ(alert.fieldSize, (Size{280, 24}));
    EXPECT_EQ(alert.buttons, (std::vector<std::string>{"Save", "Cancel"}));

    const auto& stored = model->projects().projects();
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored.back().name, "Morning Set");
    EXPECT_EQ(described(stored.back().items),
              (std::vector<std::string>{"app Notes", "app Mail", "app Finder", "file TextEdit /Users/ann/Plan.txt",
                                        "url Safari https://docs.example.com/"}));
    EXPECT_FALSE(stored.back().keyCode || stored.back().modifiers);
    EXPECT_EQ(results, (std::vector<std::optional<std::string>>{"Saved project “Morning Set” · 5 windows"}));
    EXPECT_GE(changes, 1);
    EXPECT_EQ(desktop->hotKeys->idFor(0, 0x1100)->id, 10000u);
    // Written to its file.
    EXPECT_NE(fs->contents(fs->settingsFolder() / "projects.json")->find("Morning Set"), std::string::npos);
}

TEST_F(ProjectCaptureTests, AClearedNameSavesUnderTheFirstFreeProjectName) {
    app(kNotes, "com.apple.Notes", "Notes");
    window(kNotes, "Shopping", left);
    startModel();
    model->projects().upsert(Project::make(*uuids, "Project", {}));
    alerts->script(0, " \t ");
    model->captureProject();
    EXPECT_EQ(alerts->shown[0].fieldValue, "Project 2");
    ASSERT_EQ(model->projects().projects().size(), 2u);
    EXPECT_EQ(model->projects().projects().back().name, "Project 2");
    EXPECT_EQ(results, (std::vector<std::optional<std::string>>{"Saved project “Project 2” · 1 windows"}));
}

TEST_F(ProjectCaptureTests, CancelStoresNothingAndSaysNothing) {
    app(kNotes, "com.apple.Notes", "Notes");
    window(kNotes, "Shopping", left);
    startModel();
    model->projects().upsert(keyedProject("Keyed"));
    int changes = 0;
    auto changed = model->changed.subscribe([&] { ++changes; });
    alerts->script(1, "Typed but cancelled");
    model->captureProject();
    EXPECT_EQ(alerts->shown.size(), 1u);
    EXPECT_EQ(model->projects().projects().size(), 1u);
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(desktop->hotKeys->idFor(0, 0x1100));  // hot keys were not registered again
}

// The name is asked for on the main loop: the capture's action has returned while the
// dialog waits, so the program goes on (here, a second capture asks too); each answer, when
// it comes, saves what was captured when its dialog opened; an answer after the model has
// gone does nothing.
TEST_F(ProjectCaptureTests, TheNameIsAnsweredAfterTheActionReturnedAndSavesWhatWasCaptured) {
    app(kNotes, "com.apple.Notes", "Notes");
    window(kNotes, "Shopping", left);
    startModel();
    alerts->holdAnswers = true;
    alerts->script(0, "Morning");
    model->captureProject();
    ASSERT_EQ(alerts->heldCount(), 1u);
    EXPECT_TRUE(model->projects().projects().empty());
    app(kMail, "com.apple.mail", "Mail");
    window(kMail, "Inbox", left);
    alerts->script(0, "Evening");
    model->captureProject();
    EXPECT_EQ(alerts->shown.size(), 2u);
    EXPECT_EQ(alerts->shown[1].informativeText.substr(0, 9), "2 windows");
    alerts->answerHeld();
    ASSERT_EQ(model->projects().projects().size(), 2u);
    EXPECT_EQ(model->projects().projects()[0].name, "Morning");
    EXPECT_EQ(model->projects().projects()[0].items.size(), 1u);
    EXPECT_EQ(model->projects().projects()[1].items.size(), 2u);

    alerts->script(0, "Late");
    model->captureProject();
    token.reset();
    model.reset();
    alerts->answerHeld();  // the model is gone: nothing to save into, and no crash
    EXPECT_EQ(alerts->heldCount(), 0u);
}

TEST_F(ProjectCaptureTests, NoWindowsNoDialog) {
    app(kNotes, "com.apple.Notes", "Notes");
    window(kNotes, "Minimized", left, [](SimWindow& w) { w.minimized = true; });
    startModel();
    model->captureProject();
    EXPECT_TRUE(alerts->shown.empty());
    EXPECT_EQ(results, (std::vector<std::optional<std::string>>{"No windows to capture"}));
}

TEST_F(ProjectCaptureTests, WithoutAccessThePermissionWindowOpensInstead) {
    app(kNotes, "com.apple.Notes", "Notes");
    window(kNotes, "Shopping", left);
    startModel();
    ax().setTrusted(false);
    model->checkTrust();
    const int before = permissionShows();
    model->captureProject();
    EXPECT_EQ(permissionShows(), before + 1);
    ASSERT_TRUE(windows->latest(OnboardingWindow::kTitle));
    EXPECT_TRUE(windows->latest(OnboardingWindow::kTitle)->isVisible());
    EXPECT_TRUE(alerts->shown.empty());
    EXPECT_TRUE(results.empty());
}

TEST_F(ProjectCaptureTests, ABrowserThatRefusesGivesApplicationItemsAndOneLogLine) {
    app(kSafari, "com.apple.Safari", "Safari");
    window(kSafari, "Docs", left, page("Docs", "https://docs.example.com/"));
    window(kSafari, "Report.pdf", right, document("file:///Users/ann/Report.pdf"));
    window(kSafari, "News", external, page("News", "https://news.example.com/"));
    scripting().refuseAutomation("com.apple.Safari");
    startModel();
    EXPECT_EQ(described(capturedItems()),
              (std::vector<std::string>{"app Safari", "file Safari /Users/ann/Report.pdf"}));
    // The empty answer is kept: Safari is asked once in the capture.
    EXPECT_EQ(captureLog(), (std::vector<std::string>{"capture: com.apple.Safari pages unavailable error -1743: Not "
                                                      "authorized to send Apple events to Safari."}));
    EXPECT_EQ(scripting().sources().size(), 1u);
}

TEST_F(ProjectCaptureTests, WithoutScriptingOnThisSystemBrowsersGiveApplicationItems) {
    app(kSafari, "com.apple.Safari", "Safari");
    app(kChrome, "com.google.Chrome", "Google Chrome");
    window(kSafari, "Docs", left, page("Docs", "https://docs.example.com/"));
    window(kChrome, "Plan", right, page("Plan", "https://plan.example.com/"));
    auto s = services();
    s.scripting = std::make_shared<LinuxScripting>();
    startModel(s);
    EXPECT_EQ(described(capturedItems()), (std::vector<std::string>{"app Safari", "app Google Chrome"}));
    const std::string unavailable = " pages unavailable error -1: Scripting other applications is not available on "
                                    "this system.";
    EXPECT_EQ(captureLog(), (std::vector<std::string>{"capture: com.apple.Safari" + unavailable,
                                                      "capture: com.google.Chrome" + unavailable}));
}

TEST_F(ProjectCaptureTests, OnlyTwoListsOfTitlesAndAddressesGivePages) {
    auto answering = std::make_shared<AnsweringScripting>();
    auto s = services();
    s.scripting = answering;
    startModel(s);
    ProjectCapture capture(*model);
    auto pairs = [](std::vector<std::optional<std::string>> titles, std::vector<std::optional<std::string>> urls) {
        return ScriptRun::answered(ScriptValue::list({texts(std::move(titles)), texts(std::move(urls))}));
    };
    struct Case {
        const char* what;
        ScriptRun answer;
        std::vector<Page> pages;
    } cases[] = {
        {"two lists", pairs({"A", "B"}, {"https://a.example/", "https://b.example/"}),
         {{"A", "https://a.example/"}, {"B", "https://b.example/"}}},
        {"missing or empty addresses left out, a missing title empty",
         pairs({"A", std::nullopt, "C", "D"}, {std::nullopt, "https://b.example/", "", "https://d.example/"}),
         {{"", "https://b.example/"}, {"D", "https://d.example/"}}},
        {"lists of unequal length", pairs({"A", "B", "C"}, {"https://a.example/"}), {{"A", "https://a.example/"}}},
        {"three lists",
         ScriptRun::answered(ScriptValue::list({texts({"A"}), texts({"https://a.example/"}), texts({"x"})})), {}},
        {"one list", ScriptRun::answered(ScriptValue::list({texts({"A"})})), {}},
        {"a text", ScriptRun::answered(ScriptValue::text("A")), {}},
        {"items that are not lists",
         ScriptRun::answered(ScriptValue::list({ScriptValue::text("A"), ScriptValue::text("https://a.example/")})), {}},
        {"missing value", ScriptRun::answered(ScriptValue::missing()), {}},
        {"not created", ScriptRun::notCreated(), {}},
    };
    for (const auto& c : cases) {
        answering->answer = c.answer;
        EXPECT_EQ(capture.browserTabs("com.apple.Safari"), c.pages) << c.what;
        EXPECT_EQ(capture.browserTabs("com.brave.Browser"), c.pages) << c.what;
    }
    // No script at all for other applications.
    answering->sources.clear();
    EXPECT_TRUE(capture.browserTabs("org.mozilla.firefox").empty());
    EXPECT_TRUE(answering->sources.empty());
    EXPECT_TRUE(captureLog().empty());
}

TEST_F(ProjectCaptureTests, MatchingAWindowTitleToAPage) {
    SimTextServices text;
    std::vector<Page> pages{{"Inbox (3) - Mail", "https://mail.example/"},
                            {"", "https://blank.example/"},
                            {"Über uns", "https://about.example/"},
                            {"Docs", "https://docs.example/"}};
    struct Case {
        const char* title;
        std::vector<Page> pages;
        std::optional<std::string> url;
    } cases[] = {
        {"docs", pages, "https://docs.example/"},                        // equal, case ignored
        {"ÜBER UNS", pages, "https://about.example/"},                   // beyond ASCII too
        {"Docs — Safari", pages, "https://docs.example/"},               // the window title holds the page title
        {"Inbox", pages, "https://mail.example/"},                       // the page title holds the window title
        {"Calendar", pages, std::nullopt},                               // several pages, none matches
        {"", pages, "https://blank.example/"},                           // equal: both empty
        {"", {pages[0], pages[3]}, std::nullopt},                        // an empty title is in no page's
        {"Anything", {{"Only", "https://only.example/"}}, "https://only.example/"},  // a single page
        {"Docs", {}, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ProjectCapture::matchBrowserTab(c.title, c.pages, text), c.url) << c.title;
    // An equal title wins over an earlier page that only contains it.
    EXPECT_EQ(ProjectCapture::matchBrowserTab(
                  "Mail", {{"Mail and more", "https://more.example/"}, {"MAIL", "https://mail.example/"}}, text),
              "https://mail.example/");
}

} // namespace
} // namespace qb
