#include "Platform/Sim/SimDisplays.h"

#include <algorithm>
#include <cmath>

namespace qb {

namespace {
double primaryHeight(const std::vector<SimDisplay>& displays) {
    for (const auto& d : displays)
        if (d.frame.x() == 0 && d.frame.y() == 0) return d.frame.height();
    return displays.empty() ? 0 : displays.front().frame.height();
}
} // namespace

Rect accessibilityFrame(const std::vector<SimDisplay>& displays, const Rect& screenFrame) {
    return Rect(screenFrame.minX(), primaryHeight(displays) - screenFrame.maxY(), screenFrame.width(),
                screenFrame.height());
}

std::optional<SimDisplay> displayHolding(const std::vector<SimDisplay>& displays, const Rect& frame) {
    const SimDisplay* best = nullptr;
    double bestArea = 0;
    for (const auto& d : displays) {
        Rect overlap = accessibilityFrame(displays, d.frame).intersection(frame);
        double area = overlap.width() * overlap.height();
        if (area > bestArea) {
            bestArea = area;
            best = &d;
        }
    }
    if (!best) {
        double bestDistance = 0;
        for (const auto& d : displays) {
            Point c = accessibilityFrame(displays, d.frame).center();
            double distance = std::hypot(c.x - frame.midX(), c.y - frame.midY());
            if (!best || distance < bestDistance) {
                best = &d;
                bestDistance = distance;
            }
        }
    }
    if (!best) return std::nullopt;
    return *best;
}

void SimDisplays::add(SimDisplay display) {
    std::lock_guard lock(mutex_);
    displays_.push_back(std::move(display));
}

bool SimDisplays::remove(uint32_t id) {
    std::lock_guard lock(mutex_);
    auto n = std::erase_if(displays_, [&](const SimDisplay& d) { return d.id == id; });
    return n > 0;
}

bool SimDisplays::update(uint32_t id, const std::function<void(SimDisplay&)>& change) {
    std::lock_guard lock(mutex_);
    for (auto& d : displays_) {
        if (d.id == id) {
            change(d);
            return true;
        }
    }
    return false;
}

bool SimDisplays::reshape(uint32_t id, Rect frame, Rect visibleFrame) {
    return update(id, [&](SimDisplay& d) {
        d.frame = frame;
        d.visibleFrame = visibleFrame;
    });
}

void SimDisplays::setDisplays(std::vector<SimDisplay> displays) {
    std::lock_guard lock(mutex_);
    displays_ = std::move(displays);
}

std::vector<SimDisplay> SimDisplays::displays() const {
    std::lock_guard lock(mutex_);
    return displays_;
}

std::optional<SimDisplay> SimDisplays::find(uint32_t id) const {
    std::lock_guard lock(mutex_);
    for (auto& d : displays_)
        if (d.id == id) return d;
    return std::nullopt;
}

void SimDisplays::postScreenParametersChanged() { observers_.post(); }

std::vector<ScreenInfo> SimDisplays::screens() {
    std::lock_guard lock(mutex_);
    std::vector<ScreenInfo> out;
    for (auto& d : displays_) {
        ScreenInfo s;
        if (d.reportsScreenNumber) s.screenNumber = d.id;
        s.localizedName = d.name;
        s.frame = d.frame;
        s.visibleFrame = d.visibleFrame;
        out.push_back(s);
    }
    return out;
}

namespace {
// Unknown display numbers answer like the platform does: nothing, zero or false.
template <class T>
T fieldOf(const std::optional<SimDisplay>& display, T SimDisplay::*field) {
    return display ? (*display).*field : T{};
}
} // namespace

std::optional<std::string> SimDisplays::displayUUID(uint32_t id) { return fieldOf(find(id), &SimDisplay::uuid); }
uint32_t SimDisplays::vendorNumber(uint32_t id) { return fieldOf(find(id), &SimDisplay::vendor); }
uint32_t SimDisplays::modelNumber(uint32_t id) { return fieldOf(find(id), &SimDisplay::model); }
uint32_t SimDisplays::serialNumber(uint32_t id) { return fieldOf(find(id), &SimDisplay::serial); }
Size SimDisplays::screenSizeMillimetres(uint32_t id) { return fieldOf(find(id), &SimDisplay::sizeMillimetres); }
bool SimDisplays::isBuiltin(uint32_t id) { return fieldOf(find(id), &SimDisplay::builtin); }
std::optional<std::vector<DisplayMode>> SimDisplays::allDisplayModes(uint32_t id) {
    return fieldOf(find(id), &SimDisplay::modes);
}
int64_t SimDisplays::pixelsWide(uint32_t id) { return fieldOf(find(id), &SimDisplay::pixelsWide); }
int64_t SimDisplays::pixelsHigh(uint32_t id) { return fieldOf(find(id), &SimDisplay::pixelsHigh); }
double SimDisplays::backingScaleFactor(uint32_t id) { return fieldOf(find(id), &SimDisplay::backingScale); }

SubscriptionToken SimDisplays::observeScreenParameters(std::function<void()> handler) {
    return observers_.add(std::move(handler));
}

} // namespace qb
