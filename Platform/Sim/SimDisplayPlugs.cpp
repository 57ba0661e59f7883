#include "Platform/Sim/SimDisplayPlugs.h"

#include <algorithm>

namespace qb {

SimDisplayPlugs::SimDisplayPlugs(std::shared_ptr<SimDisplays> displays, std::shared_ptr<SimAccessibility> accessibility,
                                 std::shared_ptr<SimSpaces> spaces)
    : displays_(std::move(displays)), accessibility_(std::move(accessibility)), spaces_(std::move(spaces)) {}

bool SimDisplayPlugs::unplug(uint32_t displayID) {
    const auto before = displays_->displays();
    auto gone = displays_->find(displayID);
    if (!gone || before.size() < 2) return false;
    const Rect goneFrame = accessibilityFrame(before, gone->frame);

    Unplugged record{*gone, std::nullopt};
    if (gone->uuid) record.spaces = spaces_->removeDisplay(*gone->uuid);
    displays_->remove(displayID);
    const auto after = displays_->displays();
    const SimDisplay& target = after.front();
    const Rect area = accessibilityFrame(after, target.visibleFrame);
    std::optional<uint64_t> targetSpace;
    if (target.uuid)
        if (auto entry = spaces_->display(*target.uuid)) targetSpace = entry->current;

    for (const auto& listed : accessibility_->listWindows()) {
        auto holder = displayHolding(before, listed.window.frame);
        if (!holder || holder->id != displayID) continue;
        // Same place relative to the display's top-left corner, kept inside the new area.
        const Rect& f = listed.window.frame;
        double x = area.minX() + (f.minX() - goneFrame.minX());
        double y = area.minY() + (f.minY() - goneFrame.minY());
        x = std::max(area.minX(), std::min(x, area.maxX() - f.width()));
        y = std::max(area.minY(), std::min(y, area.maxY() - f.height()));
        accessibility_->updateWindow(listed.id, [&](SimWindow& w) { w.frame.origin = Point{x, y}; });
        auto number = listed.window.windowNumber;
        if (number && targetSpace && spaces_->windowSpaces(*number)) spaces_->setWindowSpaces(*number, {*targetSpace});
    }
    {
        std::lock_guard lock(mutex_);
        unplugged_.push_back(std::move(record));
    }
    displays_->postScreenParametersChanged();
    return true;
}

bool SimDisplayPlugs::replug(uint32_t displayID) {
    std::optional<Unplugged> record;
    {
        std::lock_guard lock(mutex_);
        auto it = std::find_if(unplugged_.begin(), unplugged_.end(),
                               [&](const Unplugged& u) { return u.display.id == displayID; });
        if (it == unplugged_.end()) return false;
        record = std::move(*it);
        unplugged_.erase(it);
    }
    displays_->add(record->display);
    if (record->spaces) {
        auto entry = *record->spaces;
        for (const auto& s : entry.spaces)
            if (s.type == 0) {
                entry.current = s.id;
                break;
            }
        spaces_->addDisplay(std::move(entry));
    }
    displays_->postScreenParametersChanged();
    return true;
}

std::vector<SimDisplay> SimDisplayPlugs::unplugged() const {
    std::lock_guard lock(mutex_);
    std::vector<SimDisplay> out;
    for (const auto& u : unplugged_) out.push_back(u.display);
    return out;
}

} // namespace qb
