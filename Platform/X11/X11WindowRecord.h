#pragma once
// What one window's properties say, as typed fields: each is filled by the parser the
// property table registers for its atom, and is empty while the property is missing or of a
// form this program does not read. The root's record carries the window manager's lists.
#include "Platform/X11/X11Hints.h"

#include <xcb/xcb.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qb {

enum class X11WindowType { normal, dialog, utility, splash, dock, desktop, other };

struct X11WindowRecord {
    // ---- A client's ----
    std::optional<int> pid;                    // "_NET_WM_PID"
    std::optional<std::string> instance;       // "WM_CLASS", its first part
    std::optional<std::string> windowClass;    // "WM_CLASS", its second part
    std::optional<std::string> netName;        // "_NET_WM_NAME"
    std::optional<std::string> name;           // "WM_NAME", as UTF-8
    // "_NET_WM_WINDOW_TYPE": the first type this program knows (`other` when none is).
    std::optional<X11WindowType> declaredType;
    std::optional<xcb_window_t> transientFor;  // "WM_TRANSIENT_FOR"
    std::vector<xcb_atom_t> states;            // "_NET_WM_STATE"
    std::optional<X11FrameExtents> frameExtents;   // "_NET_FRAME_EXTENTS"
    std::optional<X11FrameExtents> clientMargins;  // "_GTK_FRAME_EXTENTS"
    std::optional<X11SizeLimits> sizeLimits;       // "WM_NORMAL_HINTS"
    std::optional<bool> input;                 // "WM_HINTS": the input hint, when given
    std::vector<xcb_atom_t> protocols;         // "WM_PROTOCOLS"
    std::optional<std::vector<uint32_t>> strutPartial;  // "_NET_WM_STRUT_PARTIAL": its twelve numbers
    std::optional<std::vector<uint32_t>> strut;         // "_NET_WM_STRUT": its four numbers
    std::optional<uint32_t> desktop;           // "_NET_WM_DESKTOP"
    std::optional<std::string> clientMachine;  // "WM_CLIENT_MACHINE"
    std::optional<std::string> applicationID;  // "_GTK_APPLICATION_ID"

    // ---- The root's ----
    std::optional<std::vector<xcb_window_t>> clientList;          // "_NET_CLIENT_LIST"
    std::optional<std::vector<xcb_window_t>> clientListStacking;  // "_NET_CLIENT_LIST_STACKING", bottom to top
    std::optional<xcb_window_t> activeWindow;                     // "_NET_ACTIVE_WINDOW"
    std::vector<xcb_atom_t> supported;                            // "_NET_SUPPORTED"
    std::optional<std::vector<uint32_t>> workAreas;               // "_NET_WORKAREA": four numbers a desktop
    std::optional<uint32_t> currentDesktop;                       // "_NET_CURRENT_DESKTOP"

    bool operator==(const X11WindowRecord&) const = default;
};

} // namespace qb
