#pragma once
// The X11 services of a private session (XSession), as the X tests drive them: the session,
// the desktop's services on it and a plain connection to compare with.
#include "Platform/X11/RawX.h"
#include "Platform/X11/X11Desktop.h"
#include "Platform/X11/XSession.h"
#include "Support/GioTestDesktop.h"
#include "WindowCore/AXWindow.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

namespace qb::test {

class X11DesktopFixture : public ::testing::Test {
protected:
    // Starts the session under the window manager and opens the desktop on it.
    void startDesktop(XSession::WindowManager wm = XSession::WindowManager::openbox) {
        ASSERT_TRUE(XSession::available()) << "no X server programs on this machine (scripts/deps.sh installs them)";
        GioTestDesktop::folders();  // before anything asks the desktop's entries
        session = std::make_unique<XSession>(wm);
        ASSERT_TRUE(session->ok()) << session->failure();
        auto opened = X11Desktop::open(session->display());
        ASSERT_TRUE(opened.ok()) << opened.error().description;
        desktop = *opened;
        raw = std::make_unique<RawX>(session->display());
    }
    void TearDown() override {
        desktop.reset();
        raw.reset();
        session.reset();
    }
    // Waits for the condition while the desktop's events are handed out, as the main loop does.
    bool pumpUntil(const std::function<bool()>& condition,
                   std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        return waitUntil(
            [&] {
                desktop->connection->dispatchEvents();
                return condition();
            },
            timeout);
    }
    std::shared_ptr<AXWindow> axWindow(uint32_t window) {
        return std::make_shared<AXWindow>(desktop->accessibility, desktop->accessibility->windowElement(window),
                                          desktop->accessibility->applicationElement(*desktop->clients->pid(window)),
                                          *desktop->clients->pid(window));
    }

    std::unique_ptr<XSession> session;
    std::shared_ptr<X11Desktop> desktop;
    std::unique_ptr<RawX> raw;
};

} // namespace qb::test
