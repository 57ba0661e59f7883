#pragma once
// A record that uses every kind of value the store files hold, for tests of the JSON rules.
#include "WindowCore/Json.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qb::test {

enum class Shade { light, dark };

inline const json::EnumNames<Shade> kShadeNames{{{Shade::light, "light"}, {Shade::dark, "dark"}}};
inline void to_json(json::Json& j, Shade s) { j = kShadeNames.name(s); }
inline void from_json(const json::Json& j, Shade& s) { s = kShadeNames.decode(j); }

struct SampleItem {
    std::string path;
    std::optional<double> weight;
    bool operator==(const SampleItem&) const = default;
};

inline void to_json(json::Json& j, const SampleItem& r) {
    j = json::Json::object();
    j["path"] = json::encodeValue(r.path);
    json::setOptional(j, "weight", r.weight);
}
inline void from_json(const json::Json& j, SampleItem& r) {
    r.path = json::required<std::string>(j, "path");
    r.weight = json::optional<double>(j, "weight");
}

struct Sample {
    std::string name;
    double width = 0;
    int64_t count = 0;
    Date createdAt;
    Rect frame;
    Size size;
    UUID id;
    Bytes data;
    Shade shade = Shade::light;
    std::optional<std::string> nickname;
    std::optional<Shade> accent;
    std::vector<SampleItem> items;
    std::map<std::string, std::optional<int64_t>> shortcuts;
    bool operator==(const Sample&) const = default;
};

inline void to_json(json::Json& j, const Sample& r) {
    j = json::Json::object();
    j["name"] = json::encodeValue(r.name);
    j["width"] = json::encodeValue(r.width);
    j["count"] = json::encodeValue(r.count);
    j["createdAt"] = json::encodeValue(r.createdAt);
    j["frame"] = json::encodeValue(r.frame);
    j["size"] = json::encodeValue(r.size);
    j["id"] = json::encodeValue(r.id);
    j["data"] = json::encodeValue(r.data);
    j["shade"] = json::encodeValue(r.shade);
    json::setOptional(j, "nickname", r.nickname);
    json::setOptional(j, "accent", r.accent);
    j["items"] = json::encodeValue(r.items);
    j["shortcuts"] = json::encodeValue(r.shortcuts);
}
inline void from_json(const json::Json& j, Sample& r) {
    r.name = json::required<std::string>(j, "name");
    r.width = json::required<double>(j, "width");
    r.count = json::required<int64_t>(j, "count");
    r.createdAt = json::required<Date>(j, "createdAt");
    r.frame = json::required<Rect>(j, "frame");
    r.size = json::required<Size>(j, "size");
    r.id = json::required<UUID>(j, "id");
    r.data = json::required<Bytes>(j, "data");
    r.shade = json::required<Shade>(j, "shade");
    r.nickname = json::optional<std::string>(j, "nickname");
    r.accent = json::optional<Shade>(j, "accent");
    r.items = json::required<std::vector<SampleItem>>(j, "items");
    r.shortcuts = json::required<std::map<std::string, std::optional<int64_t>>>(j, "shortcuts");
}

// 2024-05-01T09:30:00Z
inline constexpr double kMay1st0930 = 1714555800;

inline Sample makeSample() {
    Sample s;
    s.name = "Work/Home";
    s.width = 120.5;
    s.count = 3;
    s.createdAt = Date{kMay1st0930};
    s.frame = Rect(10, -20, 800, 600);
    s.size = Size{1512, 982};
    s.id = *UUID::parse("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
    s.data = Bytes{"hi!?"};
    s.shade = Shade::dark;
    s.items = {{"/Users/x/notes.txt", std::nullopt}, {"b", 2.0}};
    s.shortcuts = {{"zone1", 18}, {"maximize", std::nullopt}};
    return s;
}

} // namespace qb::test
