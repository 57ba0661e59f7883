#pragma once
// Where every window was at one moment, relative to its monitor, and the store that keeps
// the latest few snapshots of each monitor combination in "snapshots.json".
#include "Platform/Types.h"
#include "WindowCore/Display.h"
#include "WindowCore/JSONFile.h"
#include "WindowCore/JsonFwd.h"
#include "WindowCore/WindowInventory.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qb {

struct WindowRecord {
    std::string bundleID;
    std::string appName;
    std::string title;
    std::optional<uint32_t> windowNumber;
    std::string monitorID;
    // Accessibility frame moved so that the top-left corner of the display's full frame is
    // (0, 0); not divided by the monitor size.
    Rect relativeFrame;
    // Size of that display's full frame when the record was made.
    Size monitorSize;

    bool operator==(const WindowRecord& o) const {
        return bundleID == o.bundleID && appName == o.appName && title == o.title && windowNumber == o.windowNumber &&
               monitorID == o.monitorID && sameRect(relativeFrame, o.relativeFrame) && monitorSize == o.monitorSize;
    }
    size_t hash() const;
    // At least the bytes the record takes in a store file, nesting included; cheap enough
    // to count every record at every save.
    size_t storedBytesBound() const;
};

// At least the bytes a text takes in a store file: quoted, with its escapes.
size_t storedBytesBound(const std::string& text);

void to_json(json::Json& j, const WindowRecord& r);
void from_json(const json::Json& j, WindowRecord& r);

struct WindowSnapshot {
    Date takenAt;
    std::string configurationKey;
    std::string reason;
    std::vector<WindowRecord> records;

    bool operator==(const WindowSnapshot&) const = default;
    size_t storedBytesBound() const;

    // Every window that is neither minimised nor full screen, relative to the display it
    // mostly lies on, in the given order, under the displays' configuration key.
    static WindowSnapshot make(const std::vector<WindowDescriptor>& windows, const std::vector<Display>& displays,
                               const std::string& reason, Date takenAt);
};

void to_json(json::Json& j, const WindowSnapshot& s);
void from_json(const json::Json& j, WindowSnapshot& s);

class SnapshotStore {
public:
    using Map = std::map<std::string, std::vector<WindowSnapshot>>;
    static constexpr size_t keepPerConfiguration = 5;
    // What the combination in use may take of the file before another combination gives
    // way for it.
    static constexpr uint64_t kCombinationShareBytes = jsonfile::kStoreBudgetBytes / 4;

    explicit SnapshotStore(JSONFile<Map> file);

    // Keeps the snapshot: when its records equal the newest of its combination only that
    // one's date is refreshed (in memory); otherwise it is appended, the oldest beyond five
    // dropped, and the file written. While the file would be larger than a store may write,
    // the combination's older snapshots and then its newest's largest records go while it
    // takes more than kCombinationShareBytes; then the least recently used other
    // combinations; and last, should that not do, the combination's own again.
    void add(const WindowSnapshot& snapshot);
    // The newest snapshot of the key in order of adding; with a date, the newest taken
    // strictly before it.
    std::optional<WindowSnapshot> latest(const std::string& configurationKey,
                                         std::optional<Date> before = std::nullopt) const;
    // Writes the whole map, and returns once it and every save before it are on disk: the
    // machine is about to sleep.
    void save();

    const Map& byConfiguration() const { return byConfiguration_; }

private:
    void keepWithinBudget(const std::string& configurationKey);

    JSONFile<Map> file_;
    Map byConfiguration_;
};

} // namespace qb

template <>
struct std::hash<qb::WindowRecord> {
    size_t operator()(const qb::WindowRecord& r) const { return r.hash(); }
};
