#pragma once
// Scripted checks a developer starts from the command line: each hook is a user-defaults
// key ("-dragtest YES", "-uisnap /tmp/shots") read once at start-up. A hook that is set
// schedules its work on the main loop, writes what it saw to the log, or renders part of
// the user interface into PNG files. Every delayed step holds the model weakly and does
// nothing once the model is gone.
#include "Platform/Types.h"
#include "WindowCore/GridSpec.h"
#include "WindowCore/WindowController.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qb {

class AppModel;
struct Display;

class DiagnosticHooks {
public:
    // The hook keys in the order start-up reads them. "selftestRepeat" is not a hook.
    static constexpr std::array<const char*, 19> kKeys = {
        "restoretest", "dragtest",  "ruletest",   "shapetest",  "arrangetest",    "animtest", "projecttest",
        "focustest",   "setuptest", "usecasetest", "radialsnap", "stylesnap",     "uisnap",   "spacesmove",
        "spacestest",  "listgrids", "radialtest", "openGridEditor", "selftest"};
    static constexpr const char* kRepeatKey = "selftestRepeat";
    // The most runs "selftestRepeat" asks for: an hour of one run a second.
    static constexpr int kMaxRepeat = 3600;

    // The uisnap hook's result text and the hint over the dragged window's target.
    static constexpr const char* kSnapResult = "Arranged 4 windows · Main + 2 Stacked";

    explicit DiagnosticHooks(AppModel& model) : model_(model) {}

    // Reads every hook key and schedules each hook that is set; "listgrids" runs at once.
    void runSelfTests();
    // True when the defaults hold any value at all for any hook key (NO counts too).
    bool selfTestRequested();

    // ---- The hooks' bodies; each stops silently when what it needs is missing ----
    void restoreTestSnapshot();
    void restoreTestDisplace();
    void restoreTestRestore();
    void dragTest();
    void ruleTest(const std::string& bundleID);
    void shapeTest(const std::string& bundleID);
    void animTest(const std::string& bundleID);
    void projectTest(const std::string& documentPath);
    // Toggles focus mode and logs the holes around the current window.
    void focusTest();
    // Focus mode on when off, off when on; the model's flag follows.
    void toggleFocusMode();
    void useCaseTest(const std::string& value);
    void uiSnapOverlay();
    void uiSnapOverlayWrite(const std::string& folder);
    void listGrids();
    void openGridEditor();
    void selfTest(const std::string& value);

    // ---- Textual forms shared by the log lines ----
    // A move's result: the requested and read-back frames, or the failure's case name.
    static std::string describe(const WindowControlResult& result);
    // A cell range by its four fields.
    static std::string describe(const CellRange& range);
    // "selftestRepeat" as a count: the value when it is 2 or more (at most kMaxRepeat),
    // else 1.
    static int repeatCount(const std::optional<double>& value);
    // The radial ring's scale for a display's points per millimetre: ÷ 5, within 1 … 1.9;
    // 1 when unknown.
    static double ringScale(std::optional<double> pointsPerMillimetre);
    // The use cases named by the comma-separated text, in order: empty pieces dropped,
    // nothing trimmed, repeats kept, unknown names skipped.
    static std::vector<std::string> useCaseNames(const std::string& value);

private:
    // The first display with its origin at (0, 0), else the first.
    std::optional<Display> mainDisplay() const;
    // The focused standard window of the first running application with the identifier.
    struct FoundWindow;
    std::optional<FoundWindow> appWindow(const std::string& bundleID) const;
    // Runs the body on the main loop after the delay, while the model lives.
    void after(double seconds, std::function<void(DiagnosticHooks&)> body);
    // One "selftest" run after the delay, which schedules the next while runs are left: a
    // large count holds one timer, not one per run.
    void scheduleSelfTest(double seconds, const std::string& value, int runs);

    AppModel& model_;
};

} // namespace qb
