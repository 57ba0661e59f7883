#include "Platform/Sim/SimScripting.h"

namespace qb {

namespace {

const std::string kSafariPages =
    "tell application id \"com.apple.Safari\" to get {name, URL of current tab} of every window";
const std::string kTellID = "tell application id \"";
const std::string kChromiumPagesTail = "\" to get {title of active tab, URL of active tab} of every window";
const std::string kSafariDocument = "tell application \"Safari\" to make new document with properties {URL:";

ScriptValue textOrMissing(const std::optional<std::string>& text) {
    return text ? ScriptValue::text(*text) : ScriptValue::missing();
}

} // namespace

SimScripting::SimScripting(std::shared_ptr<SimWorkspace> workspace, std::shared_ptr<SimAccessibility> accessibility)
    : workspace_(std::move(workspace)), ax_(std::move(accessibility)) {}

void SimScripting::refuseAutomation(const std::string& bundleID, bool refused) {
    std::lock_guard lock(mutex_);
    if (refused) refused_.insert(bundleID);
    else refused_.erase(bundleID);
}

void SimScripting::setScriptable(const std::string& bundleID, bool scriptable) {
    std::lock_guard lock(mutex_);
    if (scriptable) unscriptable_.erase(bundleID);
    else unscriptable_.insert(bundleID);
}

std::vector<std::string> SimScripting::sources() const {
    std::lock_guard lock(mutex_);
    return sources_;
}

bool SimScripting::scriptable(const std::string& bundleID) const {
    std::lock_guard lock(mutex_);
    return (bundleID == kSafari || bundleID == kChromium) && !unscriptable_.count(bundleID);
}

std::optional<ScriptRun> SimScripting::refusal(const std::string& bundleID, const std::string& name) const {
    std::lock_guard lock(mutex_);
    if (!refused_.count(bundleID)) return std::nullopt;
    return ScriptRun::failed({kNotAuthorized, "Not authorized to send Apple events to " + name + "."});
}

std::optional<SimScripting::Literal> SimScripting::readLiteral(const std::string& source, size_t start) {
    if (start >= source.size() || source[start] != '"') return std::nullopt;
    std::string text;
    for (size_t i = start + 1; i < source.size(); ++i) {
        char c = source[i];
        if (c == '"') return Literal{text, i + 1};
        if (c != '\\') {
            text += c;
            continue;
        }
        if (++i >= source.size()) return std::nullopt;
        switch (source[i]) {
        case '\\': text += '\\'; break;
        case '"': text += '"'; break;
        case 'n': text += '\n'; break;
        case 'r': text += '\r'; break;
        case 't': text += '\t'; break;
        default: return std::nullopt;
        }
    }
    return std::nullopt;
}

ScriptRun SimScripting::run(const std::string& source) {
    {
        std::lock_guard lock(mutex_);
        sources_.push_back(source);
    }
    if (source == kSafariPages) {
        if (!scriptable(kSafari)) return ScriptRun::notCreated();
        return readPages(kSafari, true);
    }
    if (source.rfind(kTellID, 0) == 0 && source.size() > kTellID.size() + kChromiumPagesTail.size() &&
        source.compare(source.size() - kChromiumPagesTail.size(), kChromiumPagesTail.size(), kChromiumPagesTail) == 0) {
        std::string bundleID =
            source.substr(kTellID.size(), source.size() - kTellID.size() - kChromiumPagesTail.size());
        // Only the Chromium browser has tabs to ask about.
        if (bundleID != kChromium || !scriptable(bundleID)) return ScriptRun::notCreated();
        return readPages(bundleID, false);
    }
    if (source.rfind(kSafariDocument, 0) == 0) {
        if (!scriptable(kSafari)) return ScriptRun::notCreated();
        return makeDocument(source, kSafariDocument.size());
    }
    return ScriptRun::notCreated();
}

ScriptRun SimScripting::readPages(const std::string& bundleID, bool safari) {
    std::optional<RunningApplication> running;
    for (const auto& app : workspace_->runningApplications())
        if (app.bundleIdentifier == bundleID) {
            running = app;
            break;
        }
    auto installed = workspace_->installed(bundleID);
    std::string name = running && running->localizedName ? *running->localizedName
                       : installed                        ? installed->name
                                                          : bundleID;
    if (auto refused = refusal(bundleID, name)) return *refused;
    ScriptValue::List titles, urls;
    std::optional<int> pid;
    if (running) pid = running->pid;
    if (pid)
        for (const auto& listed : ax_->listWindows()) {
            if (listed.pid != *pid) continue;
            const auto& page = listed.window.page;
            // Safari names a window by its title; the Chromium browser answers with its tab's.
            titles.push_back(safari ? textOrMissing(listed.window.title)
                                    : textOrMissing(page ? page->title : std::nullopt));
            urls.push_back(textOrMissing(page ? page->url : std::nullopt));
        }
    return ScriptRun::answered(ScriptValue::list({ScriptValue::list(std::move(titles)), ScriptValue::list(std::move(urls))}));
}

ScriptRun SimScripting::makeDocument(const std::string& source, size_t literalStart) {
    auto literal = readLiteral(source, literalStart);
    if (!literal || source.substr(literal->end) != "}")
        return ScriptRun::failed({kSyntaxError, "Expected “}” but found unknown token."});
    if (auto refused = refusal(kSafari, "Safari")) return *refused;
    auto safari = workspace_->showAddress(kSafari, literal->text, /*newWindow=*/true);
    if (!safari) return ScriptRun::failed({kApplicationNotFound, "Safari got an error: Application isn’t running."});
    return ScriptRun::answered(ScriptValue::text("document 1"));
}

} // namespace qb
