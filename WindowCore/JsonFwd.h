#pragma once
// What a record's header needs to declare its JSON coding. The parser and the coders are in
// Json.h, which only the sources that encode or decode include: the full library is large
// and slow to compile.
#include <nlohmann/json_fwd.hpp>

#include <string>

namespace qb {

// Raw bytes, written as Base64 text.
struct Bytes {
    std::string data;
    bool operator==(const Bytes&) const = default;
};

namespace json {

using Json = nlohmann::json;

// Strict decoding and encoding of one value (defined in Json.h).
template <class T> T get(const Json& v);
template <class T> Json encodeValue(const T& v);

} // namespace json
} // namespace qb
