#pragma once
// Scripting on the simulated desktop. Two browsers answer: Safari ("com.apple.Safari") and
// one browser of the Chromium family ("com.google.Chrome"). They understand exactly three
// scripts: each one's read of the page its windows show (title and address, front window
// first), and Safari's new document at an address, which it reads from the script's string
// literal with the script language's escapes. No other script can be made. A test can have
// an application refuse automation (every script to it ends in an error) or make it
// unscriptable (no script to it can be made).
#include "Platform/Scripting.h"
#include "Platform/Sim/SimAccessibility.h"
#include "Platform/Sim/SimWorkspace.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace qb {

class SimScripting : public Scripting {
public:
    static constexpr const char* kSafari = "com.apple.Safari";
    static constexpr const char* kChromium = "com.google.Chrome";
    // The script language's errors as its applications report them.
    static constexpr int kNotAuthorized = -1743;
    static constexpr int kSyntaxError = -2741;
    static constexpr int kApplicationNotFound = -10814;

    SimScripting(std::shared_ptr<SimWorkspace> workspace, std::shared_ptr<SimAccessibility> accessibility);

    // ---- Test controls ----
    void refuseAutomation(const std::string& bundleID, bool refused = true);
    void setScriptable(const std::string& bundleID, bool scriptable);
    // Every source run, in order.
    std::vector<std::string> sources() const;

    ScriptRun run(const std::string& source) override;

    // The text of a string literal of the script language that starts at `start` (a double
    // quote), with its escapes read, and the position after its closing quote; none when
    // the literal is broken (no closing quote, an unknown escape).
    struct Literal {
        std::string text;
        size_t end = 0;
    };
    static std::optional<Literal> readLiteral(const std::string& source, size_t start);

private:
    ScriptRun readPages(const std::string& bundleID, bool safari);
    ScriptRun makeDocument(const std::string& source, size_t literalStart);
    // An error when the application refuses; none when the script may go to it.
    std::optional<ScriptRun> refusal(const std::string& bundleID, const std::string& name) const;
    bool scriptable(const std::string& bundleID) const;

    std::shared_ptr<SimWorkspace> workspace_;
    std::shared_ptr<SimAccessibility> ax_;
    mutable std::mutex mutex_;
    std::set<std::string> refused_;
    std::set<std::string> unscriptable_;
    std::vector<std::string> sources_;
};

} // namespace qb
