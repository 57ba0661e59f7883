#pragma once
// Decides how to put windows back from a snapshot: pairs remembered records with live
// windows and maps each record's frame onto the current display of its monitor. Moves
// nothing itself.
#include "Platform/Types.h"
#include "WindowCore/Display.h"
#include "WindowCore/WindowInventory.h"
#include "WindowCore/WindowSnapshot.h"

#include <cstddef>
#include <map>
#include <optional>
#include <vector>

namespace qb::RestorePlanner {

struct Move {
    std::ptrdiff_t index = 0;  // position in the window list given to the planner
    Rect target;               // accessibility coordinates, rounded
    bool operator==(const Move& o) const { return index == o.index && sameRect(target, o.target); }
};

// The record's frame on the current display of its monitor, in accessibility coordinates:
// scaled per axis from the remembered monitor size, limited to and kept inside the
// visible frame, rounded. None when no display shows the monitor.
std::optional<Rect> targetFrame(const WindowRecord& record, const std::vector<Display>& displays);

// Record index → window index, by window number, then by title, then by order within an
// application when the counts agree. No window is paired twice.
std::map<size_t, size_t> match(const std::vector<WindowRecord>& records, const std::vector<WindowDescriptor>& windows);

// The moves that put the snapshot's windows back, in ascending window index. Minimised
// and full-screen windows, windows of monitors that are gone and windows already within
// 2 points of their target are left alone.
std::vector<Move> plan(const WindowSnapshot& snapshot, const std::vector<WindowDescriptor>& windows,
                       const std::vector<Display>& displays);

} // namespace qb::RestorePlanner
