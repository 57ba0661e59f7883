#include "Platform/Sim/SimAccessibility.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <tuple>

namespace qb {

namespace {

enum Kind { kSystemWide = 0, kApplication = 1, kWindowKind = 2, kChild = 3 };

std::string number(double v) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    std::string s(buf, res.ptr);
    if (s.find_first_of(".en") == std::string::npos) s += ".0";
    return s;
}

std::string describe(const AXAttributeValue& v) {
    struct V {
        std::string operator()(const std::string& s) const { return "\"" + s + "\""; }
        std::string operator()(const AXElement&) const { return "<element>"; }
        std::string operator()(const std::vector<AXElement>& l) const {
            return "<" + std::to_string(l.size()) + " elements>";
        }
        std::string operator()(bool b) const { return b ? "true" : "false"; }
        std::string operator()(double d) const { return number(d); }
        std::string operator()(Point p) const { return "(" + number(p.x) + ", " + number(p.y) + ")"; }
        std::string operator()(Size s) const { return "(" + number(s.width) + ", " + number(s.height) + ")"; }
    };
    return std::visit(V{}, v);
}

} // namespace

struct SimAccessibility::Element : AXElementData {
    const SimAccessibility* owner = nullptr;
    int kind = kSystemWide;
    int pid = 0;
    SimWindowID window = 0;
    int child = -1;
    // Guarded by the simulator's lock.
    mutable std::optional<double> timeout;
};

std::vector<SimChildElement> SimWindow::titleBar(double width) {
    std::vector<SimChildElement> bar;
    bar.push_back({ax::kButtonRole, std::string(ax::kCloseButtonSubrole), {8, 6, 14, 16}, std::nullopt});
    bar.push_back({ax::kButtonRole, std::string(ax::kMinimizeButtonSubrole), {28, 6, 14, 16}, std::nullopt});
    bar.push_back({ax::kButtonRole, std::string(ax::kZoomButtonSubrole), {48, 6, 14, 16}, std::nullopt});
    bar.push_back({ax::kStaticTextRole, std::nullopt, {std::max(70.0, width / 2 - 60), 6, 120, 16}, std::nullopt});
    bar.push_back({ax::kToolbarRole, std::nullopt, {0, 0, width, 28}, std::nullopt});
    return bar;
}

std::string SimAXCall::text() const {
    std::string s = op;
    if (!name.empty()) s += " " + name;
    if (!value.empty()) s += " " + value;
    s += " pid " + std::to_string(pid);
    if (window) s += " window " + std::to_string(*window);
    s += " → " + std::to_string(code(result));
    return s;
}

bool SimAccessibility::Failure::operator<(const Failure& o) const {
    return std::tie(pid, window, child, attribute) < std::tie(o.pid, o.window, o.child, o.attribute);
}

SimAccessibility::SimAccessibility(std::shared_ptr<RunLoop> loop, int currentPid)
    : loop_(std::move(loop)), currentPid_(currentPid) {}

// --- trust

void SimAccessibility::setTrusted(bool trusted) {
    std::lock_guard lock(mutex_);
    trusted_ = trusted;
}

void SimAccessibility::setStaleGrant(bool stale) {
    std::lock_guard lock(mutex_);
    stale_ = stale;
    if (stale) trusted_ = true;
}

int SimAccessibility::promptCount() const {
    std::lock_guard lock(mutex_);
    return prompts_;
}

bool SimAccessibility::isProcessTrusted() {
    std::lock_guard lock(mutex_);
    return trusted_;
}

bool SimAccessibility::promptForTrust() {
    std::lock_guard lock(mutex_);
    ++prompts_;
    return trusted_;
}

int SimAccessibility::currentProcessIdentifier() { return currentPid_; }

// --- applications and windows

void SimAccessibility::addApplication(int pid, std::optional<bool> enhancedUserInterface) {
    std::lock_guard lock(mutex_);
    apps_[pid].enhancedUserInterface = enhancedUserInterface;
}

void SimAccessibility::removeApplication(int pid) {
    ChangeReport report{*this};
    std::lock_guard lock(mutex_);
    auto it = apps_.find(pid);
    if (it == apps_.end()) return;
    if (!it->second.windows.empty()) changed_ = true;
    for (SimWindowID id : it->second.windows) {
        windows_.erase(id);
        std::erase(zOrder_, id);
    }
    apps_.erase(it);
}

void SimAccessibility::setEnhancedUserInterface(int pid, std::optional<bool> value) {
    std::lock_guard lock(mutex_);
    apps_[pid].enhancedUserInterface = value;
}

std::optional<bool> SimAccessibility::enhancedUserInterface(int pid) const {
    std::lock_guard lock(mutex_);
    auto it = apps_.find(pid);
    return it == apps_.end() ? std::nullopt : it->second.enhancedUserInterface;
}

void SimAccessibility::setResponseDelay(int pid, double seconds) {
    std::lock_guard lock(mutex_);
    apps_[pid].responseDelay = seconds;
}

SimWindowID SimAccessibility::addWindow(int pid, SimWindow window) {
    ChangeReport report{*this};
    std::lock_guard lock(mutex_);
    return insertWindow(pid, std::move(window));
}

SimWindowID SimAccessibility::insertWindow(int pid, SimWindow window) {
    SimWindowID id = nextWindow_++;
    if (!window.windowNumber) window.windowNumber = nextWindowNumber_++;
    windows_[id] = {pid, std::move(window)};
    App& app = apps_[pid];
    app.windows.push_back(id);
    app.focused = id;
    app.main = id;
    zOrder_.insert(zOrder_.begin(), id);
    changed_ = true;
    opened_.push_back(id);
    return id;
}

void SimAccessibility::addWindowAfterListings(int pid, SimWindow window, int listings) {
    ChangeReport report{*this};
    std::lock_guard lock(mutex_);
    if (listings <= 0) {
        insertWindow(pid, std::move(window));
        return;
    }
    apps_[pid].pending.push_back({std::move(window), listings});
}

size_t SimAccessibility::pendingWindowCount(int pid) const {
    std::lock_guard lock(mutex_);
    auto it = apps_.find(pid);
    return it == apps_.end() ? 0 : it->second.pending.size();
}

void SimAccessibility::countListing(int pid) {
    auto& pending = apps_[pid].pending;
    std::vector<SimWindow> due;
    for (auto it = pending.begin(); it != pending.end();) {
        if (--it->listingsLeft <= 0) {
            due.push_back(std::move(it->window));
            it = pending.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& w : due) insertWindow(pid, std::move(w));
}

void SimAccessibility::removeWindow(SimWindowID id) {
    ChangeReport report{*this};
    std::lock_guard lock(mutex_);
    auto it = windows_.find(id);
    if (it == windows_.end()) return;
    changed_ = true;
    App& app = apps_[it->second.pid];
    std::erase(app.windows, id);
    if (app.focused == id) app.focused.reset();
    if (app.main == id) app.main.reset();
    std::erase(zOrder_, id);
    windows_.erase(it);
}

SimWindow SimAccessibility::window(SimWindowID id) const {
    std::lock_guard lock(mutex_);
    return windows_.at(id).window;
}

void SimAccessibility::updateWindow(SimWindowID id, const std::function<void(SimWindow&)>& change) {
    ChangeReport report{*this};
    std::lock_guard lock(mutex_);
    change(windows_.at(id).window);
    changed_ = true;
}

Rect SimAccessibility::frame(SimWindowID id) const {
    std::lock_guard lock(mutex_);
    return windows_.at(id).window.frame;
}

void SimAccessibility::setFocusedWindow(int pid, std::optional<SimWindowID> id) {
    ChangeReport report{*this};
    std::lock_guard lock(mutex_);
    auto& focused = apps_[pid].focused;
    changed_ = changed_ || focused != id;
    focused = id;
}

void SimAccessibility::setMainWindow(int pid, std::optional<SimWindowID> id) {
    ChangeReport report{*this};
    std::lock_guard lock(mutex_);
    auto& main = apps_[pid].main;
    changed_ = changed_ || main != id;
    main = id;
}

void SimAccessibility::bringToFront(SimWindowID id) {
    ChangeReport report{*this};
    std::lock_guard lock(mutex_);
    changed_ = changed_ || zOrder_.empty() || zOrder_.front() != id;
    std::erase(zOrder_, id);
    zOrder_.insert(zOrder_.begin(), id);
}

std::vector<SimWindowID> SimAccessibility::windowsFrontToBack() const {
    std::lock_guard lock(mutex_);
    return zOrder_;
}

std::vector<SimAccessibility::ListedWindow> SimAccessibility::listWindows() const {
    std::lock_guard lock(mutex_);
    std::vector<ListedWindow> out;
    out.reserve(zOrder_.size());
    for (SimWindowID id : zOrder_) {
        const auto& entry = windows_.at(id);
        out.push_back({id, entry.pid, entry.window, onCurrentSpace(entry.window)});
    }
    return out;
}

std::optional<SimWindowID> SimAccessibility::focusedWindow(int pid) const {
    std::lock_guard lock(mutex_);
    auto it = apps_.find(pid);
    if (it == apps_.end()) return std::nullopt;
    return it->second.focused;
}

AXElement SimAccessibility::windowElement(SimWindowID id) {
    std::lock_guard lock(mutex_);
    auto it = windows_.find(id);
    return makeElement(kWindowKind, it == windows_.end() ? 0 : it->second.pid, id, -1);
}

std::optional<SimAccessibility::HitPart> SimAccessibility::partAt(Point point) const {
    std::lock_guard lock(mutex_);
    auto found = hit(float(point.x), float(point.y), std::nullopt);
    if (!found) return std::nullopt;
    const WindowEntry& entry = windows_.at(found->first);
    HitPart part{found->first, entry.pid, std::nullopt, entry.window.role};
    if (found->second >= 0) {
        part.child = found->second;
        part.role = entry.window.children[size_t(found->second)].role;
    }
    return part;
}

void SimAccessibility::setSpaceFilter(std::function<bool(uint32_t windowNumber)> filter) {
    ChangeReport report{*this};
    std::lock_guard lock(mutex_);
    changed_ = true;  // other windows may show now
    spaceFilter_ = std::move(filter);
}

void SimAccessibility::setMoveObserver(std::function<void(SimWindowID)> observer) {
    std::lock_guard lock(mutex_);
    moveObserver_ = std::move(observer);
}

void SimAccessibility::setOpenObserver(std::function<void(SimWindowID)> observer) {
    std::lock_guard lock(mutex_);
    openObserver_ = std::move(observer);
}

bool SimAccessibility::onCurrentSpace(const SimWindow& w) const {
    return !spaceFilter_ || !w.windowNumber || spaceFilter_(*w.windowNumber);
}

bool SimAccessibility::shown(const SimWindow& w) const { return !w.minimized && w.onScreen && onCurrentSpace(w); }

// --- failures

void SimAccessibility::failAttribute(int pid, std::optional<SimWindowID> window, const std::string& attribute,
                                     AXError error, std::optional<int> child) {
    std::lock_guard lock(mutex_);
    failures_[{pid, window, child.value_or(-1), attribute}] = error;
}

void SimAccessibility::clearFailures() {
    std::lock_guard lock(mutex_);
    failures_.clear();
}

void SimAccessibility::setWindowNumberLookupAvailable(bool available) {
    std::lock_guard lock(mutex_);
    windowNumberAvailable_ = available;
}

int SimAccessibility::windowNumberLookups() const {
    std::lock_guard lock(mutex_);
    return windowNumberLookups_;
}

// --- observation

void SimAccessibility::setCallLogCapacity(std::optional<size_t> capacity) {
    std::lock_guard lock(mutex_);
    callLogCapacity_ = capacity;
    if (capacity)
        while (calls_.size() > *capacity) calls_.pop_front();
}

std::vector<SimAXCall> SimAccessibility::calls() const {
    std::lock_guard lock(mutex_);
    return {calls_.begin(), calls_.end()};
}

std::vector<std::string> SimAccessibility::writes() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& c : calls_)
        if (c.op == "set") out.push_back(c.text());
    return out;
}

void SimAccessibility::clearCalls() {
    std::lock_guard lock(mutex_);
    calls_.clear();
}

void SimAccessibility::setCallHook(std::function<void(const SimAXCall&)> hook) {
    std::lock_guard lock(mutex_);
    hook_ = std::move(hook);
}

SubscriptionToken SimAccessibility::observeChanges(std::function<void()> handler) {
    return changes_.add(std::move(handler));
}

void SimAccessibility::reportChanges() {
    std::vector<SimWindowID> opened;
    std::function<void(SimWindowID)> openObserver;
    {
        std::lock_guard lock(mutex_);
        if (!changed_) return;
        changed_ = false;
        opened.swap(opened_);
        openObserver = openObserver_;
    }
    if (openObserver)
        for (SimWindowID id : opened) openObserver(id);
    changes_.post();
}

double SimAccessibility::defaultMessagingTimeout() const {
    std::lock_guard lock(mutex_);
    return defaultTimeout_;
}

// --- elements

AXElement SimAccessibility::makeElement(int kind, int pid, SimWindowID window, int child) const {
    auto e = std::make_shared<Element>();
    e->owner = this;
    e->kind = kind;
    e->pid = pid;
    e->window = window;
    e->child = child;
    return e;
}

const SimAccessibility::Element* SimAccessibility::asSim(const AXElement& e) const {
    auto p = dynamic_cast<const Element*>(e.get());
    return p && p->owner == this ? p : nullptr;
}

bool SimAccessibility::alive(const Element& e) const {
    switch (e.kind) {
    case kSystemWide: return true;
    case kApplication: return apps_.count(e.pid) > 0;
    default: {
        auto it = windows_.find(e.window);
        if (it == windows_.end() || it->second.pid != e.pid) return false;
        return e.kind == kWindowKind || (e.child >= 0 && size_t(e.child) < it->second.window.children.size());
    }
    }
}

AXElement SimAccessibility::applicationElement(int pid) { return makeElement(kApplication, pid, 0, -1); }

AXElement SimAccessibility::systemWideElement() { return makeElement(kSystemWide, 0, 0, -1); }

std::optional<int> SimAccessibility::processIdentifier(const AXElement& element) {
    const Element* e = asSim(element);
    if (!e || e->kind == kSystemWide) return std::nullopt;
    return e->pid;
}

bool SimAccessibility::isEqual(const AXElement& a, const AXElement& b) {
    const Element* x = asSim(a);
    const Element* y = asSim(b);
    if (!x || !y) return false;
    return x->kind == y->kind && x->pid == y->pid && x->window == y->window && x->child == y->child;
}

AXError SimAccessibility::setMessagingTimeout(const AXElement& element, double seconds) {
    const Element* e = asSim(element);
    SimAXCall call{"timeout", e ? e->pid : 0, std::nullopt, "", number(seconds), AXError::success};
    {
        std::lock_guard lock(mutex_);
        if (!e || !(seconds >= 0)) {
            call.result = AXError::illegalArgument;
        } else if (e->kind == kSystemWide) {
            // The system-wide element's time-out is the process-wide default.
            defaultTimeout_ = seconds == 0 ? kPlatformDefaultTimeout : seconds;
        } else {
            if (e->kind >= kWindowKind) call.window = e->window;
            e->timeout = seconds == 0 ? std::nullopt : std::optional<double>(seconds);
        }
    }
    AXError result = call.result;
    finish(std::move(call));
    return result;
}

// --- the call machinery

void SimAccessibility::waitFor(double seconds) {
    // Without its loop the program is ending, and there is no clock left to wait on.
    if (auto loop = loop_.lock()) loop->sleep(seconds);
}

void SimAccessibility::finish(SimAXCall call) {
    std::function<void(const SimAXCall&)> hook;
    {
        std::lock_guard lock(mutex_);
        if (callLogCapacity_ != size_t(0)) {
            calls_.push_back(call);
            if (callLogCapacity_ && calls_.size() > *callLogCapacity_) calls_.pop_front();
        }
        hook = hook_;
    }
    if (hook) hook(call);
}

AXError SimAccessibility::perform(const AXElement& handle, SimAXCall call,
                                  const std::function<AXError(const Element&)>& body) {
    const Element* e = asSim(handle);
    double wait = 0;
    bool timesOut = false;
    {
        std::lock_guard lock(mutex_);
        if (e) {
            call.pid = e->pid;
            if (e->kind >= kWindowKind) call.window = e->window;
        }
        if (!e) {
            call.result = AXError::illegalArgument;
        } else if (!trusted_ || stale_) {
            call.result = AXError::apiDisabled;
        } else if (e->kind != kSystemWide && !apps_.count(e->pid)) {
            // Nobody answers for a process that is not running.
            call.result = AXError::cannotComplete;
        } else if (!alive(*e)) {
            call.result = AXError::invalidUIElement;
        } else {
            double delay = e->kind == kSystemWide ? 0 : apps_.at(e->pid).responseDelay;
            double limit = e->timeout.value_or(defaultTimeout_);
            if (delay > limit) {
                timesOut = true;
                wait = limit;
            } else {
                wait = delay;
            }
        }
    }
    if (call.result != AXError::success) {
        AXError r = call.result;
        finish(std::move(call));
        return r;
    }
    if (wait > 0) waitFor(wait);
    if (timesOut) {
        call.result = AXError::cannotComplete;
        finish(std::move(call));
        return AXError::cannotComplete;
    }
    {
        std::lock_guard lock(mutex_);
        if (!alive(*e)) {
            // The window closed or the application quit while the call was waiting.
            call.result = AXError::invalidUIElement;
        } else {
            auto failure = failures_.find({e->pid,
                                           e->kind >= kWindowKind ? std::optional<SimWindowID>(e->window) : std::nullopt,
                                           e->kind == kChild ? e->child : -1, call.name});
            if (failure == failures_.end())
                call.result = body(*e);
            else
                call.result = failure->second;
        }
    }
    AXError r = call.result;
    finish(std::move(call));
    return r;
}

AXCopyResult SimAccessibility::copyAttributeValue(const AXElement& element, const std::string& attribute) {
    ChangeReport report{*this};  // reading a window list may open the windows due
    AXCopyResult out;
    out.error = perform(element, {"copy", 0, std::nullopt, attribute, "", AXError::success},
                        [&](const Element& e) {
                            out = read(e, attribute);
                            return out.error;
                        });
    if (out.error != AXError::success) out.value.reset();
    return out;
}

AXError SimAccessibility::setAttributeValue(const AXElement& element, const std::string& attribute,
                                            const AXAttributeValue& value) {
    ChangeReport report{*this};
    std::optional<SimWindowID> moved;
    AXError result = perform(element, {"set", 0, std::nullopt, attribute, describe(value), AXError::success},
                             [&](const Element& e) {
                                 AXError r = write(e, attribute, value);
                                 if (r == AXError::success && attribute == ax::kPosition) moved = e.window;
                                 return r;
                             });
    std::function<void(SimWindowID)> observer;
    if (moved) {
        std::lock_guard lock(mutex_);
        observer = moveObserver_;
    }
    if (observer) observer(*moved);
    return result;
}

AXSettableResult SimAccessibility::isAttributeSettable(const AXElement& element, const std::string& attribute) {
    AXSettableResult out;
    out.error = perform(element, {"settable", 0, std::nullopt, attribute, "", AXError::success},
                        [&](const Element& e) {
                            if (e.kind == kApplication) {
                                if (attribute != ax::kEnhancedUserInterface) return AXError::attributeUnsupported;
                                out.settable = apps_.at(e.pid).enhancedUserInterface.has_value();
                                return AXError::success;
                            }
                            if (e.kind != kWindowKind) {
                                out.settable = false;
                                return AXError::success;
                            }
                            const SimWindow& w = windows_.at(e.window).window;
                            if (attribute == ax::kPosition) out.settable = w.positionSettable;
                            else if (attribute == ax::kSize) out.settable = w.sizeSettable;
                            else if (attribute == ax::kMinimized) out.settable = true;
                            else out.settable = false;
                            return AXError::success;
                        });
    if (out.error != AXError::success) out.settable = false;
    return out;
}

AXError SimAccessibility::performAction(const AXElement& element, const std::string& action) {
    ChangeReport report{*this};
    return perform(element, {"action", 0, std::nullopt, action, "", AXError::success}, [&](const Element& e) {
        if (e.kind != kWindowKind || action != ax::kRaise) return AXError::actionUnsupported;
        raise(e.window);
        return AXError::success;
    });
}

AXHitResult SimAccessibility::copyElementAtPosition(const AXElement& element, float x, float y) {
    AXHitResult out;
    const Element* e = asSim(element);
    if (!e || (e->kind != kSystemWide && e->kind != kApplication)) {
        out.error = AXError::illegalArgument;
        finish({"hitTest", e ? e->pid : 0, std::nullopt, "", "", out.error});
        return out;
    }
    std::optional<int> only = e->kind == kApplication ? std::optional<int>(e->pid) : std::nullopt;
    // The application under the point answers the hit test, so its slowness counts
    // against the asking element's time-out.
    std::optional<std::pair<SimWindowID, int>> found;
    double delay = 0;
    double limit = 0;
    bool untrusted = false;
    {
        std::lock_guard lock(mutex_);
        untrusted = !trusted_ || stale_;
        found = hit(x, y, only);
        if (found) delay = apps_.at(windows_.at(found->first).pid).responseDelay;
        limit = e->timeout.value_or(defaultTimeout_);
    }
    std::string where = "(" + number(x) + ", " + number(y) + ")";
    if (untrusted) {
        out.error = AXError::apiDisabled;
        finish({"hitTest", 0, std::nullopt, "", where, out.error});
        return out;
    }
    if (found && delay > 0) waitFor(std::min(delay, limit));
    if (found && delay > limit) {
        out.error = AXError::cannotComplete;
        finish({"hitTest", 0, std::nullopt, "", where, out.error});
        return out;
    }
    {
        std::lock_guard lock(mutex_);
        found = hit(x, y, only);
        if (!found) {
            out.error = AXError::noValue;
        } else {
            int pid = windows_.at(found->first).pid;
            out.error = AXError::success;
            out.element = makeElement(found->second < 0 ? kWindowKind : kChild, pid, found->first, found->second);
        }
    }
    finish({"hitTest", 0, std::nullopt, "", where, out.error});
    return out;
}

std::optional<std::pair<SimWindowID, int>> SimAccessibility::hit(float x, float y, std::optional<int> onlyPid) const {
    Point p{x, y};
    for (SimWindowID id : zOrder_) {
        const WindowEntry& w = windows_.at(id);
        if (onlyPid && w.pid != *onlyPid) continue;
        if (!shown(w.window) || !w.window.frame.contains(p)) continue;
        const Rect& f = w.window.frame;
        for (size_t i = 0; i < w.window.children.size(); ++i) {
            const Rect& c = w.window.children[i].frame;
            Rect absolute{f.minX() + c.x(), f.minY() + c.y(), c.width(), c.height()};
            if (absolute.contains(p)) return std::make_pair(id, int(i));
        }
        return std::make_pair(id, -1);
    }
    return std::nullopt;
}

void SimAccessibility::raise(SimWindowID id) {
    App& app = apps_[windows_.at(id).pid];
    changed_ = changed_ || zOrder_.front() != id || app.main != id || app.focused != id;
    std::erase(zOrder_, id);
    zOrder_.insert(zOrder_.begin(), id);
    app.main = id;
    app.focused = id;
}

AXCopyResult SimAccessibility::read(const Element& e, const std::string& a) {
    auto value = [](AXAttributeValue v) { return AXCopyResult{AXError::success, std::move(v)}; };
    auto optionalText = [&](const std::optional<std::string>& s) {
        return s ? value(*s) : AXCopyResult{AXError::noValue, std::nullopt};
    };
    const AXCopyResult unsupported{AXError::attributeUnsupported, std::nullopt};

    if (e.kind == kSystemWide) {
        if (a == ax::kRole) return value(std::string("AXSystemWide"));
        return unsupported;
    }
    if (e.kind == kApplication) {
        const App& app = apps_.at(e.pid);
        if (a == ax::kRole) return value(std::string(ax::kApplicationRole));
        if (a == ax::kFocusedWindow || a == ax::kMainWindow) {
            auto id = a == ax::kFocusedWindow ? app.focused : app.main;
            if (!id || !windows_.count(*id)) return {AXError::noValue, std::nullopt};
            return value(makeElement(kWindowKind, e.pid, *id, -1));
        }
        if (a == ax::kWindows) {
            countListing(e.pid);
            std::vector<AXElement> list;
            for (SimWindowID id : app.windows) list.push_back(makeElement(kWindowKind, e.pid, id, -1));
            return value(std::move(list));
        }
        if (a == ax::kEnhancedUserInterface) {
            if (!app.enhancedUserInterface) return unsupported;
            return value(*app.enhancedUserInterface);
        }
        return unsupported;
    }
    const SimWindow& w = windows_.at(e.window).window;
    if (e.kind == kChild) {
        const SimChildElement& c = w.children[size_t(e.child)];
        if (a == ax::kRole) return value(c.role);
        if (a == ax::kSubrole) return optionalText(c.subrole);
        if (a == ax::kTitle) return optionalText(c.title);
        if (a == ax::kWindow) return value(makeElement(kWindowKind, e.pid, e.window, -1));
        if (a == ax::kPosition) return value(Point{w.frame.minX() + c.frame.x(), w.frame.minY() + c.frame.y()});
        if (a == ax::kSize) return value(c.frame.size);
        return unsupported;
    }
    if (a == ax::kRole) return value(w.role);
    if (a == ax::kSubrole) return optionalText(w.subrole);
    if (a == ax::kTitle) return optionalText(w.title);
    if (a == ax::kPosition) return value(w.frame.origin);
    if (a == ax::kSize) return value(w.frame.size);
    if (a == ax::kMinimized) return value(w.minimized);
    if (a == ax::kFullScreen) return value(w.fullScreen);
    if (a == ax::kDocument) return optionalText(w.document);
    if (a == ax::kZoomButton) {
        for (size_t i = 0; i < w.children.size(); ++i)
            if (w.children[i].subrole == std::string(ax::kZoomButtonSubrole))
                return value(makeElement(kChild, e.pid, e.window, int(i)));
        return {AXError::noValue, std::nullopt};
    }
    return unsupported;
}

AXError SimAccessibility::write(const Element& e, const std::string& a, const AXAttributeValue& v) {
    if (e.kind == kApplication) {
        App& app = apps_.at(e.pid);
        if (a != ax::kEnhancedUserInterface || !app.enhancedUserInterface) return AXError::attributeUnsupported;
        if (!std::holds_alternative<bool>(v)) return AXError::illegalArgument;
        app.enhancedUserInterface = std::get<bool>(v);
        return AXError::success;
    }
    if (e.kind != kWindowKind) return AXError::attributeUnsupported;
    SimWindow& w = windows_.at(e.window).window;
    if (a == ax::kPosition) {
        if (!w.positionSettable) return AXError::attributeUnsupported;
        if (!std::holds_alternative<Point>(v)) return AXError::illegalArgument;
        changed_ = changed_ || w.frame.origin != std::get<Point>(v);
        w.frame.origin = std::get<Point>(v);
        return AXError::success;
    }
    if (a == ax::kSize) {
        if (!w.sizeSettable) return AXError::attributeUnsupported;
        if (!std::holds_alternative<Size>(v)) return AXError::illegalArgument;
        Size s = std::get<Size>(v);
        const Size before = w.frame.size;
        // Applications keep their windows within their own limits.
        w.frame.size.width = std::clamp(s.width, w.minSize.width, std::max(w.minSize.width, w.maxSize.width));
        w.frame.size.height = std::clamp(s.height, w.minSize.height, std::max(w.minSize.height, w.maxSize.height));
        changed_ = changed_ || w.frame.size != before;
        return AXError::success;
    }
    if (a == ax::kMinimized) {
        if (!std::holds_alternative<bool>(v)) return AXError::illegalArgument;
        changed_ = changed_ || w.minimized != std::get<bool>(v);
        w.minimized = std::get<bool>(v);
        return AXError::success;
    }
    return AXError::attributeUnsupported;
}

AXWindowNumberFunction SimAccessibility::lookUpWindowNumberFunction() {
    std::lock_guard lock(mutex_);
    ++windowNumberLookups_;
    if (!windowNumberAvailable_) return {};
    std::weak_ptr<SimAccessibility> weak = weak_from_this();
    return [weak](const AXElement& e, uint32_t& number) {
        auto self = weak.lock();
        return self ? self->windowNumberCall(e, number) : AXError::failure;
    };
}

AXError SimAccessibility::windowNumberCall(const AXElement& element, uint32_t& number) {
    return perform(element, {"windowNumber", 0, std::nullopt, kWindowNumberCall, "", AXError::success},
                   [&](const Element& e) {
                       if (e.kind != kWindowKind) return AXError::illegalArgument;
                       number = windows_.at(e.window).window.windowNumber.value_or(0);
                       return AXError::success;
                   });
}

std::vector<WindowListEntry> SimAccessibility::onScreenEntries() const {
    std::lock_guard lock(mutex_);
    std::vector<WindowListEntry> out;
    for (SimWindowID id : zOrder_) {
        const SimWindow& w = windows_.at(id).window;
        if (!shown(w)) continue;
        out.push_back({w.layer, w.windowNumber});
    }
    return out;
}

// --- window server

SimWindowServer::SimWindowServer(std::shared_ptr<SimAccessibility> desktop) : desktop_(std::move(desktop)) {}

void SimWindowServer::addForeignEntry(WindowListEntry entry, bool inFront) {
    std::lock_guard lock(mutex_);
    (inFront ? front_ : back_).push_back(entry);
}

void SimWindowServer::setUnavailable(bool unavailable) {
    std::lock_guard lock(mutex_);
    unavailable_ = unavailable;
}

std::optional<std::vector<WindowListEntry>> SimWindowServer::onScreenWindows() {
    std::vector<WindowListEntry> windows = desktop_->onScreenEntries();
    std::lock_guard lock(mutex_);
    if (unavailable_) return std::nullopt;
    std::vector<WindowListEntry> out = front_;
    out.insert(out.end(), windows.begin(), windows.end());
    out.insert(out.end(), back_.begin(), back_.end());
    return out;
}

} // namespace qb
