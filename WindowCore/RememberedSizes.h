#pragma once
// Remembered sizes: for every application and monitor, the frame of the application's
// largest window in the latest snapshot that showed it there ("sizes.json").
#include "Platform/Types.h"
#include "WindowCore/Display.h"
#include "WindowCore/JSONFile.h"
#include "WindowCore/WindowSnapshot.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qb {

class SizeMemory {
public:
    // bundle identifier → monitor identifier → record
    using Table = std::map<std::string, std::map<std::string, WindowRecord>>;

    explicit SizeMemory(JSONFile<Table> file);

    // What the entries of one snapshot may take of the file before any other entry is
    // forgotten for them.
    static constexpr uint64_t kSnapshotShareBytes = jsonfile::kStoreBudgetBytes / 4;

    // Takes the largest window of each application on each monitor; writes "sizes.json"
    // only when a remembered frame or monitor size changed. While the file would be larger
    // than a store may write: this snapshot's largest entries are dropped while they take
    // more than kSnapshotShareBytes; then the least recently recorded applications and
    // monitors are forgotten (what was only read from the file before what this run
    // recorded); and last, should that not do, this snapshot's largest entries again. True
    // when something changed.
    bool record(const WindowSnapshot& snapshot);
    // Where the application last was on the monitor, mapped onto that monitor as it is now,
    // in screen coordinates; none when nothing is remembered or the monitor is not connected.
    std::optional<Rect> frame(const std::string& bundleID, const std::string& monitorID,
                              const std::vector<Display>& displays) const;
    // The application's remembered width on the display's monitor, scaled by the width ratio.
    std::optional<double> preferredWidth(const std::string& bundleID, const Display& display) const;
    long count() const;
    // Forgets everything and writes the empty table.
    void clear();

    const Table& data() const { return data_; }

private:
    const WindowRecord* find(const std::string& bundleID, const std::string& monitorID) const;
    void keepWithinBudget();

    JSONFile<Table> file_;
    Table data_;
    // (bundle identifier, monitor identifier) → the recording that last showed it.
    std::map<std::pair<std::string, std::string>, uint64_t> lastRecorded_;
    uint64_t recordings_ = 0;
};

} // namespace qb
