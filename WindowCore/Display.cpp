#include "WindowCore/Display.h"
#include "WindowCore/Json.h"

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <utility>

namespace qb {

namespace {

void combine(size_t& seed, size_t value) {
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

size_t hashDouble(double d) {
    // +0 and −0 are equal, so they must hash alike.
    return std::hash<double>{}(d == 0 ? 0.0 : d);
}

// Truncates toward zero; a size that cannot be a pixel count (not finite, out of range) gives 0.
int64_t truncatedPixels(double points) {
    if (!std::isfinite(points)) return 0;
    double t = std::trunc(points);
    if (t < -9.2e18 || t > 9.2e18) return 0;
    return static_cast<int64_t>(t);
}

} // namespace

size_t MonitorFingerprint::hash() const {
    size_t seed = 0;
    combine(seed, std::hash<uint32_t>{}(vendor));
    combine(seed, std::hash<uint32_t>{}(model));
    combine(seed, std::hash<uint32_t>{}(serial));
    combine(seed, std::hash<std::string>{}(name));
    combine(seed, std::hash<int64_t>{}(pixelWidth));
    combine(seed, std::hash<int64_t>{}(pixelHeight));
    combine(seed, hashDouble(widthMM));
    combine(seed, hashDouble(heightMM));
    combine(seed, std::hash<bool>{}(isBuiltin));
    return seed;
}

void to_json(json::Json& j, const MonitorFingerprint& f) {
    j = json::Json::object();
    j["vendor"] = f.vendor;
    j["model"] = f.model;
    j["serial"] = f.serial;
    j["name"] = f.name;
    j["pixelWidth"] = f.pixelWidth;
    j["pixelHeight"] = f.pixelHeight;
    j["widthMM"] = f.widthMM;
    j["heightMM"] = f.heightMM;
    j["isBuiltin"] = f.isBuiltin;
}

void from_json(const json::Json& j, MonitorFingerprint& f) {
    f.vendor = json::required<uint32_t>(j, "vendor");
    f.model = json::required<uint32_t>(j, "model");
    f.serial = json::required<uint32_t>(j, "serial");
    f.name = json::required<std::string>(j, "name");
    f.pixelWidth = json::required<int64_t>(j, "pixelWidth");
    f.pixelHeight = json::required<int64_t>(j, "pixelHeight");
    f.widthMM = json::required<double>(j, "widthMM");
    f.heightMM = json::required<double>(j, "heightMM");
    f.isBuiltin = json::required<bool>(j, "isBuiltin");
}

Display::Display(uint32_t id_, std::string name_, Rect frame_, Rect visibleFrame_,
                 std::optional<std::string> uuid_, std::optional<MonitorFingerprint> fingerprint_,
                 std::optional<std::string> monitorID_)
    : id(id_), name(std::move(name_)), frame(frame_), visibleFrame(visibleFrame_) {
    uuid = uuid_ ? std::move(*uuid_) : "display-" + std::to_string(id);
    if (fingerprint_) {
        fingerprint = std::move(*fingerprint_);
    } else {
        fingerprint.name = name;
        fingerprint.pixelWidth = truncatedPixels(frame.width());
        fingerprint.pixelHeight = truncatedPixels(frame.height());
    }
    monitorID = monitorID_ ? std::move(*monitorID_) : uuid;
}

std::optional<double> Display::pointsPerMillimetre() const {
    // "> 0" is false for NaN as well, so an unreadable width gives no density.
    if (!(fingerprint.widthMM > 0)) return std::nullopt;
    return frame.width() / fingerprint.widthMM;
}

std::optional<double> Display::diagonalInches() const {
    if (!(fingerprint.widthMM > 0) || !(fingerprint.heightMM > 0)) return std::nullopt;
    return std::sqrt(fingerprint.widthMM * fingerprint.widthMM + fingerprint.heightMM * fingerprint.heightMM) / 25.4;
}

bool Display::isPrimary() const {
    return frame.origin.x == 0 && frame.origin.y == 0;
}

namespace DisplayProvider {

std::vector<Display> displays(DisplayServices& services) {
    std::vector<Display> result;
    for (const auto& screen : services.screens())
        if (auto d = display(services, screen)) result.push_back(std::move(*d));
    return result;
}

std::optional<Display> display(DisplayServices& services, const ScreenInfo& screen) {
    if (!screen.screenNumber) return std::nullopt;
    uint32_t id = *screen.screenNumber;

    MonitorFingerprint fingerprint;
    fingerprint.vendor = services.vendorNumber(id);
    fingerprint.model = services.modelNumber(id);
    fingerprint.serial = services.serialNumber(id);
    fingerprint.name = screen.localizedName;
    auto [pixelWidth, pixelHeight] = nativePixelSize(services, id);
    fingerprint.pixelWidth = pixelWidth;
    fingerprint.pixelHeight = pixelHeight;
    Size mm = services.screenSizeMillimetres(id);
    fingerprint.widthMM = mm.width;
    fingerprint.heightMM = mm.height;
    fingerprint.isBuiltin = services.isBuiltin(id);

    // A missing UUID falls back to "display-<id>" inside the record, and monitorID follows uuid.
    return Display(id, screen.localizedName, screen.frame, screen.visibleFrame, services.displayUUID(id),
                   std::move(fingerprint));
}

std::pair<int64_t, int64_t> nativePixelSize(DisplayServices& services, uint32_t displayID) {
    std::vector<DisplayMode> modes = services.allDisplayModes(displayID).value_or(std::vector<DisplayMode>{});
    if (modes.empty()) return {services.pixelsWide(displayID), services.pixelsHigh(displayID)};

    for (const auto& mode : modes)
        if (mode.ioFlags & kDisplayModeNativeFlag) return {mode.pixelWidth, mode.pixelHeight};

    // No native flag: the largest pixel area, the earliest among equals. The product is
    // taken in 128 bits so that absurd reported sizes cannot overflow.
    auto areaOf = [](const DisplayMode& m) { return static_cast<__int128>(m.pixelWidth) * m.pixelHeight; };
    const DisplayMode* best = &modes.front();
    __int128 bestArea = areaOf(*best);
    for (const auto& mode : modes) {
        __int128 area = areaOf(mode);
        if (area > bestArea) {
            best = &mode;
            bestArea = area;
        }
    }
    return {best->pixelWidth, best->pixelHeight};
}

} // namespace DisplayProvider
} // namespace qb
