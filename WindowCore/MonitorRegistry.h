#pragma once
// Stable monitor identifiers. A monitor keeps its identifier across reconnections as long
// as its UUID, its serial number or (without a serial) its vendor, model and pixel size
// still match; every monitor ever seen is remembered in "monitors.json".
#include "Platform/Types.h"
#include "WindowCore/Display.h"
#include "WindowCore/JSONFile.h"
#include "WindowCore/JsonFwd.h"

#include <optional>
#include <string>
#include <vector>

namespace qb {

struct KnownMonitor {
    std::string id;  // the monitor identifier; never changes
    std::string uuid;  // display UUID at the last match
    MonitorFingerprint fingerprint;  // fingerprint at the last match
    std::optional<std::string> nickname;  // never empty when set through the registry
    Date firstSeen;
    Date lastSeen;  // refreshed at most once an hour

    // The nickname when there is one, else the fingerprint's name.
    const std::string& displayName() const;

    bool operator==(const KnownMonitor&) const = default;
    size_t hash() const;
};

void to_json(json::Json& j, const KnownMonitor& m);
void from_json(const json::Json& j, KnownMonitor& m);

namespace MonitorMatcher {

// A connected monitor as seen now.
struct Live {
    std::string uuid;
    MonitorFingerprint fingerprint;
    bool operator==(const Live&) const = default;
};

struct Result {
    std::vector<std::string> identifiers;  // in the order of the live monitors
    std::vector<KnownMonitor> known;       // the updated known list
};

// Pure: matches by UUID, then by serial (with vendor and model), then, for monitors
// without a serial, by vendor, model and pixel size; unmatched monitors get new entries.
Result match(const std::vector<Live>& live, const std::vector<KnownMonitor>& known, Date now);

} // namespace MonitorMatcher

// A combination of connected monitors: their sorted identifiers.
struct MonitorConfiguration {
    std::vector<std::string> monitorIDs;

    MonitorConfiguration() = default;
    explicit MonitorConfiguration(const std::vector<Display>& displays);

    // The identifiers joined with "+" (names a monitor setup).
    std::string key() const;

    bool operator==(const MonitorConfiguration&) const = default;
    size_t hash() const;
};

void to_json(json::Json& j, const MonitorConfiguration& c);
void from_json(const json::Json& j, MonitorConfiguration& c);

// What changed between two lists of connected displays; each list sorted.
struct MonitorChange {
    std::vector<std::string> added;
    std::vector<std::string> removed;
    // Present before and after with another frame or visible frame.
    std::vector<std::string> reshaped;

    static MonitorChange between(const std::vector<Display>& oldDisplays, const std::vector<Display>& newDisplays);

    // A monitor was added or removed.
    bool monitorsChanged() const { return !added.empty() || !removed.empty(); }
    bool isEmpty() const { return added.empty() && removed.empty() && reshaped.empty(); }

    bool operator==(const MonitorChange&) const = default;
};

class MonitorRegistry {
public:
    static constexpr const char* kFileName = "monitors.json";

    // Loads the known monitors; a missing or undecodable file starts an empty list.
    explicit MonitorRegistry(JSONFile<std::vector<KnownMonitor>> file);

    // The displays in the same order, each with its monitor identifier set. Saves the
    // known list only when it changed.
    std::vector<Display> resolve(const std::vector<Display>& displays, Date now);

    // The names of the identifiers in the given order, joined with " + "; "Unknown" for
    // an identifier not known.
    std::string describe(const std::vector<std::string>& identifiers) const;

    const std::vector<KnownMonitor>& known() const { return known_; }
    std::optional<KnownMonitor> known(const std::string& identifier) const;

    // Sets (trimmed of blanks) or clears a known monitor's nickname and saves; an unknown
    // identifier is ignored.
    void setNickname(const std::optional<std::string>& nickname, const std::string& identifier);

private:
    const KnownMonitor* find(const std::string& identifier) const;

    JSONFile<std::vector<KnownMonitor>> file_;
    std::vector<KnownMonitor> known_;
};

// Trims blank characters (the Unicode space separators and the tab, not line breaks)
// from both ends of UTF-8 text.
std::string trimmingBlanks(const std::string& text);

} // namespace qb

template <>
struct std::hash<qb::KnownMonitor> {
    size_t operator()(const qb::KnownMonitor& m) const { return m.hash(); }
};
template <>
struct std::hash<qb::MonitorConfiguration> {
    size_t operator()(const qb::MonitorConfiguration& c) const { return c.hash(); }
};
