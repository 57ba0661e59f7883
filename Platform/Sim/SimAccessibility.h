#pragma once
// The simulated accessibility service and window server: applications with their windows,
// answering attribute reads and writes the way the platform does, including applications
// that answer slowly or not at all, injected failures, missing or stale trust, and a log of
// calls so tests can check the order of writes (every call unless bounded). Safe to call
// from several threads.
#include "Platform/Accessibility.h"
#include "Platform/RunLoop.h"
#include "Platform/Support/ObserverList.h"
#include "Platform/WindowServer.h"

#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace qb {

using SimWindowID = int;

// A part of a window that a hit test can land on (toolbar, title text, a button).
struct SimChildElement {
    std::string role;
    std::optional<std::string> subrole;
    Rect frame;  // relative to the window's top-left corner
    std::optional<std::string> title;
};

// The page a browser window shows in its front tab; a part that is none reads as a
// missing value.
struct SimPage {
    std::optional<std::string> title;
    std::optional<std::string> url;
    bool operator==(const SimPage&) const = default;
};

struct SimWindow {
    std::string role = ax::kWindowRole;
    std::optional<std::string> subrole = std::string(ax::kStandardWindow);  // none: unreadable
    std::optional<std::string> title;
    Rect frame;  // accessibility coordinates (top-left origin, y down)
    // A size write is limited to these, so a window can stay smaller or larger than asked.
    Size minSize{0, 0};
    Size maxSize{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
    bool positionSettable = true;
    bool sizeSettable = true;
    bool minimized = false;
    bool fullScreen = false;
    std::optional<std::string> document;  // "AXDocument"
    std::optional<SimPage> page;          // browsers only; read by the scripting service
    // The window server's number; none: the simulator hands out the next free one.
    std::optional<uint32_t> windowNumber;
    int64_t layer = 0;       // the window list's layer
    bool onScreen = true;    // listed by the window server (minimized windows never are)
    // Hit-test parts, the first that contains a point wins; a window whose role is
    // "AXZoomButton"-subroled button answers the "AXZoomButton" attribute.
    std::vector<SimChildElement> children;

    // A title bar 28 points high: close, minimize and zoom buttons, the title text in the
    // middle and a toolbar under all of them, for a window of the given width.
    static std::vector<SimChildElement> titleBar(double width);
};

// One call made on the service, for tests that check what was asked and in which order.
struct SimAXCall {
    std::string op;                     // "copy", "set", "settable", "action", "hitTest", "timeout", "windowNumber"
    int pid = 0;                        // 0 for the system-wide element
    std::optional<SimWindowID> window;  // the window the element is, or is part of
    std::string name;                   // attribute or action
    std::string value;                  // the value written, as text
    AXError result = AXError::success;
    // For example "set AXSize (300.0, 200.0) pid 42 window 3 → 0".
    std::string text() const;
};

class SimAccessibility : public Accessibility, public std::enable_shared_from_this<SimAccessibility> {
public:
    // The platform's messaging time-out for elements without one of their own.
    static constexpr double kPlatformDefaultTimeout = 6.0;
    static constexpr double kNeverAnswers = std::numeric_limits<double>::infinity();
    // The attribute name under which failures of the window-number call are injected.
    static constexpr const char* kWindowNumberCall = "_AXUIElementGetWindow";

    // Time-outs and slow answers pass on this loop's clock through RunLoop::sleep. The loop
    // is only borrowed: its owner (the desktop, the program) keeps it, and blocks waiting in
    // it may hold this service's elements, so holding it here would keep both alive forever.
    explicit SimAccessibility(std::shared_ptr<RunLoop> loop, int currentPid = 500);

    // --- trust
    void setTrusted(bool trusted);
    // Trusted according to the system's list, but every call fails (apiDisabled).
    void setStaleGrant(bool stale);
    int promptCount() const;

    // --- applications and windows
    void addApplication(int pid, std::optional<bool> enhancedUserInterface = std::nullopt);
    // The application quits: its elements stop answering.
    void removeApplication(int pid);
    // None: the application does not have the attribute (reads fail, writes fail).
    void setEnhancedUserInterface(int pid, std::optional<bool> value);
    std::optional<bool> enhancedUserInterface(int pid) const;
    // Each call on the application's elements takes this long; longer than the element's
    // time-out, the call fails with cannotComplete once the time-out has passed.
    void setResponseDelay(int pid, double seconds);

    // Opens a window in front of all others; it becomes its application's focused and main
    // window. The application is added when it is not there yet.
    SimWindowID addWindow(int pid, SimWindow window);
    // The application opens the window once its window list ("AXWindows") has been read
    // `listings` more times, the way a launched application shows its window only after a
    // while; with 0 it opens at once.
    void addWindowAfterListings(int pid, SimWindow window, int listings);
    // Windows the application has yet to open.
    size_t pendingWindowCount(int pid) const;
    // Closes the window: elements that designate it become invalid.
    void removeWindow(SimWindowID id);
    SimWindow window(SimWindowID id) const;
    void updateWindow(SimWindowID id, const std::function<void(SimWindow&)>& change);
    Rect frame(SimWindowID id) const;
    void setFocusedWindow(int pid, std::optional<SimWindowID> id);
    void setMainWindow(int pid, std::optional<SimWindowID> id);
    void bringToFront(SimWindowID id);
    std::vector<SimWindowID> windowsFrontToBack() const;
    // Every window with its application, front to back, read at one instant (for views
    // that draw the desktop; nothing is logged).
    struct ListedWindow {
        SimWindowID id = 0;
        int pid = 0;
        SimWindow window;
        bool onCurrentSpace = true;  // see setSpaceFilter
    };
    std::vector<ListedWindow> listWindows() const;
    // The application's focused window as the simulator holds it, without a logged call.
    std::optional<SimWindowID> focusedWindow(int pid) const;
    // A new element for the window, as the application would hand it out.
    AXElement windowElement(SimWindowID id);
    // What a hit test at the point would find, without a logged call or a wait: the window
    // and the part of it (none: the window's own surface) with that part's role.
    struct HitPart {
        SimWindowID window = 0;
        int pid = 0;
        std::optional<int> child;
        std::string role;
    };
    std::optional<HitPart> partAt(Point point) const;
    // Windows on a Space not shown now are neither hit nor listed on screen: the filter
    // answers by window number whether a window is on a current Space (none: all are).
    // It is called with this service's lock held, so it must not call back into it.
    void setSpaceFilter(std::function<bool(uint32_t windowNumber)> filter);
    // Told after an accessibility write moved a window, outside this service's lock.
    void setMoveObserver(std::function<void(SimWindowID)> observer);
    // Told after a window opened (by a test's control or once its application's listings
    // came due), outside this service's lock, before the change observers.
    void setOpenObserver(std::function<void(SimWindowID)> observer);

    // --- failures
    // Reads and writes of the attribute on the application element (window none), on the
    // window's element, or on one of the window's parts (child index) fail with the error
    // until cleared.
    void failAttribute(int pid, std::optional<SimWindowID> window, const std::string& attribute, AXError error,
                       std::optional<int> child = std::nullopt);
    void clearFailures();
    void setWindowNumberLookupAvailable(bool available);
    int windowNumberLookups() const;

    // --- observation
    // How many calls the log keeps, the newest: none keeps every call (the default, which
    // tests rely on), 0 keeps none. A long-running desktop bounds it or switches it off;
    // the call hook sees every call either way.
    void setCallLogCapacity(std::optional<size_t> capacity);
    std::vector<SimAXCall> calls() const;
    // The "set" calls only, as text.
    std::vector<std::string> writes() const;
    void clearCalls();
    // Runs after every call is logged, outside the simulator's lock, so a test can change
    // the desktop in the middle of a sequence of calls.
    void setCallHook(std::function<void(const SimAXCall&)> hook);
    // Called after every change of what the desktop shows: a window opened (also one an
    // application opens after listings) or closed, moved or resized, minimized or restored,
    // focused or made main, brought to the front, an application with windows removed, or a
    // new Space filter; by a test's control or by a write or action of the program. Reads,
    // refused calls and writes of the value already there change nothing. Runs on the
    // changing thread, outside the simulator's lock.
    SubscriptionToken observeChanges(std::function<void()> handler);
    double defaultMessagingTimeout() const;

    // --- Accessibility
    bool isProcessTrusted() override;
    bool promptForTrust() override;
    int currentProcessIdentifier() override;
    AXElement applicationElement(int pid) override;
    AXElement systemWideElement() override;
    AXError setMessagingTimeout(const AXElement& element, double seconds) override;
    AXCopyResult copyAttributeValue(const AXElement& element, const std::string& attribute) override;
    AXError setAttributeValue(const AXElement& element, const std::string& attribute,
                              const AXAttributeValue& value) override;
    AXSettableResult isAttributeSettable(const AXElement& element, const std::string& attribute) override;
    AXError performAction(const AXElement& element, const std::string& action) override;
    AXHitResult copyElementAtPosition(const AXElement& element, float x, float y) override;
    std::optional<int> processIdentifier(const AXElement& element) override;
    bool isEqual(const AXElement& a, const AXElement& b) override;
    AXWindowNumberFunction lookUpWindowNumberFunction() override;

    // The on-screen list the window server would give (used by SimWindowServer).
    std::vector<WindowListEntry> onScreenEntries() const;

private:
    struct Element;
    struct PendingWindow {
        SimWindow window;
        int listingsLeft = 0;
    };
    struct App {
        std::optional<bool> enhancedUserInterface;
        std::vector<PendingWindow> pending;
        double responseDelay = 0;
        std::vector<SimWindowID> windows;  // "AXWindows" order: opening order
        std::optional<SimWindowID> focused;
        std::optional<SimWindowID> main;
    };
    struct WindowEntry {
        int pid = 0;
        SimWindow window;
    };
    struct Failure {
        int pid;
        std::optional<SimWindowID> window;
        int child;
        std::string attribute;
        bool operator<(const Failure& o) const;
    };

    // Runs one call: logs it, checks trust, waits for the application within the element's
    // time-out, checks injected failures, then runs body under the lock.
    AXError perform(const AXElement& handle, SimAXCall call,
                    const std::function<AXError(const Element&)>& body);
    void finish(SimAXCall call);
    // A slow application's answer: the time passes on the loop's clock.
    void waitFor(double seconds);
    AXElement makeElement(int kind, int pid, SimWindowID window, int child) const;
    const Element* asSim(const AXElement& e) const;
    bool alive(const Element& e) const;  // requires lock
    AXCopyResult read(const Element& e, const std::string& attribute);  // requires lock
    AXError write(const Element& e, const std::string& attribute, const AXAttributeValue& v);  // requires lock
    std::optional<std::pair<SimWindowID, int>> hit(float x, float y, std::optional<int> onlyPid) const;  // requires lock
    bool onCurrentSpace(const SimWindow& w) const;  // requires lock
    bool shown(const SimWindow& w) const;           // requires lock
    void raise(SimWindowID id);  // requires lock
    SimWindowID insertWindow(int pid, SimWindow window);  // requires lock
    // One more look at the application's window list: opens the windows that are due.
    void countListing(int pid);  // requires lock
    // Tells the change observers when anything changed since the last report; call without
    // the lock. A ChangeReport made before taking the lock does it when the operation ends.
    void reportChanges();
    struct ChangeReport {
        SimAccessibility& service;
        ~ChangeReport() { service.reportChanges(); }
    };
    AXError windowNumberCall(const AXElement& e, uint32_t& number);

    std::weak_ptr<RunLoop> loop_;
    int currentPid_;
    mutable std::mutex mutex_;
    bool trusted_ = true;
    bool stale_ = false;
    int prompts_ = 0;
    double defaultTimeout_ = kPlatformDefaultTimeout;
    std::map<int, App> apps_;
    std::map<SimWindowID, WindowEntry> windows_;
    std::vector<SimWindowID> zOrder_;  // front to back
    SimWindowID nextWindow_ = 1;
    uint32_t nextWindowNumber_ = 1001;
    std::map<Failure, AXError> failures_;
    bool windowNumberAvailable_ = true;
    int windowNumberLookups_ = 0;
    std::deque<SimAXCall> calls_;
    std::optional<size_t> callLogCapacity_;
    std::function<void(const SimAXCall&)> hook_;
    std::function<bool(uint32_t)> spaceFilter_;
    std::function<void(SimWindowID)> moveObserver_;
    std::function<void(SimWindowID)> openObserver_;
    std::vector<SimWindowID> opened_;  // since the last report
    bool changed_ = false;  // a change not reported yet
    ObserverList<> changes_;
};

// The window server's list, taken from the simulated windows (front to back, minimized and
// hidden windows left out), with foreign entries such as menus or the Dock added by tests.
class SimWindowServer : public WindowServer {
public:
    explicit SimWindowServer(std::shared_ptr<SimAccessibility> desktop);
    // An entry that belongs to no simulated window, put in front of or behind the rest.
    void addForeignEntry(WindowListEntry entry, bool inFront);
    // No answer at all from the window server.
    void setUnavailable(bool unavailable);
    std::optional<std::vector<WindowListEntry>> onScreenWindows() override;

private:
    std::shared_ptr<SimAccessibility> desktop_;
    mutable std::mutex mutex_;
    std::vector<WindowListEntry> front_, back_;
    bool unavailable_ = false;
};

} // namespace qb
