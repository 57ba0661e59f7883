#include "WindowCore/FileUserDefaults.h"

#include "WindowCore/JSONFile.h"

#include <cmath>
#include <utility>

namespace qb {

namespace {
using Json = json::Json;

// Data is written as {"data": "<hex>"} so that it reads back as data, not as text.
constexpr const char* kDataKey = "data";

std::string toHex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::optional<std::string> fromHex(const std::string& hex) {
    if (hex.size() % 2) return std::nullopt;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    for (size_t i = 0; i < hex.size(); i += 2) {
        int a = nibble(hex[i]), b = nibble(hex[i + 1]);
        if (a < 0 || b < 0) return std::nullopt;
        out += char(a * 16 + b);
    }
    return out;
}

std::optional<DefaultsValue> decode(const Json& j) {
    if (j.is_boolean()) return DefaultsValue(j.get<bool>());
    if (j.is_number_integer()) return DefaultsValue(j.get<int64_t>());
    if (j.is_number_unsigned()) return DefaultsValue(int64_t(j.get<uint64_t>()));
    if (j.is_number_float()) return DefaultsValue(j.get<double>());
    if (j.is_string()) return DefaultsValue(j.get<std::string>());
    if (j.is_array()) {
        DefaultsArray items;
        for (auto& e : j)
            if (auto v = decode(e)) items.push_back(*v);
        return DefaultsValue(std::move(items));
    }
    if (j.is_object() && j.size() == 1 && j.contains(kDataKey) && j[kDataKey].is_string()) {
        if (auto bytes = fromHex(j[kDataKey].get<std::string>())) return DefaultsValue(DefaultsData{*bytes});
    }
    return std::nullopt;
}

Json encode(const DefaultsValue& v) {
    return std::visit(
        [](const auto& x) -> Json {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, DefaultsData>) {
                return Json{{kDataKey, toHex(x.bytes)}};
            } else if constexpr (std::is_same_v<T, DefaultsArray>) {
                Json a = Json::array();
                for (auto& e : x) a.push_back(encode(e));
                return a;
            } else if constexpr (std::is_same_v<T, double>) {
                return std::isfinite(x) ? Json(x) : Json(nullptr);
            } else {
                return Json(x);
            }
        },
        v.v);
}
// True when no array or object lies more than `limit` levels deep. Walks without recursion,
// so that a hostile file cannot exhaust the stack here either.
bool nestsAtMost(const Json& root, int limit) {
    std::vector<std::pair<const Json*, int>> pending{{&root, 0}};
    while (!pending.empty()) {
        auto [value, depth] = pending.back();
        pending.pop_back();
        if (!value->is_structured()) continue;
        if (depth >= limit) return false;
        for (const auto& child : *value) pending.push_back({&child, depth + 1});
    }
    return true;
}
} // namespace

FileUserDefaults::FileUserDefaults(std::shared_ptr<FileSystem> fs, std::filesystem::path file,
                                   const std::vector<std::string>& launchArguments)
    : fs_(std::move(fs)), file_(std::move(file)), domains_{parseArgumentDomain(launchArguments), {}} {
    auto doc = jsonfile::loadJson(
        *fs_, file_,
        [](const Json& d) {
            if (!d.is_object()) throw json::DecodingError("Expected to decode a dictionary but found another value.");
            if (!nestsAtMost(d, kMaxNesting + 1))
                throw json::DecodingError("Values nest more than " + std::to_string(kMaxNesting) + " levels deep.");
        },
        fileState_);
    if (!doc) return;  // no file, an unreadable one, or one set aside: nothing stored
    for (auto it = doc->begin(); it != doc->end(); ++it) {
        if (auto v = decode(it.value())) domains_.stored[it.key()] = *v;
        asRead_[it.key()] = std::move(it.value());
    }
}

std::optional<DefaultsValue> FileUserDefaults::object(const std::string& key) {
    std::lock_guard lock(mutex_);
    return domains_.object(key);
}

void FileUserDefaults::set(const std::string& key, std::optional<DefaultsValue> value) {
    std::lock_guard lock(mutex_);
    domains_.set(key, std::move(value));
    asRead_.erase(key);
    save();
}

void FileUserDefaults::save() {
    Json doc = Json::object();
    for (const auto& [k, v] : asRead_) doc[k] = v;
    for (const auto& [k, v] : domains_.stored)
        if (!asRead_.count(k)) doc[k] = encode(v);
    // A failure is logged; the values stay in memory and the next change tries again.
    jsonfile::saveJson(*fs_, file_, doc, fileState_);
}

} // namespace qb
