#pragma once
// The window server's private Spaces functions and the user preference values, as the
// Spaces reader sees them.
//
// The private functions live in a library opened at run time and are found by symbol name;
// a library that cannot be opened or a name it does not export means the function is not
// there. Their results, and preference values, are property-list value trees.
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace qb {

// One property-list value: dictionary, array, number, string, boolean or data.
class PlistValue {
public:
    using Dictionary = std::map<std::string, PlistValue>;
    using Array = std::vector<PlistValue>;
    // A number keeps the kind it was made with, as the platform's numbers do.
    struct Number {
        std::variant<int64_t, uint64_t, double> value;
        bool operator==(const Number&) const = default;
    };
    struct Data {
        std::string bytes;
        bool operator==(const Data&) const = default;
    };

    PlistValue() : v_(Dictionary{}) {}
    PlistValue(Dictionary d) : v_(std::move(d)) {}
    PlistValue(Array a) : v_(std::move(a)) {}
    PlistValue(Number n) : v_(n) {}
    PlistValue(Data d) : v_(std::move(d)) {}
    PlistValue(std::string s) : v_(std::move(s)) {}
    PlistValue(const char* s) : v_(std::string(s)) {}
    PlistValue(bool b) : v_(b) {}
    PlistValue(int v) : v_(Number{int64_t{v}}) {}
    PlistValue(int64_t v) : v_(Number{v}) {}
    PlistValue(uint32_t v) : v_(Number{uint64_t{v}}) {}
    PlistValue(uint64_t v) : v_(Number{v}) {}
    PlistValue(double v) : v_(Number{v}) {}

    static PlistValue dictionary(std::initializer_list<std::pair<const std::string, PlistValue>> entries) {
        return PlistValue(Dictionary(entries));
    }
    static PlistValue array(std::initializer_list<PlistValue> elements) { return PlistValue(Array(elements)); }

    const Dictionary* asDictionary() const { return std::get_if<Dictionary>(&v_); }
    const Array* asArray() const { return std::get_if<Array>(&v_); }
    const std::string* asString() const { return std::get_if<std::string>(&v_); }
    const Data* asData() const { return std::get_if<Data>(&v_); }
    const bool* asBool() const { return std::get_if<bool>(&v_); }
    const Number* asNumberValue() const { return std::get_if<Number>(&v_); }

    // True for numbers and booleans: on the platform a boolean is a number (0 or 1).
    bool isNumber() const { return asNumberValue() || asBool(); }
    // The number read as unsigned 64-bit (negative integers wrap as on the platform; a
    // fraction is dropped; a value out of range or not finite reads as 0). None when
    // this is not a number.
    std::optional<uint64_t> uint64Value() const {
        if (auto b = asBool()) return *b ? 1 : 0;
        auto n = asNumberValue();
        if (!n) return std::nullopt;
        if (auto i = std::get_if<int64_t>(&n->value)) return static_cast<uint64_t>(*i);
        if (auto u = std::get_if<uint64_t>(&n->value)) return *u;
        double d = std::get<double>(n->value);
        if (!std::isfinite(d) || d <= -9.2e18 || d >= 1.8e19) return uint64_t{0};
        return d < 0 ? static_cast<uint64_t>(static_cast<int64_t>(d)) : static_cast<uint64_t>(d);
    }
    // The number read as signed 64-bit (large unsigned values wrap; see uint64Value).
    std::optional<int64_t> int64Value() const {
        if (auto n = asNumberValue(); n && std::holds_alternative<double>(n->value)) {
            double d = std::get<double>(n->value);
            if (!std::isfinite(d) || d <= -9.2e18 || d >= 9.2e18) return int64_t{0};
            return static_cast<int64_t>(d);
        }
        auto u = uint64Value();
        if (!u) return std::nullopt;
        return static_cast<int64_t>(*u);
    }
    // A number reads as true when it is not zero.
    std::optional<bool> boolValue() const {
        if (auto b = asBool()) return *b;
        auto n = asNumberValue();
        if (!n) return std::nullopt;
        if (auto d = std::get_if<double>(&n->value)) return *d != 0;
        return uint64Value() != uint64_t{0};
    }

    // The value under a key of a dictionary; none when this is not a dictionary or the
    // key is missing.
    const PlistValue* find(const std::string& key) const {
        auto d = asDictionary();
        if (!d) return nullptr;
        auto it = d->find(key);
        return it == d->end() ? nullptr : &it->second;
    }

    bool operator==(const PlistValue&) const = default;

private:
    std::variant<Dictionary, Array, Number, Data, std::string, bool> v_;
};

// The private functions by role. A connection identifier is 32-bit.
using MainConnectionFunction = std::function<int32_t()>;
// Called with the connection: an array of display dictionaries, or nothing.
using CopyManagedDisplaySpacesFunction = std::function<std::optional<PlistValue>(int32_t connection)>;
// Called with the connection, a selector mask and an array of window numbers: an array of
// Space identifiers, or nothing.
using CopySpacesForWindowsFunction =
    std::function<std::optional<PlistValue>(int32_t connection, int32_t mask, const PlistValue& windows)>;

// What a symbol name resolves to. Returned results belong to the caller.
using SpacesSymbol =
    std::variant<MainConnectionFunction, CopyManagedDisplaySpacesFunction, CopySpacesForWindowsFunction>;

// An opened library: looks functions up by name.
class SpacesLibrary {
public:
    virtual ~SpacesLibrary() = default;
    // None when the library exports no such name.
    virtual std::optional<SpacesSymbol> symbol(const std::string& name) = 0;
};

class SpacesServices {
public:
    virtual ~SpacesServices() = default;
    // Opens a library by path, binding every symbol at once; none when it cannot be opened.
    virtual std::shared_ptr<SpacesLibrary> openLibrary(const std::string& path) = 0;
    // The value under a key of a user-defaults suite; none when the suite or the key is missing.
    virtual std::optional<PlistValue> userDefault(const std::string& suite, const std::string& key) = 0;
};

} // namespace qb
