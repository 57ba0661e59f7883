#include "WindowCore/MonitorRegistry.h"

#include "WindowCore/Json.h"
#include "WindowCore/Logger.h"
#include "WindowCore/ShownName.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <unordered_set>

namespace qb {

namespace {

void combine(size_t& seed, size_t value) { seed ^= value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2); }

// Lasts longer than an hour: only then is a known monitor's last-seen date refreshed.
constexpr double kLastSeenRefreshSeconds = 3600;

std::vector<std::string> sortedIDs(std::vector<std::string> ids) {
    // std::string compares as unsigned bytes, which for UTF-8 is code-point order.
    std::sort(ids.begin(), ids.end());
    return ids;
}

} // namespace

// ---- KnownMonitor ----

const std::string& KnownMonitor::displayName() const { return nickname ? *nickname : fingerprint.name; }

size_t KnownMonitor::hash() const {
    size_t h = 0;
    combine(h, std::hash<std::string>{}(id));
    combine(h, std::hash<std::string>{}(uuid));
    combine(h, fingerprint.hash());
    combine(h, nickname ? std::hash<std::string>{}(*nickname) : 0x51);
    // +0 and -0 alike: adding 0.0 turns -0 into +0.
    combine(h, std::hash<double>{}(firstSeen.secondsSince1970 + 0.0));
    combine(h, std::hash<double>{}(lastSeen.secondsSince1970 + 0.0));
    return h;
}

void to_json(json::Json& j, const KnownMonitor& m) {
    j = json::Json::object();
    j["id"] = json::encodeValue(m.id);
    j["uuid"] = json::encodeValue(m.uuid);
    j["fingerprint"] = json::encodeValue(m.fingerprint);
    json::setOptional(j, "nickname", m.nickname);
    j["firstSeen"] = json::encodeValue(m.firstSeen);
    j["lastSeen"] = json::encodeValue(m.lastSeen);
}

void from_json(const json::Json& j, KnownMonitor& m) {
    m.id = json::required<std::string>(j, "id");
    m.uuid = json::required<std::string>(j, "uuid");
    m.fingerprint = json::required<MonitorFingerprint>(j, "fingerprint");
    m.nickname = json::optional<std::string>(j, "nickname");
    m.firstSeen = json::required<Date>(j, "firstSeen");
    m.lastSeen = json::required<Date>(j, "lastSeen");
}

// ---- MonitorMatcher ----

namespace MonitorMatcher {

Result match(const std::vector<Live>& live, const std::vector<KnownMonitor>& known, Date now) {
    if (live.empty()) return {{}, known};

    std::vector<std::optional<size_t>> assigned(live.size());
    std::vector<bool> claimed(known.size(), false);

    auto pass = [&](const std::function<bool(const Live&, const KnownMonitor&)>& test) {
        for (size_t l = 0; l < live.size(); ++l) {
            if (assigned[l]) continue;
            for (size_t k = 0; k < known.size(); ++k) {
                if (claimed[k] || !test(live[l], known[k])) continue;
                assigned[l] = k;
                claimed[k] = true;
                break;
            }
        }
    };
    // Same UUID.
    pass([](const Live& l, const KnownMonitor& k) { return k.uuid == l.uuid; });
    // Same serial number, vendor and model.
    pass([](const Live& l, const KnownMonitor& k) {
        const auto &a = l.fingerprint, &b = k.fingerprint;
        return a.serial != 0 && a.serial == b.serial && a.vendor == b.vendor && a.model == b.model;
    });
    // No serial number: vendor, model and pixel size.
    pass([](const Live& l, const KnownMonitor& k) {
        const auto &a = l.fingerprint, &b = k.fingerprint;
        return a.serial == 0 && b.serial == 0 && a.vendor == b.vendor && a.model == b.model &&
               a.pixelWidth == b.pixelWidth && a.pixelHeight == b.pixelHeight;
    });

    Result result{{}, known};
    result.identifiers.reserve(live.size());
    std::optional<std::unordered_set<std::string>> takenIDs;
    for (size_t l = 0; l < live.size(); ++l) {
        if (assigned[l]) {
            auto& entry = result.known[*assigned[l]];
            entry.uuid = live[l].uuid;
            entry.fingerprint = live[l].fingerprint;
            if (now.timeIntervalSince(entry.lastSeen) > kLastSeenRefreshSeconds) entry.lastSeen = now;
            result.identifiers.push_back(entry.id);
            continue;
        }
        // The identifiers in a set, made once: a long chain of "-2"s costs one look-up per
        // link, not a walk through every known monitor.
        if (!takenIDs) {
            takenIDs.emplace();
            takenIDs->reserve(result.known.size() + live.size());
            for (const auto& k : result.known) takenIDs->insert(k.id);
        }
        std::string candidate = live[l].uuid;
        while (takenIDs->count(candidate)) candidate += "-2";
        takenIDs->insert(candidate);
        result.known.push_back({candidate, live[l].uuid, live[l].fingerprint, std::nullopt, now, now});
        result.identifiers.push_back(candidate);
    }
    return result;
}

} // namespace MonitorMatcher

// ---- MonitorConfiguration ----

MonitorConfiguration::MonitorConfiguration(const std::vector<Display>& displays) {
    monitorIDs.reserve(displays.size());
    for (const auto& d : displays) monitorIDs.push_back(d.monitorID);
    monitorIDs = sortedIDs(std::move(monitorIDs));
}

std::string MonitorConfiguration::key() const {
    std::string out;
    for (size_t i = 0; i < monitorIDs.size(); ++i) {
        if (i) out += "+";
        out += monitorIDs[i];
    }
    return out;
}

size_t MonitorConfiguration::hash() const {
    size_t h = monitorIDs.size();
    for (const auto& id : monitorIDs) combine(h, std::hash<std::string>{}(id));
    return h;
}

void to_json(json::Json& j, const MonitorConfiguration& c) {
    j = json::Json::object();
    j["monitorIDs"] = json::encodeValue(c.monitorIDs);
}

void from_json(const json::Json& j, MonitorConfiguration& c) {
    c.monitorIDs = json::required<std::vector<std::string>>(j, "monitorIDs");
}

// ---- MonitorChange ----

MonitorChange MonitorChange::between(const std::vector<Display>& oldDisplays, const std::vector<Display>& newDisplays) {
    // Keyed by identifier; should an identifier appear twice, its first display counts.
    auto keyed = [](const std::vector<Display>& list) {
        std::map<std::string, const Display*> out;
        for (const auto& d : list) out.emplace(d.monitorID, &d);
        return out;
    };
    auto before = keyed(oldDisplays), after = keyed(newDisplays);

    MonitorChange change;
    for (const auto& [id, d] : after) {
        auto it = before.find(id);
        if (it == before.end())
            change.added.push_back(id);
        else if (it->second->frame != d->frame || it->second->visibleFrame != d->visibleFrame)
            change.reshaped.push_back(id);
    }
    for (const auto& [id, d] : before)
        if (!after.count(id)) change.removed.push_back(id);
    // The maps iterate in byte order, which is already ascending code-point order.
    return change;
}

// ---- MonitorRegistry ----

MonitorRegistry::MonitorRegistry(JSONFile<std::vector<KnownMonitor>> file) : file_(std::move(file)) {
    auto loaded = file_.load();
    if (!loaded) return;
    // The registry never writes two entries with one identifier, but a hand-edited file
    // can hold them, and two displays must never resolve to one identifier: the first
    // entry wins and the others are dropped (the next save leaves them out).
    // In one pass, and said in one line however many there are.
    std::unordered_set<std::string> seen;
    seen.reserve(loaded->size());
    known_.reserve(loaded->size());
    size_t dropped = 0;
    for (auto& entry : *loaded) {
        if (!seen.insert(entry.id).second) {
            ++dropped;
            continue;
        }
        known_.push_back(std::move(entry));
    }
    if (dropped)
        log::info("Ignoring " + std::to_string(dropped) + (dropped == 1 ? " monitor" : " monitors") +
                  " whose identifier repeats an earlier one in " + kFileName);
}

std::vector<Display> MonitorRegistry::resolve(const std::vector<Display>& displays, Date now) {
    std::vector<MonitorMatcher::Live> live;
    live.reserve(displays.size());
    for (const auto& d : displays) live.push_back({d.uuid, d.fingerprint});

    auto result = MonitorMatcher::match(live, known_, now);
    if (result.known != known_) {
        known_ = std::move(result.known);
        file_.save(known_);  // a failed write is logged; the next save writes the whole list
    }

    std::vector<Display> out = displays;
    for (size_t i = 0; i < out.size(); ++i) out[i].monitorID = result.identifiers[i];
    return out;
}

const KnownMonitor* MonitorRegistry::find(const std::string& identifier) const {
    for (const auto& k : known_)
        if (k.id == identifier) return &k;
    return nullptr;
}

std::optional<KnownMonitor> MonitorRegistry::known(const std::string& identifier) const {
    if (auto k = find(identifier)) return *k;
    return std::nullopt;
}

std::string MonitorRegistry::describe(const std::vector<std::string>& identifiers) const {
    std::string out;
    for (size_t i = 0; i < identifiers.size(); ++i) {
        if (i) out += " + ";
        auto k = find(identifiers[i]);
        out += k ? isolatedName(k->displayName()) : std::string("Unknown");
    }
    return out;
}

void MonitorRegistry::setNickname(const std::optional<std::string>& nickname, const std::string& identifier) {
    auto it = std::find_if(known_.begin(), known_.end(), [&](const KnownMonitor& k) { return k.id == identifier; });
    if (it == known_.end()) return;
    std::optional<std::string> value;
    if (nickname) {
        auto trimmed = trimmingBlanks(*nickname);
        if (!trimmed.empty()) value = std::move(trimmed);
    }
    it->nickname = std::move(value);
    file_.save(known_);
}

// ---- Trimming ----

namespace {

bool isBlank(char32_t c) {
    return c == 0x09 || c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

// Decodes one UTF-8 character at `i`: its code point and length. A malformed sequence
// counts as one non-blank byte.
std::pair<char32_t, size_t> decodeAt(const std::string& s, size_t i) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char b = byte(i);
    size_t len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + len > s.size()) return {0xFFFD, 1};
    char32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    for (size_t k = 1; k < len; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return {0xFFFD, 1};
        c = (c << 6) | (byte(i + k) & 0x3F);
    }
    return {c, len};
}

} // namespace

std::string trimmingBlanks(const std::string& text) {
    // Walk the characters once; keep the span from the first to the last non-blank one.
    size_t start = std::string::npos, end = 0;
    for (size_t i = 0; i < text.size();) {
        auto [c, len] = decodeAt(text, i);
        if (!isBlank(c)) {
            if (start == std::string::npos) start = i;
            end = i + len;
        }
        i += len;
    }
    if (start == std::string::npos) return {};
    return text.substr(start, end - start);
}

} // namespace qb
