#pragma once
// JSON coding shared by every store file.
//
// Rules of the store files: keys sorted at every level (nlohmann's object is an ordered
// map), pretty printed, "/" written as "\/", dates in ISO 8601 UTC with whole seconds,
// rectangles as [[x, y], [width, height]], sizes and points as pairs, UUIDs upper-case,
// bytes as Base64. A missing required key, a value of the wrong type or an unknown
// enumeration string makes the whole file undecodable; extra keys are ignored; absent
// optional fields are left out. Non-finite numbers are refused when encoding.
//
// Records implement the usual ADL pair in their own namespace:
//     void to_json(qb::json::Json& j, const Rec& r);    // build with Json::object()
//     void from_json(const qb::json::Json& j, Rec& r);   // read with required/optional
#include "Platform/Result.h"
#include "Platform/Types.h"
#include "WindowCore/JsonFwd.h"
#include "WindowCore/UUID.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace qb {

namespace json {

// Thrown while decoding; JSONFile turns it into the file's error description.
// `missing` marks a required value that is absent or null.
struct DecodingError : std::runtime_error {
    explicit DecodingError(const std::string& what, bool missing = false)
        : std::runtime_error(what), missing(missing) {}
    bool missing = false;
};

std::string base64Encode(const std::string& bytes);
std::optional<std::string> base64Decode(const std::string& text);

// "2024-05-01T09:30:00Z" (whole seconds, fractions dropped).
std::string iso8601(Date date);
// Accepts "Z" or a "+hh:mm" / "-hh:mm" offset; none for anything else.
std::optional<Date> parseISO8601(const std::string& text);

// Pretty, sorted, slash-escaped text, with U+FFFD for each byte that is not UTF-8; fails on a
// non-finite number.
Result<std::string> encode(const Json& value);
// Parses text; fails with a description on malformed JSON.
Result<Json> parse(const std::string& text);

template <class T> struct Coder;  // strict decoding of one value

template <class T>
T get(const Json& v) { return Coder<T>::decode(v); }

// A required key: missing or null is an error.
template <class T>
T required(const Json& obj, const char* key) {
    if (!obj.is_object()) throw DecodingError("Expected an object.");
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null())
        throw DecodingError(std::string("No value associated with key \"") + key + "\".", true);
    try {
        return get<T>(*it);
    } catch (const DecodingError& e) {
        throw DecodingError(std::string("Key \"") + key + "\": " + e.what(), e.missing);
    }
}

// An optional key: missing or null gives none; a present value must decode.
template <class T>
std::optional<T> optional(const Json& obj, const char* key) {
    if (!obj.is_object()) throw DecodingError("Expected an object.");
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return std::nullopt;
    try {
        return get<T>(*it);
    } catch (const DecodingError& e) {
        throw DecodingError(std::string("Key \"") + key + "\": " + e.what(), e.missing);
    }
}

template <class T> Json encodeValue(const T& v);

// Writes the key only when the value is present.
template <class T>
void setOptional(Json& obj, const char* key, const std::optional<T>& v) {
    if (v) obj[key] = encodeValue(*v);
}

// Enumerations stored by their case names: a table of (value, name) pairs.
template <class E>
struct EnumNames {
    std::vector<std::pair<E, const char*>> cases;
    const char* name(E e) const {
        for (auto& [v, n] : cases) if (v == e) return n;
        return "";
    }
    std::optional<E> value(const std::string& s) const {
        for (auto& [v, n] : cases) if (s == n) return v;
        return std::nullopt;
    }
    E decode(const Json& j) const {
        if (!j.is_string()) throw DecodingError("Expected a string for an enumeration.");
        auto v = value(j.get<std::string>());
        if (!v) throw DecodingError("Cannot initialize from invalid String value " + j.get<std::string>());
        return *v;
    }
};

// ---- Coders ---------------------------------------------------------------------------

template <class T>
struct Coder {
    // Records and enumerations: their own from_json (found by ADL through nlohmann).
    static T decode(const Json& v) {
        try {
            return v.get<T>();
        } catch (const nlohmann::json::exception& e) {
            throw DecodingError(e.what());
        }
    }
    static Json encode(const T& v) { return Json(v); }
};

template <>
struct Coder<bool> {
    static bool decode(const Json& v) {
        if (!v.is_boolean()) throw DecodingError("Expected to decode Bool.");
        return v.get<bool>();
    }
    static Json encode(bool v) { return v; }
};

template <>
struct Coder<double> {
    static double decode(const Json& v) {
        if (!v.is_number()) throw DecodingError("Expected to decode Double.");
        return v.get<double>();
    }
    static Json encode(double v) { return v; }
};

template <class I>
    requires(std::is_integral_v<I> && !std::is_same_v<I, bool>)
struct Coder<I> {
    static I decode(const Json& v) {
        if (v.is_number_unsigned()) {
            auto u = v.get<uint64_t>();
            if (u > static_cast<uint64_t>(std::numeric_limits<I>::max()))
                throw DecodingError("Number does not fit.");
            return static_cast<I>(u);
        }
        if (v.is_number_integer()) {
            auto s = v.get<int64_t>();
            if constexpr (std::is_unsigned_v<I>) {
                if (s < 0) throw DecodingError("Number does not fit.");
                if (static_cast<uint64_t>(s) > static_cast<uint64_t>(std::numeric_limits<I>::max()))
                    throw DecodingError("Number does not fit.");
            } else {
                if (s < static_cast<int64_t>(std::numeric_limits<I>::min()) ||
                    s > static_cast<int64_t>(std::numeric_limits<I>::max()))
                    throw DecodingError("Number does not fit.");
            }
            return static_cast<I>(s);
        }
        if (v.is_number_float()) {
            double d = v.get<double>();
            // A whole number written with a fraction part (1.0) still reads as an integer.
            // Bounds exact in double: [min, max + 1) (max itself may round up to max + 1).
            constexpr double lo = static_cast<double>(std::numeric_limits<I>::min());
            constexpr double hiExclusive =
                std::is_signed_v<I> ? -lo : 2.0 * static_cast<double>((std::numeric_limits<I>::max() >> 1) + 1);
            if (std::isfinite(d) && std::trunc(d) == d && d >= lo && d < hiExclusive)
                return static_cast<I>(d);
            throw DecodingError("Parsed JSON number does not fit.");
        }
        throw DecodingError("Expected to decode an integer.");
    }
    static Json encode(I v) { return v; }
};

template <>
struct Coder<std::string> {
    static std::string decode(const Json& v) {
        if (!v.is_string()) throw DecodingError("Expected to decode String.");
        return v.get<std::string>();
    }
    static Json encode(const std::string& v) { return v; }
};

template <>
struct Coder<Date> {
    static Date decode(const Json& v) {
        if (!v.is_string()) throw DecodingError("Expected date string to be ISO8601-formatted.");
        auto d = parseISO8601(v.get<std::string>());
        if (!d) throw DecodingError("Expected date string to be ISO8601-formatted.");
        return *d;
    }
    static Json encode(Date v) { return iso8601(v); }
};

template <>
struct Coder<UUID> {
    static UUID decode(const Json& v) {
        if (!v.is_string()) throw DecodingError("Expected to decode UUID.");
        auto u = UUID::parse(v.get<std::string>());
        if (!u) throw DecodingError("Attempted to decode UUID from invalid UUID string.");
        return *u;
    }
    static Json encode(const UUID& v) { return v.text; }
};

template <>
struct Coder<Bytes> {
    static Bytes decode(const Json& v) {
        if (!v.is_string()) throw DecodingError("Expected to decode Data.");
        auto d = base64Decode(v.get<std::string>());
        if (!d) throw DecodingError("Encountered Data is not valid Base64.");
        return Bytes{*d};
    }
    static Json encode(const Bytes& v) { return base64Encode(v.data); }
};

template <>
struct Coder<Point> {
    static Point decode(const Json& v) {
        if (!v.is_array() || v.size() != 2) throw DecodingError("Expected a point [x, y].");
        return {get<double>(v[0]), get<double>(v[1])};
    }
    static Json encode(Point p) { return Json::array({p.x, p.y}); }
};

template <>
struct Coder<Size> {
    static Size decode(const Json& v) {
        if (!v.is_array() || v.size() != 2) throw DecodingError("Expected a size [width, height].");
        return {get<double>(v[0]), get<double>(v[1])};
    }
    static Json encode(Size s) { return Json::array({s.width, s.height}); }
};

template <>
struct Coder<Rect> {
    static Rect decode(const Json& v) {
        if (!v.is_array() || v.size() != 2) throw DecodingError("Expected a rectangle [[x, y], [width, height]].");
        return {Coder<Point>::decode(v[0]), Coder<Size>::decode(v[1])};
    }
    static Json encode(const Rect& r) { return Json::array({Coder<Point>::encode(r.origin), Coder<Size>::encode(r.size)}); }
};

template <class T>
struct Coder<std::optional<T>> {
    static std::optional<T> decode(const Json& v) {
        if (v.is_null()) return std::nullopt;
        return get<T>(v);
    }
    // Inside maps and lists an absent value is written as null.
    static Json encode(const std::optional<T>& v) { return v ? encodeValue(*v) : Json(nullptr); }
};

template <class T>
struct Coder<std::vector<T>> {
    static std::vector<T> decode(const Json& v) {
        if (!v.is_array()) throw DecodingError("Expected to decode Array.");
        std::vector<T> out;
        out.reserve(v.size());
        for (const auto& e : v) out.push_back(get<T>(e));
        return out;
    }
    static Json encode(const std::vector<T>& v) {
        Json a = Json::array();
        for (const auto& e : v) a.push_back(encodeValue(e));
        return a;
    }
};

template <class T>
struct Coder<std::map<std::string, T>> {
    static std::map<std::string, T> decode(const Json& v) {
        if (!v.is_object()) throw DecodingError("Expected to decode Dictionary.");
        std::map<std::string, T> out;
        for (auto it = v.begin(); it != v.end(); ++it) out.emplace(it.key(), get<T>(it.value()));
        return out;
    }
    static Json encode(const std::map<std::string, T>& m) {
        Json o = Json::object();
        for (const auto& [k, e] : m) o[k] = encodeValue(e);
        return o;
    }
};

template <class T>
Json encodeValue(const T& v) { return Coder<T>::encode(v); }

} // namespace json
} // namespace qb
