#include "WindowCore/RememberedSizes.h"

#include "WindowCore/Geometry.h"
#include "WindowCore/Json.h"
#include "WindowCore/RestorePlanner.h"

#include <cmath>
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
    for (const auto& [key, rec] : picked) {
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
    if (changed) file_.save(data_);
    return changed;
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
    file_.save(data_);
}

} // namespace qb
