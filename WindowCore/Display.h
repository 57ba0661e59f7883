#pragma once
// One connected display and the physical monitor behind it.
#include "Platform/DisplayServices.h"
#include "Platform/Types.h"
#include "WindowCore/JsonFwd.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qb {

struct MonitorFingerprint {
    uint32_t vendor = 0;
    uint32_t model = 0;
    uint32_t serial = 0;
    std::string name;
    int64_t pixelWidth = 0;
    int64_t pixelHeight = 0;
    double widthMM = 0;
    double heightMM = 0;
    bool isBuiltin = false;

    bool operator==(const MonitorFingerprint&) const = default;
    size_t hash() const;  // over all nine fields, +0 and −0 alike
};

void to_json(json::Json& j, const MonitorFingerprint& f);
void from_json(const json::Json& j, MonitorFingerprint& f);

struct Display {
    uint32_t id = 0;
    std::string name;
    Rect frame;
    Rect visibleFrame;
    std::string uuid;
    MonitorFingerprint fingerprint;
    std::string monitorID;

    Display() = default;
    // Missing uuid → "display-<id>"; missing fingerprint → zeros with the frame's size in
    // points (truncated) as pixel size; missing monitorID → uuid.
    Display(uint32_t id, std::string name, Rect frame, Rect visibleFrame,
            std::optional<std::string> uuid = std::nullopt,
            std::optional<MonitorFingerprint> fingerprint = std::nullopt,
            std::optional<std::string> monitorID = std::nullopt);

    std::optional<double> pointsPerMillimetre() const;
    std::optional<double> diagonalInches() const;
    bool isPrimary() const;

    bool operator==(const Display&) const = default;
};

namespace DisplayProvider {
std::vector<Display> displays(DisplayServices& services);
std::optional<Display> display(DisplayServices& services, const ScreenInfo& screen);
std::pair<int64_t, int64_t> nativePixelSize(DisplayServices& services, uint32_t displayID);
} // namespace DisplayProvider

} // namespace qb

template <>
struct std::hash<qb::MonitorFingerprint> {
    size_t operator()(const qb::MonitorFingerprint& f) const { return f.hash(); }
};
