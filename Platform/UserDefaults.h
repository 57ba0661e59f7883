#pragma once
// The user defaults: small typed values under text keys, read once at start and written
// on every change. A launch-argument domain ("-key value" on the command line) sits in
// front of the stored values and wins over them; writes go to the stored domain only.
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace qb {

// One stored value. Data is raw bytes; arrays hold values of any kind.
struct DefaultsValue;
using DefaultsArray = std::vector<DefaultsValue>;
struct DefaultsData {
    std::string bytes;
    bool operator==(const DefaultsData&) const = default;
};

struct DefaultsValue {
    std::variant<bool, int64_t, double, std::string, DefaultsData, DefaultsArray> v;

    DefaultsValue() : v(false) {}
    DefaultsValue(bool b) : v(b) {}
    DefaultsValue(int i) : v(int64_t(i)) {}
    DefaultsValue(int64_t i) : v(i) {}
    DefaultsValue(double d) : v(d) {}
    DefaultsValue(const char* s) : v(std::string(s)) {}
    DefaultsValue(std::string s) : v(std::move(s)) {}
    DefaultsValue(DefaultsData d) : v(std::move(d)) {}
    DefaultsValue(DefaultsArray a) : v(std::move(a)) {}

    bool isBool() const { return std::holds_alternative<bool>(v); }
    bool isNumber() const { return std::holds_alternative<int64_t>(v) || std::holds_alternative<double>(v); }
    bool isString() const { return std::holds_alternative<std::string>(v); }

    std::optional<bool> asBool() const;          // only a stored Boolean
    std::optional<double> asNumber() const;      // only a stored integer or real
    std::optional<std::string> asString() const; // only a stored text

    bool operator==(const DefaultsValue&) const = default;
};

// The Boolean accessor's reading of any value: a Boolean as it is, a number when not
// zero, a text when it starts (after blanks, a sign and zeros) with Y, y, T, t or 1-9.
bool defaultsBoolCoercion(const std::optional<DefaultsValue>& value);

// Launch arguments as a defaults domain: every "-key value" pair, later pairs winning.
// A value is a text, except the property-list forms <true/>, <false/>,
// <integer>N</integer>, <real>X</real> and a parenthesised list "(a, b)" of texts.
std::map<std::string, DefaultsValue> parseArgumentDomain(const std::vector<std::string>& arguments);

// The two domains every implementation keeps, and the rule between them. Not locked: the
// owner guards it.
struct DefaultsDomains {
    std::map<std::string, DefaultsValue> arguments;
    std::map<std::string, DefaultsValue> stored;

    std::optional<DefaultsValue> object(const std::string& key) const {
        if (auto it = arguments.find(key); it != arguments.end()) return it->second;
        if (auto it = stored.find(key); it != stored.end()) return it->second;
        return std::nullopt;
    }
    // Writes reach the stored domain only.
    void set(const std::string& key, std::optional<DefaultsValue> value) {
        if (value) stored[key] = std::move(*value);
        else stored.erase(key);
    }
};

class UserDefaults {
public:
    virtual ~UserDefaults() = default;

    // The value for the key: the argument domain first, then the stored one.
    virtual std::optional<DefaultsValue> object(const std::string& key) = 0;
    // Stores the value (or removes the key with none) in the persistent domain.
    virtual void set(const std::string& key, std::optional<DefaultsValue> value) = 0;

    bool boolValue(const std::string& key) { return defaultsBoolCoercion(object(key)); }
    std::optional<std::string> string(const std::string& key) {
        auto o = object(key);
        return o ? o->asString() : std::nullopt;
    }
    std::optional<double> number(const std::string& key) {
        auto o = object(key);
        return o ? o->asNumber() : std::nullopt;
    }
};


// ---- inline helpers (the platform folder is header-only) ------------------------------

inline std::optional<bool> DefaultsValue::asBool() const {
    if (auto b = std::get_if<bool>(&v)) return *b;
    return std::nullopt;
}
inline std::optional<double> DefaultsValue::asNumber() const {
    if (auto i = std::get_if<int64_t>(&v)) return double(*i);
    if (auto d = std::get_if<double>(&v)) return *d;
    return std::nullopt;
}
inline std::optional<std::string> DefaultsValue::asString() const {
    if (auto s = std::get_if<std::string>(&v)) return *s;
    return std::nullopt;
}

inline bool defaultsBoolCoercion(const std::optional<DefaultsValue>& value) {
    if (!value) return false;
    if (auto b = std::get_if<bool>(&value->v)) return *b;
    if (auto i = std::get_if<int64_t>(&value->v)) return *i != 0;
    if (auto d = std::get_if<double>(&value->v)) return *d != 0;
    if (auto s = std::get_if<std::string>(&value->v)) {
        size_t k = 0;
        while (k < s->size() && std::isspace(static_cast<unsigned char>((*s)[k]))) ++k;
        if (k < s->size() && ((*s)[k] == '+' || (*s)[k] == '-')) ++k;
        while (k < s->size() && (*s)[k] == '0') ++k;
        if (k >= s->size()) return false;
        char c = (*s)[k];
        return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
    }
    return false;
}

namespace detail {
inline DefaultsValue parseArgumentValue(const std::string& text) {
    auto between = [&](const char* open, const char* close) -> std::optional<std::string> {
        std::string o(open), c(close);
        if (text.size() >= o.size() + c.size() && text.compare(0, o.size(), o) == 0 &&
            text.compare(text.size() - c.size(), c.size(), c) == 0)
            return text.substr(o.size(), text.size() - o.size() - c.size());
        return std::nullopt;
    };
    if (text == "<true/>") return true;
    if (text == "<false/>") return false;
    if (auto n = between("<integer>", "</integer>")) {
        char* end = nullptr;
        long long i = std::strtoll(n->c_str(), &end, 10);
        if (!n->empty() && end && *end == 0) return int64_t(i);
    }
    if (auto n = between("<real>", "</real>")) {
        char* end = nullptr;
        double d = std::strtod(n->c_str(), &end);
        if (!n->empty() && end && *end == 0) return d;
    }
    if (auto list = between("(", ")")) {
        DefaultsArray items;
        std::string item;
        auto flush = [&] {
            size_t a = item.find_first_not_of(" \t\"");
            size_t b = item.find_last_not_of(" \t\"");
            if (a != std::string::npos) items.emplace_back(item.substr(a, b - a + 1));
            item.clear();
        };
        for (char c : *list) {
            if (c == ',') flush();
            else item += c;
        }
        flush();
        return items;
    }
    return text;
}
} // namespace detail

inline std::map<std::string, DefaultsValue> parseArgumentDomain(const std::vector<std::string>& arguments) {
    std::map<std::string, DefaultsValue> domain;
    for (size_t i = 0; i + 1 < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        if (a.size() < 2 || a[0] != '-' || a[1] == '-') continue;
        domain[a.substr(1)] = detail::parseArgumentValue(arguments[i + 1]);
        ++i;
    }
    return domain;
}

} // namespace qb
