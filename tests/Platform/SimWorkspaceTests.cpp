#include "Platform/Sim/SimUUIDSource.h"
#include "Platform/Sim/SimWorkspace.h"
#include "WindowCore/UUID.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qb {
namespace {

RunningApplication app(int pid, const char* bundle) {
    RunningApplication a;
    a.pid = pid;
    a.bundleIdentifier = bundle;
    a.localizedName = bundle;
    return a;
}

TEST(SimWorkspace, LaunchActivateAndTerminateReachObserversInOrder) {
    SimWorkspace ws;
    std::vector<std::string> calls;
    auto l1 = ws.observeDidLaunchApplication([&](const RunningApplication& a) { calls.push_back("launch1 " + *a.bundleIdentifier); });
    auto l2 = ws.observeDidLaunchApplication([&](const RunningApplication& a) { calls.push_back("launch2 " + *a.bundleIdentifier); });
    auto act = ws.observeDidActivateApplication([&](const RunningApplication& a) {
        calls.push_back("active " + std::to_string(a.pid) + (a.isActive ? " yes" : " no"));
    });

    ws.addApplication(app(10, "com.example.mail"));  // already running: no notification
    ws.launch(app(11, "com.example.notes"));
    EXPECT_TRUE(ws.activate(11));
    EXPECT_FALSE(ws.activate(99));
    EXPECT_EQ(calls, (std::vector<std::string>{"launch1 com.example.notes", "launch2 com.example.notes", "active 11 yes"}));
    EXPECT_EQ(ws.frontmostApplication()->pid, 11);
    EXPECT_EQ(ws.runningApplications().size(), 2u);

    EXPECT_TRUE(ws.setFrontmost(10));
    EXPECT_EQ(ws.frontmostApplication()->pid, 10);
    EXPECT_FALSE(ws.application(11)->isActive);

    EXPECT_TRUE(ws.terminate(10));
    EXPECT_EQ(ws.runningApplications().size(), 1u);
    EXPECT_TRUE(ws.application(10)->isTerminated);
    EXPECT_EQ(ws.frontmostApplication(), std::nullopt);
    EXPECT_TRUE(ws.removeApplication(11));
    EXPECT_EQ(ws.application(11), std::nullopt);
}

// This program counts as active only while it is the frontmost application.
TEST(SimWorkspace, ThisProgramIsActiveOnlyWhileItIsFrontmost) {
    SimWorkspace ws;
    ws.setCurrentProcessIdentifier(500);
    ws.addApplication(app(10, "com.example.mail"));
    EXPECT_FALSE(ws.isCurrentApplicationActive());  // nothing in front
    EXPECT_FALSE(ws.activate(500));                 // not listed: cannot be activated
    RunningApplication self = app(500, "com.example.self");
    self.activationPolicy = ActivationPolicy::accessory;
    ws.addApplication(self);
    EXPECT_TRUE(ws.activate(500));
    EXPECT_TRUE(ws.isCurrentApplicationActive());
    EXPECT_TRUE(ws.activate(10));
    EXPECT_FALSE(ws.isCurrentApplicationActive());
    Workspace& seam = ws;  // the same through the interface
    EXPECT_TRUE(seam.activate(500));
    EXPECT_EQ(ws.frontmostApplication()->pid, 500);
}

TEST(SimWorkspace, EachEventReachesOnlyItsObservers) {
    SimWorkspace ws;
    ws.setCurrentProcessIdentifier(4242);
    EXPECT_EQ(ws.currentProcessIdentifier(), 4242);
    std::vector<std::string> calls;
    auto a = ws.observe(WorkspaceEvent::willSleep, [&] { calls.push_back("sleep A"); });
    auto b = ws.observe(WorkspaceEvent::didWake, [&] { calls.push_back("wake"); });
    auto c = ws.observe(WorkspaceEvent::willSleep, [&] { calls.push_back("sleep B"); });
    auto d = ws.observe(WorkspaceEvent::screensDidWake, [&] { calls.push_back("screens wake"); });
    ws.post(WorkspaceEvent::willSleep);
    ws.post(WorkspaceEvent::screensDidSleep);
    ws.post(WorkspaceEvent::screensDidWake);
    a.reset();
    ws.post(WorkspaceEvent::willSleep);
    ws.post(WorkspaceEvent::didWake);
    EXPECT_EQ(calls, (std::vector<std::string>{"sleep A", "sleep B", "screens wake", "sleep B", "wake"}));
}

TEST(SimUUIDSource, CountsInUpperCaseCanonicalForm) {
    SimUUIDSource ids;
    EXPECT_EQ(ids.newUUID(), "00000000-0000-0000-0000-000000000001");
    EXPECT_EQ(ids.newUUID(), "00000000-0000-0000-0000-000000000002");
    ids.reset(0xABC);
    auto text = ids.newUUID();
    EXPECT_EQ(text, "00000000-0000-0000-0000-000000000ABC");
    EXPECT_EQ(UUID::make(ids).text, "00000000-0000-0000-0000-000000000ABD");
    EXPECT_EQ(UUID::parse(text)->text, text);
}

} // namespace
} // namespace qb
