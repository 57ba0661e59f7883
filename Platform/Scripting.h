#pragma once
// Scripting other applications: a script source in the platform's script language, sent to
// the application it names, answers with a value, with an error, or cannot be made into a
// script at all.
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace qb {

// A value a script answers with: a missing value, a text, or a list of values.
struct ScriptValue {
    using List = std::vector<ScriptValue>;
    std::variant<std::monostate, std::string, List> value;

    static ScriptValue missing() { return {}; }
    static ScriptValue text(std::string s) { return {std::move(s)}; }
    static ScriptValue list(List items) { return {std::move(items)}; }

    bool isMissing() const { return std::holds_alternative<std::monostate>(value); }
    // None when the value is not of that kind.
    const std::string* asText() const { return std::get_if<std::string>(&value); }
    const List* asList() const { return std::get_if<List>(&value); }
    bool operator==(const ScriptValue&) const = default;
};

struct ScriptError {
    int number = 0;
    std::string message;
    bool operator==(const ScriptError&) const = default;
    // The error as log lines show it: "error -1743: Not authorized …".
    std::string description() const { return "error " + std::to_string(number) + ": " + message; }
};

// The end of one script run.
struct ScriptRun {
    enum class Kind { notCreated, error, result };
    Kind kind = Kind::notCreated;
    std::optional<ScriptError> error;  // with `error`
    ScriptValue result;                // with `result`

    static ScriptRun notCreated() { return {}; }
    static ScriptRun failed(ScriptError e) { return {Kind::error, std::move(e), {}}; }
    static ScriptRun answered(ScriptValue v) { return {Kind::result, std::nullopt, std::move(v)}; }
    bool operator==(const ScriptRun&) const = default;
};

class Scripting {
public:
    virtual ~Scripting() = default;

    // Makes a script of the source and runs it; blocks the caller until the application
    // answered.
    virtual ScriptRun run(const std::string& source) = 0;
};

} // namespace qb
