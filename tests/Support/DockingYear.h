#pragma once
// A year of a heavy laptop user, as the restorer hands it to the stores: twice a day docked
// at one of fourteen desks of two monitors or at one of six projectors beside the laptop's
// own screen, forty windows of thirty applications (or as many as asked) each time, with long titles (kept as the
// window inventory keeps them), and three snapshots a visit as windows move about.
#include "WindowCore/WindowInventory.h"
#include "WindowCore/WindowSnapshot.h"

#include <cstdint>
#include <functional>
#include <random>
#include <string>

namespace qb::test {

struct DockingYear {
    static constexpr int kDays = 365;
    static constexpr int kDesks = 14;
    static constexpr int kProjectors = 6;
    static constexpr int kWindows = 40;
    static constexpr int kSnapshotsPerVisit = 3;

    // The monitors of a place: a desk's two, or the laptop's and a projector's.
    static std::vector<std::string> monitors(int place) {
        if (place < kDesks) return {"desk-" + std::to_string(place) + "-left", "desk-" + std::to_string(place) + "-right"};
        return {"laptop", "projector-" + std::to_string(place - kDesks)};
    }

    // Every snapshot of the year in the order taken; the windows belong to that many
    // applications.
    static void forEachSnapshot(const std::function<void(const WindowSnapshot&)>& take, int applications = 30) {
        std::mt19937 random(2024);  // the same year every run
        double now = 1704096000;    // 2024-01-01
        for (int day = 0; day < kDays; ++day) {
            for (int visit = 0; visit < 2; ++visit) {
                // Mostly the few desks of the week, now and then anywhere.
                const int place = random() % 4 == 0 ? int(random() % (kDesks + kProjectors))
                                                    : int((day / 7 * 3 + visit) % kDesks);
                const auto shown = monitors(place);
                std::string key = shown[0] < shown[1] ? shown[0] + "+" + shown[1] : shown[1] + "+" + shown[0];
                for (int step = 0; step < kSnapshotsPerVisit; ++step) {
                    now += 600;
                    WindowSnapshot s{Date{now}, key, "timer", {}};
                    for (int w = 0; w < kWindows; ++w) {
                        const int app = (w * 7 + day) % applications;
                        const std::string bundle = "org.example.app" + std::to_string(app);
                        // A browser tab's page title, a document's path: far longer than a
                        // title needs to be, with text that JSON escapes.
                        std::string title = "Day " + std::to_string(day) + " · “Überblick” \\ \"draft\" / ";
                        while (title.size() < 900) title += "Quarterly report — Ünïcode and paths/to/files ";
                        const double x = double((w * 37 + step * 11 + int(random() % 50)) % 1200);
                        s.records.push_back(WindowRecord{bundle, "App " + std::to_string(app),
                                                         WindowInventory::keptTitle(title),
                                                         uint32_t(100000 + day * 100 + w), shown[size_t(w % 2)],
                                                         Rect(x, 25 + w, 640 + w, 480), Size{2560, 1440}});
                    }
                    take(s);
                }
            }
            now += 86400 - 2 * kSnapshotsPerVisit * 600;
        }
    }
};

} // namespace qb::test
