#pragma once
// What the clients' own properties say, read from their raw values without a server: size
// limits ("WM_NORMAL_HINTS"), frame extents ("_NET_FRAME_EXTENTS" of the window manager's
// frame, "_GTK_FRAME_EXTENTS" of the invisible margins a client draws around itself),
// struts, the work area and the desktop a window is shown on.
#include "Platform/Types.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace qb {

// The size limits of a client's normal hints, in pixels of the client area.
struct X11SizeLimits {
    std::optional<Size> minimum;
    std::optional<Size> maximum;
    // Resize steps from the base size (a terminal's character cell); none or 1 when free.
    std::optional<Size> increment;
    std::optional<Size> base;
    bool operator==(const X11SizeLimits&) const = default;

    // The client size nearest to the one asked for that the window manager will grant: within
    // the minimum and maximum, and a whole number of steps from the base (rounded down, as
    // the window manager does, and never below the minimum).
    Size acceptable(Size wanted) const;
};
// The limits of the "WM_NORMAL_HINTS" numbers; none set when there are too few.
X11SizeLimits parseSizeLimits(const std::vector<uint32_t>& hints);

// How far each edge of one rectangle lies outside another: a window manager's frame around
// its client, or (negative) a client's invisible margins inside its window.
struct X11FrameExtents {
    double left = 0, right = 0, top = 0, bottom = 0;
    bool operator==(const X11FrameExtents&) const = default;
};
// Left, right, top, bottom; zeros when missing or short.
X11FrameExtents parseFrameExtents(const std::optional<std::vector<uint32_t>>& values);
// What the user sees of a client: its window grown by the window manager's frame and shrunk
// by the margins the client itself leaves invisible (its shadows).
X11FrameExtents visibleExtents(const X11FrameExtents& frame, const X11FrameExtents& clientMargins);
Rect grownBy(const Rect& client, const X11FrameExtents& extents);

// A strut as the twelve numbers of "_NET_WM_STRUT_PARTIAL": from the partial one when it has
// them all, else from the older four-number one, which spans whole edges of the root.
std::optional<std::vector<uint32_t>> parseStrut(const std::optional<std::vector<uint32_t>>& partial,
                                                const std::optional<std::vector<uint32_t>>& full, Size root);

// The monitor's rectangle less the parts that struts reserve. A strut is given as the
// twelve numbers of "_NET_WM_STRUT_PARTIAL" (left, right, top, bottom, then start and end
// of each), measured from the root window's edges.
Rect subtractStruts(Rect monitor, const std::vector<std::vector<uint32_t>>& struts, Size root);
// A monitor's usable part: the monitor less the struts on it; where no window reserves
// anything by a strut, the window manager's work area (one rectangle over every monitor) is
// the only word on it and is applied as it stands.
Rect usableFrame(Rect monitor, const std::vector<std::vector<uint32_t>>& struts, std::optional<Rect> workArea,
                 Size root);
// The work area of the current desktop from "_NET_WORKAREA" (four numbers per desktop).
std::optional<Rect> workAreaOf(const std::optional<std::vector<uint32_t>>& areas,
                               const std::optional<std::vector<uint32_t>>& currentDesktop);

// Whether a window of "_NET_WM_DESKTOP" is shown on the current desktop: one of all desktops
// (0xFFFFFFFF) is, and so is one that names none or where the desktops are not told.
bool onDesktop(const std::optional<std::vector<uint32_t>>& windowDesktop,
               const std::optional<std::vector<uint32_t>>& currentDesktop);

} // namespace qb
