#include "Platform/Sim/SimScripting.h"
#include "Support/SimWindowDesktop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qb {
namespace {

const std::string kSafariPages =
    "tell application id \"com.apple.Safari\" to get {name, URL of current tab} of every window";
std::string chromiumPages(const std::string& bundleID) {
    return "tell application id \"" + bundleID + "\" to get {title of active tab, URL of active tab} of every window";
}
std::string newDocument(const std::string& literalBody) {
    return "tell application \"Safari\" to make new document with properties {URL:\"" + literalBody + "\"}";
}

ScriptValue texts(std::vector<std::optional<std::string>> items) {
    ScriptValue::List list;
    for (auto& i : items) list.push_back(i ? ScriptValue::text(*i) : ScriptValue::missing());
    return ScriptValue::list(std::move(list));
}

class SimScriptingTest : public ::testing::Test {
protected:
    SimScriptingTest() {
        desk.workspace->connectDesktop(desk.loop, desk.ax);
        desk.workspace->install({"com.apple.Safari", "Safari", "/Applications/Safari.app"});
        desk.workspace->install({"com.google.Chrome", "Google Chrome", "/Applications/Google Chrome.app"});
    }
    SimWindowID browserWindow(int pid, std::optional<std::string> title, std::optional<SimPage> page) {
        SimWindow w;
        w.title = std::move(title);
        w.frame = Rect(0, 0, 800, 600);
        w.page = std::move(page);
        return desk.ax->addWindow(pid, w);
    }

    test::SimWindowDesktop desk;
    SimScripting scripting{desk.workspace, desk.ax};
};

TEST_F(SimScriptingTest, BrowsersAnswerWithThePagesOfTheirWindowsFrontFirst) {
    desk.addApp(10, "com.apple.Safari", "Safari");
    browserWindow(10, "Docs", SimPage{"Docs", "https://docs.example.com/"});
    browserWindow(10, "Untitled", SimPage{std::nullopt, std::nullopt});  // a new, empty tab
    desk.addApp(11, "com.google.Chrome", "Google Chrome");
    browserWindow(11, "Mail - Google Chrome", SimPage{"Mail", "https://mail.example.com/"});

    EXPECT_EQ(scripting.run(kSafariPages),
              ScriptRun::answered(ScriptValue::list(
                  {texts({"Untitled", "Docs"}), texts({std::nullopt, "https://docs.example.com/"})})));
    // The Chromium browser names the page by its tab, not by its window.
    EXPECT_EQ(scripting.run(chromiumPages("com.google.Chrome")),
              ScriptRun::answered(ScriptValue::list({texts({"Mail"}), texts({"https://mail.example.com/"})})));
    EXPECT_EQ(scripting.sources(), (std::vector<std::string>{kSafariPages, chromiumPages("com.google.Chrome")}));
}

TEST_F(SimScriptingTest, NoOtherScriptCanBeMade) {
    desk.addApp(10, "com.apple.Safari", "Safari");
    desk.addApp(12, "com.vivaldi.Vivaldi", "Vivaldi");
    const std::string sources[] = {
        chromiumPages("com.vivaldi.Vivaldi"),  // a Chromium browser the desktop does not script
        chromiumPages("com.apple.Safari"),     // Safari has no active tab to ask about
        "tell application id \"com.apple.Safari\" to get name of every window",
        "tell application \"Safari\" to quit",
        "",
    };
    for (const auto& s : sources) EXPECT_EQ(scripting.run(s).kind, ScriptRun::Kind::notCreated) << s;

    scripting.setScriptable("com.apple.Safari", false);
    EXPECT_EQ(scripting.run(kSafariPages).kind, ScriptRun::Kind::notCreated);
    EXPECT_EQ(scripting.run(newDocument("https://example.com")).kind, ScriptRun::Kind::notCreated);
    scripting.setScriptable("com.apple.Safari", true);
    EXPECT_EQ(scripting.run(kSafariPages).kind, ScriptRun::Kind::result);
}

TEST_F(SimScriptingTest, AnApplicationThatRefusesAutomationAnswersWithAnError) {
    desk.addApp(10, "com.apple.Safari", "Safari");
    desk.addApp(11, "com.google.Chrome", "Google Chrome");
    scripting.refuseAutomation("com.apple.Safari");
    ScriptRun refused = scripting.run(kSafariPages);
    EXPECT_EQ(refused, ScriptRun::failed({-1743, "Not authorized to send Apple events to Safari."}));
    EXPECT_EQ(refused.error->description(), "error -1743: Not authorized to send Apple events to Safari.");
    EXPECT_EQ(scripting.run(newDocument("https://example.com")).kind, ScriptRun::Kind::error);
    EXPECT_TRUE(desk.ax->listWindows().empty());
    // The others still answer.
    EXPECT_EQ(scripting.run(chromiumPages("com.google.Chrome")).kind, ScriptRun::Kind::result);
    scripting.refuseAutomation("com.apple.Safari", false);
    EXPECT_EQ(scripting.run(kSafariPages).kind, ScriptRun::Kind::result);
}

TEST_F(SimScriptingTest, StringLiteralsAreReadWithTheLanguagesEscapes) {
    struct Case {
        std::string literal;
        std::optional<std::string> text;
    } cases[] = {
        {R"("plain")", "plain"},
        {R"("a\\b")", R"(a\b)"},
        {R"("say \"hi\"")", R"(say "hi")"},
        {R"("tab\there")", "tab\there"},
        {R"("line\nbreak")", "line\nbreak"},
        {R"("")", ""},
        {R"("unknown \q")", std::nullopt},
        {R"("ends in a backslash\")", std::nullopt},  // the escaped quote does not close it
        {R"("never closed)", std::nullopt},
        {R"(no quote)", std::nullopt},
    };
    for (const auto& c : cases) {
        auto read = SimScripting::readLiteral(c.literal, 0);
        EXPECT_EQ(read ? std::optional<std::string>(read->text) : std::nullopt, c.text) << c.literal;
        if (read) {
            EXPECT_EQ(read->end, c.literal.size()) << c.literal;
        }
    }
}

TEST_F(SimScriptingTest, SafariOpensANewDocumentAtTheAddressItRead) {
    desk.addApp(10, "com.apple.Safari", "Safari");
    desk.workspace->setPageTitle(R"(https://example.com/a\b)", "Backslash Page");
    ScriptRun run = scripting.run(newDocument(R"(https://example.com/a\\b)"));
    EXPECT_EQ(run.kind, ScriptRun::Kind::result);
    // The document's window comes after one look at Safari's windows, titled by its page.
    ASSERT_EQ(desk.ax->pendingWindowCount(10), 1u);
    desk.ax->copyAttributeValue(desk.ax->applicationElement(10), ax::kWindows);
    auto windows = desk.ax->listWindows();
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0].window.title, "Backslash Page");
    EXPECT_EQ(windows[0].window.page, (SimPage{"Backslash Page", R"(https://example.com/a\b)"}));
}

TEST_F(SimScriptingTest, ABrokenLiteralIsASyntaxErrorAndOpensNothing) {
    desk.addApp(10, "com.apple.Safari", "Safari");
    for (const std::string body : {R"(https://example.com/a\)", R"(https://example.com/"x")", R"(a\qb)"}) {
        ScriptRun run = scripting.run(newDocument(body));
        EXPECT_EQ(run.kind, ScriptRun::Kind::error) << body;
        if (run.error) {
            EXPECT_EQ(run.error->number, SimScripting::kSyntaxError) << body;
        }
    }
    EXPECT_EQ(desk.ax->pendingWindowCount(10), 0u);
}

TEST_F(SimScriptingTest, ANewDocumentStartsSafariWhenItDoesNotRun) {
    ScriptRun run = scripting.run(newDocument("https://example.com/"));
    EXPECT_EQ(run.kind, ScriptRun::Kind::result);
    auto apps = desk.workspace->runningApplications();
    ASSERT_EQ(apps.size(), 1u);
    EXPECT_EQ(apps[0].bundleIdentifier, "com.apple.Safari");
    EXPECT_EQ(desk.ax->pendingWindowCount(apps[0].pid), 1u);

    desk.workspace->uninstall("com.apple.Safari");
    desk.workspace->terminate(apps[0].pid);
    EXPECT_EQ(scripting.run(newDocument("https://example.com/")).kind, ScriptRun::Kind::error);
}

} // namespace
} // namespace qb
