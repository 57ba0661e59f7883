#include "Quorbelle/UI/X11WindowState.h"

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <string>

namespace qb {
namespace {

constexpr uint32_t kNetWmState = 300, kWmState = 301, kOtherAtom = 302;
constexpr uint32_t kPanel = 0x400001, kOtherWindow = 0x400002;

xcb_property_notify_event_t propertyNotify(uint32_t window, uint32_t atom, bool sent) {
    xcb_property_notify_event_t e{};
    e.response_type = uint8_t(XCB_PROPERTY_NOTIFY | (sent ? 0x80 : 0));
    e.window = window;
    e.atom = atom;
    e.state = XCB_PROPERTY_NEW_VALUE;
    return e;
}

// Only a change of one of the two state properties on one of the windows it is told of is kept
// from Qt; every other event reaches it.
TEST(X11StateReadsSkippedTests, OnlyTheStatesOfTheWindowsItIsToldOfAreKeptFromQt) {
    X11StateReadsSkipped skipped([](uint32_t window) { return window == kPanel; }, kNetWmState, kWmState);
    struct Case {
        std::string what;
        xcb_property_notify_event_t event;
        bool kept;
    };
    const Case cases[] = {
        {"_NET_WM_STATE of a panel", propertyNotify(kPanel, kNetWmState, false), true},
        {"WM_STATE of a panel", propertyNotify(kPanel, kWmState, false), true},
        {"the same sent by a client", propertyNotify(kPanel, kWmState, true), true},
        {"another property of a panel", propertyNotify(kPanel, kOtherAtom, false), false},
        {"_NET_WM_STATE of another window", propertyNotify(kOtherWindow, kNetWmState, false), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        xcb_property_notify_event_t event = c.event;
        EXPECT_EQ(skipped.nativeEventFilter("xcb_generic_event_t", &event, nullptr), c.kept);
    }
    // The same bytes in another kind of event.
    xcb_property_notify_event_t configure = propertyNotify(kPanel, kNetWmState, false);
    configure.response_type = XCB_CONFIGURE_NOTIFY;
    EXPECT_FALSE(skipped.nativeEventFilter("xcb_generic_event_t", &configure, nullptr));
    xcb_property_notify_event_t event = propertyNotify(kPanel, kNetWmState, false);
    EXPECT_FALSE(skipped.nativeEventFilter("windows_generic_MSG", &event, nullptr));
}

} // namespace
} // namespace qb
