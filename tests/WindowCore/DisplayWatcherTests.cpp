#include "Platform/Sim/SimDisplays.h"
#include "Platform/Sim/SimFileSystem.h"
#include "Platform/Sim/SimRunLoop.h"
#include "Platform/Sim/SimWorkspace.h"
#include "Support/LogCapture.h"
#include "WindowCore/DisplayWatcher.h"

#include <gtest/gtest.h>

#include <memory>

namespace qb {
namespace {

SimDisplay simDisplay(uint32_t id, std::string uuid, std::string name, Rect frame, Rect visible, uint32_t serial) {
    SimDisplay d;
    d.id = id;
    d.name = std::move(name);
    d.frame = frame;
    d.visibleFrame = visible;
    d.uuid = std::move(uuid);
    d.vendor = 0x10AC;
    d.model = 0x4100 + id;
    d.serial = serial;
    d.sizeMillimetres = {600, 340};
    d.pixelsWide = static_cast<int64_t>(frame.width());
    d.pixelsHigh = static_cast<int64_t>(frame.height());
    return d;
}

const SimDisplay kMain = simDisplay(1, "UUID-MAIN", "Built-in", {0, 0, 1512, 982}, {0, 0, 1512, 950}, 0);
const SimDisplay kSide = simDisplay(2, "UUID-SIDE", "Studio", {1512, 0, 2560, 1440}, {1512, 0, 2560, 1415}, 42);

class DisplayWatcherTest : public test::LogCaptureTest {
protected:
    std::shared_ptr<SimRunLoop> loop = std::make_shared<SimRunLoop>();
    std::shared_ptr<SimDisplays> displays = std::make_shared<SimDisplays>(std::vector<SimDisplay>{kMain});
    std::shared_ptr<SimWorkspace> workspace = std::make_shared<SimWorkspace>();
    std::shared_ptr<SimFileSystem> fs = std::make_shared<SimFileSystem>();
    std::unique_ptr<DisplayWatcher> watcher;

    std::vector<double> burstTimes;
    std::vector<double> settleTimes;
    std::vector<DisplayWatcher::Event> events;

    void make() {
        auto registry =
            std::make_shared<MonitorRegistry>(JSONFile<std::vector<KnownMonitor>>(fs, MonitorRegistry::kFileName));
        watcher = std::make_unique<DisplayWatcher>(registry, DisplayWatcher::kDefaultSettleDelay, loop, displays,
                                                   workspace);
        watcher->onBurstStart = [this] { burstTimes.push_back(loop->monotonic()); };
        watcher->onSettled = [this](const DisplayWatcher::Event& e) {
            settleTimes.push_back(loop->monotonic());
            events.push_back(e);
        };
    }
    void startWatcher() {
        make();
        watcher->start();
        logs.clear();
    }
    std::vector<std::string> monitorLines() {
        std::vector<std::string> out;
        for (const auto& t : logs.infos())
            if (t.rfind("monitors ", 0) == 0) out.push_back(t);
        return out;
    }
};

TEST_F(DisplayWatcherTest, StartLogsTheDisplaysInDisplayOrderAndCallsNoHook) {
    // The side display is listed first: "added" keeps display order, the names follow the
    // sorted identifiers.
    displays->setDisplays({kSide, kMain});
    make();
    EXPECT_TRUE(watcher->displays().empty());
    watcher->start();
    ASSERT_EQ(watcher->displays().size(), 2u);
    EXPECT_EQ(watcher->displays()[0].monitorID, "UUID-SIDE");
    EXPECT_EQ(watcher->displays()[1].monitorID, "UUID-MAIN");
    EXPECT_EQ(monitorLines(), std::vector<std::string>{
                                  "monitors start: config=Built-in + Studio added=[\"UUID-SIDE\", \"UUID-MAIN\"] "
                                  "removed=[] reshaped=[]"});
    EXPECT_EQ(watcher->configuration().key(), "UUID-MAIN+UUID-SIDE");
    EXPECT_TRUE(burstTimes.empty());
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(loop->pendingCount(), 0u);
}

TEST_F(DisplayWatcherTest, ThreeNotificationsHalfASecondApartSettleOnce) {
    startWatcher();
    displays->postScreenParametersChanged();
    loop->advance(0.5);
    displays->postScreenParametersChanged();
    loop->advance(0.5);
    workspace->post(WorkspaceEvent::didWake);
    EXPECT_EQ(burstTimes, std::vector<double>{0.0});
    EXPECT_TRUE(watcher->isSettling());

    loop->advance(0.79);
    EXPECT_TRUE(settleTimes.empty());
    loop->advance(0.01);
    ASSERT_EQ(settleTimes.size(), 1u);
    EXPECT_DOUBLE_EQ(settleTimes[0], 1.8);
    EXPECT_FALSE(watcher->isSettling());

    loop->advance(10);
    EXPECT_EQ(settleTimes.size(), 1u);
    EXPECT_EQ(burstTimes.size(), 1u);
}

TEST_F(DisplayWatcherTest, WakeWithoutChangeDeliversAnEmptyEventAndLogsNothing) {
    startWatcher();
    workspace->post(WorkspaceEvent::didWake);
    loop->advance(0.8);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(burstTimes.size(), 1u);
    EXPECT_TRUE(events[0].change.isEmpty());
    EXPECT_EQ(events[0].displays, watcher->displays());
    EXPECT_EQ(events[0].configuration.key(), "UUID-MAIN");
    EXPECT_TRUE(monitorLines().empty());
    // Other workspace notifications are not display changes.
    workspace->post(WorkspaceEvent::screensDidWake);
    workspace->post(WorkspaceEvent::willSleep);
    loop->advance(5);
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(DisplayWatcherTest, ReshapeAndPlugInAreReportedAndLogged) {
    startWatcher();
    displays->reshape(1, kMain.frame, {0, 80, 1512, 870});  // the Dock appears
    displays->postScreenParametersChanged();
    loop->advance(0.8);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].change, (MonitorChange{{}, {}, {"UUID-MAIN"}}));
    EXPECT_EQ(watcher->displays()[0].visibleFrame, (Rect{0, 80, 1512, 870}));

    displays->add(kSide);
    displays->postScreenParametersChanged();
    loop->advance(0.8);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].change, (MonitorChange{{"UUID-SIDE"}, {}, {}}));
    EXPECT_EQ(events[1].configuration.monitorIDs, (std::vector<std::string>{"UUID-MAIN", "UUID-SIDE"}));
    EXPECT_EQ(events[1].displays, watcher->displays());

    displays->remove(1);
    displays->postScreenParametersChanged();
    loop->advance(0.8);
    EXPECT_EQ(events[2].change, (MonitorChange{{}, {"UUID-MAIN"}, {}}));

    EXPECT_EQ(monitorLines(),
              (std::vector<std::string>{
                  "monitors change: config=Built-in added=[] removed=[] reshaped=[\"UUID-MAIN\"]",
                  "monitors change: config=Built-in + Studio added=[\"UUID-SIDE\"] removed=[] reshaped=[]",
                  "monitors change: config=Studio added=[] removed=[\"UUID-MAIN\"] reshaped=[]"}));
}

TEST_F(DisplayWatcherTest, DirectSettleEndsTheBurstAndCancelsTheScheduledOne) {
    startWatcher();
    displays->postScreenParametersChanged();
    loop->advance(0.3);
    watcher->settle();
    ASSERT_EQ(settleTimes.size(), 1u);
    EXPECT_DOUBLE_EQ(settleTimes[0], 0.3);
    EXPECT_FALSE(watcher->isSettling());

    loop->advance(5);
    EXPECT_EQ(settleTimes.size(), 1u);

    // The next notification starts a new burst.
    displays->postScreenParametersChanged();
    EXPECT_EQ(burstTimes.size(), 2u);
    loop->advance(0.8);
    EXPECT_EQ(settleTimes.size(), 2u);

    // A direct settle while idle simply reads again and reports.
    watcher->settle();
    EXPECT_EQ(settleTimes.size(), 3u);
    EXPECT_EQ(burstTimes.size(), 2u);
}

TEST_F(DisplayWatcherTest, WithoutTheSettledHookDisplaysStillUpdateAndChangesAreLogged) {
    startWatcher();
    watcher->onSettled = nullptr;
    watcher->onBurstStart = nullptr;
    displays->add(kSide);
    displays->postScreenParametersChanged();
    loop->advance(0.8);
    EXPECT_EQ(watcher->displays().size(), 2u);
    EXPECT_EQ(monitorLines().size(), 1u);
}

TEST_F(DisplayWatcherTest, StableIdentifierSurvivesANewUUID) {
    displays->setDisplays({kMain, kSide});
    startWatcher();
    // The side monitor comes back through another port: new UUID, same serial.
    displays->update(2, [](SimDisplay& d) { d.uuid = "UUID-PORT2"; });
    displays->postScreenParametersChanged();
    loop->advance(0.8);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(events[0].change.isEmpty());
    EXPECT_EQ(events[0].displays[1].uuid, "UUID-PORT2");
    EXPECT_EQ(events[0].displays[1].monitorID, "UUID-SIDE");
}

TEST_F(DisplayWatcherTest, NotificationsAfterTheWatcherIsGoneDoNothing) {
    startWatcher();
    displays->postScreenParametersChanged();
    watcher.reset();
    EXPECT_EQ(displays->observerCount(), 0u);
    loop->advance(2);  // the scheduled settle finds no watcher
    displays->postScreenParametersChanged();
    workspace->post(WorkspaceEvent::didWake);
    loop->advance(2);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(burstTimes.size(), 1u);
}

} // namespace
} // namespace qb
