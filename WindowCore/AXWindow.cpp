#include "WindowCore/AXWindow.h"

#include "WindowCore/Format.h"
#include "WindowCore/Logger.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <mutex>

namespace qb {

namespace {

// The window-number call is looked up once and the answer kept, found or not. The answer
// belongs to the service it came from (one per process outside tests), so a new service
// is asked again.
AXWindowNumberFunction windowNumberFunction(const std::shared_ptr<Accessibility>& ax) {
    static std::mutex mutex;
    static std::weak_ptr<Accessibility> owner;
    static bool looked = false;
    static AXWindowNumberFunction function;
    std::lock_guard lock(mutex);
    bool sameOwner = looked && !owner.owner_before(ax) && !ax.owner_before(owner) && !owner.expired();
    if (!sameOwner) {
        function = ax->lookUpWindowNumberFunction();
        owner = ax;
        looked = true;
    }
    return function;
}

std::string pair(double a, double b) { return "(" + formatDouble(a) + ", " + formatDouble(b) + ")"; }

// The window an element belongs to: itself when it is a window, else its "AXWindow".
AXElement owningWindow(Accessibility& ax, const AXElement& element, const std::optional<std::string>& role) {
    if (role == std::string(ax::kWindowRole)) return element;
    auto w = AXWindow::attribute<AXElement>(ax, element, ax::kWindow);
    return w ? *w : AXElement{};
}

} // namespace

AXWindow::AXWindow(std::shared_ptr<Accessibility> ax, AXElement element, AXElement app, int pid)
    : ax_(std::move(ax)), element_(std::move(element)), app_(std::move(app)), pid_(pid) {}

// --- look-ups

std::shared_ptr<AXWindow> AXWindow::focused(const std::shared_ptr<Accessibility>& ax, int pid) {
    AXElement app = ax->applicationElement(pid);
    ax->setMessagingTimeout(app, 1.0);
    for (const char* name : {ax::kFocusedWindow, ax::kMainWindow}) {
        AXCopyResult r = ax->copyAttributeValue(app, name);
        log::debug(format("pid %d %s → AXError %d", pid, name, code(r.error)));
        if (r.error == AXError::success && r.value && std::holds_alternative<AXElement>(*r.value) &&
            std::get<AXElement>(*r.value))
            return std::make_shared<AXWindow>(ax, std::get<AXElement>(*r.value), app, pid);
    }
    return nullptr;
}

std::shared_ptr<AXWindow> AXWindow::focusedStandard(const std::shared_ptr<Accessibility>& ax, int pid) {
    auto window = focused(ax, pid);
    if (!window) return nullptr;
    auto sub = window->subrole();
    if (sub && *sub != ax::kStandardWindow) return nullptr;
    return window;
}

std::shared_ptr<AXWindow> AXWindow::atPoint(const std::shared_ptr<Accessibility>& ax, Point point) {
    AXElement system = ax->systemWideElement();
    ax->setMessagingTimeout(system, 0.25);
    AXHitResult hit = ax->copyElementAtPosition(system, float(point.x), float(point.y));
    if (hit.error != AXError::success || !hit.element) return nullptr;
    auto pid = ax->processIdentifier(hit.element);
    // This program's own panels and overlays are never the window under the pointer.
    if (!pid || *pid == ax->currentProcessIdentifier()) return nullptr;
    AXElement window = owningWindow(*ax, hit.element, stringAttribute(*ax, hit.element, ax::kRole));
    if (!window) return nullptr;
    auto result = std::make_shared<AXWindow>(ax, window, ax->applicationElement(*pid), *pid);
    auto sub = result->subrole();
    if (sub && *sub != ax::kStandardWindow) return nullptr;
    return result;
}

// --- attribute reads

std::optional<std::string> AXWindow::stringAttribute(Accessibility& ax, const AXElement& element,
                                                     const std::string& attribute) {
    return AXWindow::attribute<std::string>(ax, element, attribute);
}

std::optional<bool> AXWindow::booleanAttribute(Accessibility& ax, const AXElement& element,
                                               const std::string& attribute) {
    return AXWindow::attribute<bool>(ax, element, attribute);
}

// --- one window

std::optional<std::string> AXWindow::subrole() const { return stringAttribute(*ax_, element_, ax::kSubrole); }

std::optional<std::string> AXWindow::title() const { return stringAttribute(*ax_, element_, ax::kTitle); }

std::optional<uint32_t> AXWindow::windowNumber() const {
    AXWindowNumberFunction call = windowNumberFunction(ax_);
    if (!call) return std::nullopt;
    uint32_t number = 0;
    if (call(element_, number) != AXError::success || number == 0) return std::nullopt;
    return number;
}

std::optional<Point> AXWindow::zoomButtonPoint() const {
    auto button = attribute<AXElement>(*ax_, element_, ax::kZoomButton);
    if (!button) return std::nullopt;
    auto position = attribute<Point>(*ax_, *button, ax::kPosition);
    auto size = attribute<Size>(*ax_, *button, ax::kSize);
    if (!position || !size) return std::nullopt;
    return Point{position->x + size->width, position->y + size->height / 2};
}

std::string AXWindow::describeHit(Point point) const {
    AXHitResult hit = ax_->copyElementAtPosition(ax_->systemWideElement(), float(point.x), float(point.y));
    if (hit.error != AXError::success || !hit.element) return "nothing";
    auto role = stringAttribute(*ax_, hit.element, ax::kRole);
    auto sub = stringAttribute(*ax_, hit.element, ax::kSubrole);
    auto pid = ax_->processIdentifier(hit.element);
    AXElement window = owningWindow(*ax_, hit.element, role);
    bool same = window && ax_->isEqual(window, element_);
    return role.value_or("?") + "/" + sub.value_or("-") + " pidMatch=" + (pid == pid_ ? "true" : "false") +
           " sameWindow=" + (same ? "true" : "false");
}

bool AXWindow::ownsPoint(Point point) const {
    AXElement system = ax_->systemWideElement();
    ax_->setMessagingTimeout(system, 0.2);
    AXHitResult hit = ax_->copyElementAtPosition(system, float(point.x), float(point.y));
    if (hit.error != AXError::success || !hit.element) return false;
    auto pid = ax_->processIdentifier(hit.element);
    if (!pid || *pid != pid_) return false;
    auto role = stringAttribute(*ax_, hit.element, ax::kRole);
    // Only the window's own surfaces count; a button, for one, never does.
    static const char* const owning[] = {ax::kWindowRole, ax::kToolbarRole, ax::kGroupRole, ax::kStaticTextRole,
                                         ax::kUnknownRole};
    if (!role || std::none_of(std::begin(owning), std::end(owning), [&](const char* r) { return *role == r; }))
        return false;
    AXElement window = owningWindow(*ax_, hit.element, role);
    return window && ax_->isEqual(window, element_);
}

void AXWindow::raise() const { ax_->performAction(element_, ax::kRaise); }

std::optional<std::string> AXWindow::documentURL() const {
    auto text = stringAttribute(*ax_, element_, ax::kDocument);
    if (!text || !isFileURL(*text)) return std::nullopt;
    return text;
}

bool AXWindow::isMinimized() const { return booleanAttribute(*ax_, element_, ax::kMinimized).value_or(false); }

bool AXWindow::isClosed() const {
    return ax_->copyAttributeValue(element_, ax::kRole).error == AXError::invalidUIElement;
}

bool AXWindow::isFullscreen() const { return booleanAttribute(*ax_, element_, ax::kFullScreen).value_or(false); }

bool AXWindow::isResizable() const {
    AXSettableResult r = ax_->isAttributeSettable(element_, ax::kSize);
    return r.error == AXError::success && r.settable;
}

bool AXWindow::isSame(const AXWindow& other) const { return ax_->isEqual(element_, other.element_); }

// --- WindowElement

std::optional<Rect> AXWindow::frame() {
    // Stops at the first failure: an application that does not answer costs one time-out.
    auto position = attribute<Point>(*ax_, element_, ax::kPosition);
    if (!position) return std::nullopt;
    auto size = attribute<Size>(*ax_, element_, ax::kSize);
    if (!size) return std::nullopt;
    return Rect{*position, *size};
}

bool AXWindow::setPosition(Point position) {
    AXError e = ax_->setAttributeValue(element_, ax::kPosition, position);
    log::info(format("set position %s → AXError %d", pair(position.x, position.y).c_str(), code(e)));
    return e == AXError::success;
}

bool AXWindow::setSize(Size size) {
    AXError e = ax_->setAttributeValue(element_, ax::kSize, size);
    log::info(format("set size %s → AXError %d", pair(size.width, size.height).c_str(), code(e)));
    return e == AXError::success;
}

void AXWindow::withEnhancedUserInterfaceOff(const std::function<void()>& block) {
    // Applications with the enhanced mode on animate their own frame changes, so writes
    // made meanwhile land late or not at all: switch it off around the writes.
    if (booleanAttribute(*ax_, app_, ax::kEnhancedUserInterface).value_or(false)) {
        ax_->setAttributeValue(app_, ax::kEnhancedUserInterface, false);
        block();
        ax_->setAttributeValue(app_, ax::kEnhancedUserInterface, true);
    } else {
        block();
    }
}

std::function<void()> AXWindow::switchEnhancedUserInterfaceOff() {
    if (!booleanAttribute(*ax_, app_, ax::kEnhancedUserInterface).value_or(false)) return {};
    ax_->setAttributeValue(app_, ax::kEnhancedUserInterface, false);
    return [ax = ax_, app = app_] { ax->setAttributeValue(app, ax::kEnhancedUserInterface, true); };
}

void AXWindow::whenSettled(std::function<void()> then) { ax_->whenSettled(element_, std::move(then)); }

// --- URLs

bool isFileURL(const std::string& text) {
    // A URL needs a scheme (a letter, then letters, digits, "+", "-" or ".") and a colon;
    // whitespace, control characters and broken percent escapes keep it from parsing.
    size_t colon = text.find(':');
    if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(text[0]))) return false;
    for (size_t i = 1; i < colon; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
    }
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c <= 0x20 || c == 0x7f) return false;
        if (c == '%' && (i + 2 >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[i + 1])) ||
                         !std::isxdigit(static_cast<unsigned char>(text[i + 2]))))
            return false;
    }
    std::string scheme = text.substr(0, colon);
    for (char& c : scheme) c = char(std::tolower(static_cast<unsigned char>(c)));
    return scheme == "file";
}

} // namespace qb
