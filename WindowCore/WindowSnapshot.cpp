#include "WindowCore/WindowSnapshot.h"

#include "Platform/Utf8.h"

#include "WindowCore/Geometry.h"
#include "WindowCore/Json.h"
#include "WindowCore/MonitorRegistry.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace qb {

namespace {

void combine(size_t& seed, size_t value) { seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); }
// +0 and −0 compare equal, so they must hash alike.
size_t hashDouble(double d) { return std::hash<double>{}(d + 0.0); }

} // namespace

size_t WindowRecord::hash() const {
    size_t h = 0;
    combine(h, std::hash<std::string>{}(bundleID));
    combine(h, std::hash<std::string>{}(appName));
    combine(h, std::hash<std::string>{}(title));
    combine(h, windowNumber ? std::hash<uint32_t>{}(*windowNumber) + 1 : 0);
    combine(h, std::hash<std::string>{}(monitorID));
    Rect r = relativeFrame.standardized();
    combine(h, hashDouble(r.x()));
    combine(h, hashDouble(r.y()));
    combine(h, hashDouble(r.size.width));
    combine(h, hashDouble(r.size.height));
    combine(h, hashDouble(monitorSize.width));
    combine(h, hashDouble(monitorSize.height));
    return h;
}

size_t storedBytesBound(const std::string& text) {
    size_t n = 2;  // the quotes
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        char32_t code;
        if (c == '"' || c == '\\' || c == '/' || c == '\b' || c == '\f' || c == '\n' || c == '\r' || c == '\t') n += 2;
        else if (c < 0x20) n += 6;  // \u00XX
        else if (c < 0x80) n += 1;
        else if (const size_t length = utf8::decode(text, i, code)) n += length, i += length - 1;
        else n += 3;  // a stray byte is written as U+FFFD
        ++i;
    }
    return n;
}

namespace {
// Everything of a record but its texts and numbers, as deep as records lie in any store
// file ("snapshots.json"): 21 lines with their indentation, commas, brackets and keys.
constexpr size_t kRecordFixedBytes = 390;
// A snapshot without its records and texts: its lines, keys and the date.
constexpr size_t kSnapshotFixedBytes = 160;

// A whole number is written with ".0"; anything else in at most 24 characters
// ("-1.7976931348623157e+308").
size_t numberBytesBound(double x) {
    if (!(std::abs(x) < 1e15) || x != std::floor(x)) return 24;
    size_t digits = 1;
    for (double rest = std::abs(x); rest >= 10; rest /= 10) ++digits;
    return digits + 2 + (std::signbit(x) ? 1 : 0);
}
} // namespace

size_t WindowRecord::storedBytesBound() const {
    const Rect& r = relativeFrame;
    return kRecordFixedBytes + qb::storedBytesBound(bundleID) + qb::storedBytesBound(appName) +
           qb::storedBytesBound(title) + qb::storedBytesBound(monitorID) + numberBytesBound(r.x()) +
           numberBytesBound(r.y()) + numberBytesBound(r.size.width) + numberBytesBound(r.size.height) +
           numberBytesBound(monitorSize.width) + numberBytesBound(monitorSize.height) +
           (windowNumber ? std::to_string(*windowNumber).size() : 0);
}

size_t WindowSnapshot::storedBytesBound() const {
    size_t n = kSnapshotFixedBytes + qb::storedBytesBound(configurationKey) + qb::storedBytesBound(reason);
    for (const auto& r : records) n += r.storedBytesBound();
    return n;
}

WindowSnapshot WindowSnapshot::make(const std::vector<WindowDescriptor>& windows, const std::vector<Display>& displays,
                                   const std::string& reason, Date takenAt) {
    WindowSnapshot snapshot{takenAt, MonitorConfiguration(displays).key(), reason, {}};
    const double H = Geometry::primaryHeight(displays);
    for (const auto& w : windows) {
        if (w.isMinimized || w.isFullscreen) continue;
        auto display = Geometry::display(Geometry::flipped(w.frame, H), displays);
        if (!display) continue;
        const Rect D = Geometry::flipped(display->frame, H);
        Rect relative = w.frame;
        relative.origin = {w.frame.x() - D.minX(), w.frame.y() - D.minY()};
        snapshot.records.push_back(WindowRecord{w.bundleID, w.appName, w.title, w.windowNumber, display->monitorID,
                                                relative, {display->frame.width(), display->frame.height()}});
    }
    return snapshot;
}

void to_json(json::Json& j, const WindowRecord& r) {
    j = json::Json::object();
    j["bundleID"] = r.bundleID;
    j["appName"] = r.appName;
    j["title"] = r.title;
    json::setOptional(j, "windowNumber", r.windowNumber);
    j["monitorID"] = r.monitorID;
    j["relativeFrame"] = json::encodeValue(r.relativeFrame);
    j["monitorSize"] = json::encodeValue(r.monitorSize);
}

void from_json(const json::Json& j, WindowRecord& r) {
    r.bundleID = json::required<std::string>(j, "bundleID");
    r.appName = json::required<std::string>(j, "appName");
    r.title = json::required<std::string>(j, "title");
    r.windowNumber = json::optional<uint32_t>(j, "windowNumber");
    r.monitorID = json::required<std::string>(j, "monitorID");
    r.relativeFrame = json::required<Rect>(j, "relativeFrame");
    r.monitorSize = json::required<Size>(j, "monitorSize");
}

void to_json(json::Json& j, const WindowSnapshot& s) {
    j = json::Json::object();
    j["takenAt"] = json::encodeValue(s.takenAt);
    j["configurationKey"] = s.configurationKey;
    j["reason"] = s.reason;
    j["records"] = json::encodeValue(s.records);
}

void from_json(const json::Json& j, WindowSnapshot& s) {
    s.takenAt = json::required<Date>(j, "takenAt");
    s.configurationKey = json::required<std::string>(j, "configurationKey");
    s.reason = json::required<std::string>(j, "reason");
    s.records = json::required<std::vector<WindowRecord>>(j, "records");
}

SnapshotStore::SnapshotStore(JSONFile<Map> file) : file_(std::move(file)) {
    if (auto loaded = file_.load()) byConfiguration_ = std::move(*loaded);
}

void SnapshotStore::add(const WindowSnapshot& snapshot) {
    auto& list = byConfiguration_[snapshot.configurationKey];
    if (!list.empty() && list.back().records == snapshot.records) {
        // Nothing moved: only the date is refreshed; it reaches the file with the next write.
        list.back().takenAt = snapshot.takenAt;
        return;
    }
    list.push_back(snapshot);
    if (list.size() > keepPerConfiguration)
        list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(list.size() - keepPerConfiguration));
    keepWithinBudget(snapshot.configurationKey);
    file_.save(byConfiguration_);
}

void SnapshotStore::keepWithinBudget(const std::string& configurationKey) {
    auto bytesOf = [](const std::string& key, const std::vector<WindowSnapshot>& list) {
        size_t n = storedBytesBound(key) + 16;
        for (const auto& s : list) n += s.storedBytesBound();
        return n;
    };
    // When a combination was last in use: its newest snapshot's date, refreshed while
    // nothing moves.
    auto lastUsed = [](const std::vector<WindowSnapshot>& list) {
        std::optional<Date> newest;
        for (const auto& s : list) newest = newest ? std::max(*newest, s.takenAt) : s.takenAt;
        return newest;
    };
    size_t total = 0;
    for (const auto& [key, list] : byConfiguration_) total += bytesOf(key, list);
    if (total <= jsonfile::kStoreBudgetBytes) return;
    auto& inUse = byConfiguration_[configurationKey];
    size_t inUseBytes = bytesOf(configurationKey, inUse);
    // The combination in use gives way down to the floor: its older snapshots, then the
    // largest records of its newest (the later among equals).
    auto shrinkInUse = [&](size_t floor) {
        while (total > jsonfile::kStoreBudgetBytes && inUseBytes > floor) {
            size_t bytes;
            if (inUse.size() > 1) {
                bytes = inUse.front().storedBytesBound();
                inUse.erase(inUse.begin());
            } else if (!inUse.empty() && !inUse.back().records.empty()) {
                auto& records = inUse.back().records;
                auto largest = records.begin();
                for (auto it = records.begin(); it != records.end(); ++it)
                    if (it->storedBytesBound() >= largest->storedBytesBound()) largest = it;
                bytes = largest->storedBytesBound();
                records.erase(largest);
            } else {
                break;
            }
            total -= bytes;
            inUseBytes -= bytes;
        }
    };
    // While the combination in use takes more than its share, its own snapshots make the
    // room: the windows of one desk (a client's huge names among them) never push out what
    // is kept of the other desks.
    shrinkInUse(kCombinationShareBytes);
    while (total > jsonfile::kStoreBudgetBytes) {
        // A desk not visited for longest gives way first; the combination in use never.
        auto oldest = byConfiguration_.end();
        for (auto it = byConfiguration_.begin(); it != byConfiguration_.end(); ++it)
            if (it->first != configurationKey && (oldest == byConfiguration_.end() || lastUsed(it->second) < lastUsed(oldest->second)))
                oldest = it;
        if (oldest == byConfiguration_.end()) break;
        total -= bytesOf(oldest->first, oldest->second);
        byConfiguration_.erase(oldest);
    }
    shrinkInUse(0);  // the file is never written past its budget
}

std::optional<WindowSnapshot> SnapshotStore::latest(const std::string& configurationKey,
                                                    std::optional<Date> before) const {
    auto it = byConfiguration_.find(configurationKey);
    if (it == byConfiguration_.end() || it->second.empty()) return std::nullopt;
    const auto& list = it->second;
    if (!before) return list.back();
    for (auto s = list.rbegin(); s != list.rend(); ++s)
        if (s->takenAt < *before) return *s;
    return std::nullopt;
}

void SnapshotStore::save() {
    file_.save(byConfiguration_);
    file_.flush();
}

} // namespace qb
