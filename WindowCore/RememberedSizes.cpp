#include "WindowCore/RememberedSizes.h"

#include "WindowCore/Geometry.h"
#include "WindowCore/Json.h"
#include "WindowCore/RestorePlanner.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

namespace qb {

SizeMemory::SizeMemory(JSONFile<Table> file) : file_(std::move(file)) {
    if (auto loaded = file_.load()) data_ = std::move(*loaded);
}

bool SizeMemory::record(const WindowSnapshot& snapshot) {
    auto area = [](const WindowRecord& r) { return r.relativeFrame.width() * r.relativeFrame.height(); };
    std::map<std::pair<std::string, std::string>, const WindowRecord*> picked;
    for (const auto& r : snapshot.records) {
        auto [it, inserted] = picked.try_emplace({r.bundleID, r.monitorID}, &r);
        if (!inserted && area(r) > area(*it->second)) it->second = &r;  // equal areas: the earlier stays
    }

    bool changed = false;
    ++recordings_;
    for (const auto& [key, rec] : picked) {
        lastRecorded_[key] = recordings_;
        auto& inner = data_[key.first];
        auto stored = inner.find(key.second);
        // A frame that stayed the same on a monitor whose size changed is a change too: the
        // stored monitor size is what the frame is scaled from later.
        if (stored != inner.end() && sameRect(stored->second.relativeFrame, rec->relativeFrame) &&
            stored->second.monitorSize == rec->monitorSize)
            continue;
        inner[key.second] = *rec;
        changed = true;
    }
    if (changed) {
        keepWithinBudget();
        file_.save(data_);
    }
    return changed;
}

void SizeMemory::keepWithinBudget() {
    constexpr size_t kKeyLineBytes = 16;  // indentation, quotes' neighbours, ": {" and "},"
    struct Entry {
        uint64_t recorded;
        const std::string* monitorID;
        const std::string* bundleID;
        size_t bytes;
    };
    size_t total = 0, freshBytes = 0;
    std::vector<Entry> forgettable, fresh;
    for (const auto& [bundleID, inner] : data_) {
        const size_t appBytes = storedBytesBound(bundleID) + kKeyLineBytes;
        total += appBytes;
        for (const auto& [monitorID, rec] : inner) {
            const size_t bytes = storedBytesBound(monitorID) + kKeyLineBytes + rec.storedBytesBound();
            total += bytes;
            auto seen = lastRecorded_.find({bundleID, monitorID});
            const uint64_t recorded = seen == lastRecorded_.end() ? 0 : seen->second;
            if (recorded != recordings_) {
                forgettable.push_back({recorded, &monitorID, &bundleID, bytes});
            } else {
                // An application's only entry takes its key line with it when forgotten.
                fresh.push_back({recorded, &monitorID, &bundleID, bytes + (inner.size() == 1 ? appBytes : 0)});
                freshBytes += fresh.back().bytes;
            }
        }
    }
    if (total <= jsonfile::kStoreBudgetBytes) return;
    // Least recently recorded first; among equals (all that was only read from the file)
    // monitor by monitor, so that a desk's entries go together.
    std::sort(forgettable.begin(), forgettable.end(), [](const Entry& a, const Entry& b) {
        return std::tie(a.recorded, *a.monitorID, *a.bundleID) < std::tie(b.recorded, *b.monitorID, *b.bundleID);
    });
    // The largest of this snapshot's entries first (the later key among equals).
    std::sort(fresh.begin(), fresh.end(), [](const Entry& a, const Entry& b) {
        return std::tie(b.bytes, *b.bundleID, *b.monitorID) < std::tie(a.bytes, *a.bundleID, *a.monitorID);
    });
    std::vector<std::pair<std::string, std::string>> forgotten;
    auto freshGone = fresh.begin();
    auto forgetFresh = [&](size_t floor) {
        for (; freshGone != fresh.end() && total > jsonfile::kStoreBudgetBytes && freshBytes > floor; ++freshGone) {
            total -= freshGone->bytes;
            freshBytes -= freshGone->bytes;
            forgotten.emplace_back(*freshGone->bundleID, *freshGone->monitorID);
        }
    };
    // What this snapshot showed gives way first while it takes more than its share, so that
    // the windows of one moment (a client's huge names among them) never push out what was
    // remembered of every other application.
    forgetFresh(kSnapshotShareBytes);
    for (const auto& e : forgettable) {
        if (total <= jsonfile::kStoreBudgetBytes) break;
        total -= e.bytes;
        forgotten.emplace_back(*e.bundleID, *e.monitorID);
    }
    forgetFresh(0);  // the file is never written past its budget
    for (const auto& [bundleID, monitorID] : forgotten) {
        auto app = data_.find(bundleID);
        app->second.erase(monitorID);
        if (app->second.empty()) data_.erase(app);
        lastRecorded_.erase({bundleID, monitorID});
    }
}

const WindowRecord* SizeMemory::find(const std::string& bundleID, const std::string& monitorID) const {
    auto app = data_.find(bundleID);
    if (app == data_.end()) return nullptr;
    auto rec = app->second.find(monitorID);
    return rec == app->second.end() ? nullptr : &rec->second;
}

std::optional<Rect> SizeMemory::frame(const std::string& bundleID, const std::string& monitorID,
                                      const std::vector<Display>& displays) const {
    const WindowRecord* rec = find(bundleID, monitorID);
    if (!rec) return std::nullopt;
    auto target = RestorePlanner::targetFrame(*rec, displays);
    if (!target) return std::nullopt;
    return Geometry::flipped(*target, Geometry::primaryHeight(displays));
}

std::optional<double> SizeMemory::preferredWidth(const std::string& bundleID, const Display& display) const {
    const WindowRecord* rec = find(bundleID, display.monitorID);
    if (!rec || !(rec->monitorSize.width > 0)) return std::nullopt;
    const double width = display.frame.width() * rec->relativeFrame.width() / rec->monitorSize.width;
    if (!std::isfinite(width)) return std::nullopt;  // a remembered size too small to scale from
    return width;
}

long SizeMemory::count() const {
    long n = 0;
    for (const auto& [bundle, inner] : data_) n += static_cast<long>(inner.size());
    return n;
}

void SizeMemory::clear() {
    data_.clear();
    lastRecorded_.clear();
    file_.save(data_);
}

} // namespace qb
