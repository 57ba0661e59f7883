#include "Platform/Sim/SimWindowServerInput.h"

#include "Platform/GlobalHotKeys.h"

#include <algorithm>
#include <iterator>

namespace qb {

namespace {

// Only the window's own surfaces take a press as a grab; a button, for one, does not.
bool grabsWindow(const std::string& role) {
    static const char* const surfaces[] = {ax::kWindowRole, ax::kToolbarRole, ax::kGroupRole, ax::kStaticTextRole,
                                           ax::kUnknownRole};
    return std::any_of(std::begin(surfaces), std::end(surfaces), [&](const char* r) { return role == r; });
}

} // namespace

SimWindowServerInput::SimWindowServerInput(std::shared_ptr<SimDisplays> displays,
                                           std::shared_ptr<SimAccessibility> accessibility,
                                           std::shared_ptr<SimSpaces> spaces, std::shared_ptr<SimWorkspace> workspace)
    : displays_(std::move(displays)),
      accessibility_(std::move(accessibility)),
      spaces_(std::move(spaces)),
      workspace_(std::move(workspace)) {}

// ---- The mouse ----

Point SimWindowServerInput::pointer() const {
    std::lock_guard lock(mutex_);
    return pointer_;
}

void SimWindowServerInput::warpPointer(Point point) {
    std::lock_guard lock(mutex_);
    pointer_ = point;
}

void SimWindowServerInput::setMouseEventObserver(std::function<void(const InputEvent&)> observer) {
    std::lock_guard lock(mutex_);
    observer_ = std::move(observer);
}

void SimWindowServerInput::notify(InputEventType type, Point point, uint64_t flags, uint32_t buttons) {
    std::function<void(const InputEvent&)> observer;
    {
        std::lock_guard lock(mutex_);
        observer = observer_;
    }
    if (!observer) return;
    Point screen = accessibilityFrame(displays_->displays(), Rect(point, Size{0, 0})).origin;
    observer(InputEvent{type, 0, flags, screen, buttons});
}

void SimWindowServerInput::mouseMoved(Point point, uint64_t flags) {
    {
        std::lock_guard lock(mutex_);
        pointer_ = point;
    }
    notify(InputEventType::mouseMoved, point, flags, 0);
}

void SimWindowServerInput::leftMouseDown(Point point, uint64_t flags) {
    {
        std::lock_guard lock(mutex_);
        pointer_ = point;
        buttonDown_ = true;
        grab_.reset();
        auto part = accessibility_->partAt(point);
        if (part) {
            Rect frame = accessibility_->frame(part->window);
            const bool nearEdge = point.x >= frame.maxX() - kEdgeGrip || point.y >= frame.maxY() - kEdgeGrip;
            if (nearEdge)
                grab_ = Grab{part->window, point, frame.origin, frame.size, true};
            else if (grabsWindow(part->role) && point.y < frame.minY() + kTitleBarHeight)
                grab_ = Grab{part->window, point, frame.origin, frame.size, false};
        }
    }
    notify(InputEventType::leftMouseDown, point, flags, kLeftMouseButton);
}

void SimWindowServerInput::leftMouseDragged(Point point, uint64_t flags) {
    {
        std::lock_guard lock(mutex_);
        pointer_ = point;
        if (buttonDown_ && grab_) {
            const double dx = point.x - grab_->pointerAt.x, dy = point.y - grab_->pointerAt.y;
            const Grab grab = *grab_;
            auto open = accessibility_->windowsFrontToBack();
            if (std::find(open.begin(), open.end(), grab.window) == open.end())
                grab_.reset();  // the window closed under the pointer
            else
                accessibility_->updateWindow(grab.window, [&](SimWindow& w) {
                    if (grab.resizes)
                        w.frame.size = Size{std::max(w.minSize.width, grab.sizeAt.width + dx),
                                            std::max(w.minSize.height, grab.sizeAt.height + dy)};
                    else
                        w.frame.origin = Point{grab.originAt.x + dx, grab.originAt.y + dy};
                });
        }
    }
    notify(InputEventType::leftMouseDragged, point, flags, kLeftMouseButton);
}

void SimWindowServerInput::leftMouseUp(Point point, uint64_t flags) {
    std::optional<SimWindowID> released;
    {
        std::lock_guard lock(mutex_);
        pointer_ = point;
        buttonDown_ = false;
        if (grab_) released = grab_->window;
        grab_.reset();
    }
    // A window dragged onto another display lands on the desktop shown there.
    if (released) settleOnDisplay(*released);
    notify(InputEventType::leftMouseUp, point, flags, 0);
}

bool SimWindowServerInput::isLeftButtonDown() const {
    std::lock_guard lock(mutex_);
    return buttonDown_;
}

std::optional<SimWindowID> SimWindowServerInput::heldWindow() const {
    std::lock_guard lock(mutex_);
    if (!buttonDown_ || !grab_) return std::nullopt;
    return grab_->window;
}

// ---- The keyboard ----

bool SimWindowServerInput::desktopShortcutOn(int entry) const {
    auto hotkeys = spaces_->userDefault(kHotkeysSuite, kHotkeysKey);
    if (!hotkeys) return false;
    auto found = hotkeys->find(std::to_string(entry));
    if (!found) return false;
    auto enabled = found->find("enabled");
    return enabled && enabled->boolValue().value_or(false);
}

std::optional<int> SimWindowServerInput::shortcutTarget(uint16_t keyCode, uint64_t flags,
                                                        const SimDisplay& display) const {
    // Control alone among the modifier keys; the numeric-pad and function bits that arrow
    // keys carry do not count.
    if ((flags & kEventFlagModifierKeys) != kEventFlagControl) return std::nullopt;
    if (!display.uuid) return std::nullopt;
    auto entry = spaces_->display(*display.uuid);
    if (!entry) return std::nullopt;
    auto desktops = spaces_->desktops(*display.uuid);
    auto current = std::find(desktops.begin(), desktops.end(), entry->current);
    if (keyCode == kLeftArrow || keyCode == kRightArrow) {
        if (!desktopShortcutOn(keyCode == kLeftArrow ? kMoveLeftHotkey : kMoveRightHotkey)) return std::nullopt;
        if (current == desktops.end()) return std::nullopt;
        int index = int(current - desktops.begin()) + 1;
        return keyCode == kLeftArrow ? index - 1 : index + 1;
    }
    for (int n = 1; n <= 9; ++n)
        if (kDesktopKeyCodes[n - 1] == keyCode) {
            if (!desktopShortcutOn(kFirstDesktopHotkey + n)) return std::nullopt;
            return n;
        }
    return std::nullopt;
}

bool SimWindowServerInput::keyDown(uint16_t keyCode, uint64_t flags) {
    auto display = activeDisplay();
    if (!display) return false;
    auto target = shortcutTarget(keyCode, flags, *display);
    if (!target) return false;
    // The system takes its shortcut even where there is no desktop to go to.
    switchDesktop(display->id, *target);
    return true;
}

void SimWindowServerInput::keyUp(uint16_t, uint64_t) {}

bool SimWindowServerInput::holdsShortcut(uint16_t keyCode, uint32_t hotKeyModifiers) const {
    if (hotKeyModifiers != kControlKey) return false;
    if (keyCode == kLeftArrow) return desktopShortcutOn(kMoveLeftHotkey);
    if (keyCode == kRightArrow) return desktopShortcutOn(kMoveRightHotkey);
    for (int n = 1; n <= 9; ++n)
        if (kDesktopKeyCodes[n - 1] == keyCode) return desktopShortcutOn(kFirstDesktopHotkey + n);
    return false;
}

void SimWindowServerInput::handle(const SyntheticEvent& event) {
    switch (event.type) {
    case SyntheticEventType::null: break;
    case SyntheticEventType::mouseMoved: mouseMoved(event.location, event.flags); break;
    case SyntheticEventType::leftMouseDown: leftMouseDown(event.location, event.flags); break;
    case SyntheticEventType::leftMouseDragged: leftMouseDragged(event.location, event.flags); break;
    case SyntheticEventType::leftMouseUp: leftMouseUp(event.location, event.flags); break;
    case SyntheticEventType::keyDown: keyDown(event.keyCode, event.flags); break;
    case SyntheticEventType::keyUp: keyUp(event.keyCode, event.flags); break;
    }
}

// ---- Desktops ----

bool SimWindowServerInput::switchDesktop(uint32_t displayID, int n) {
    auto display = displays_->find(displayID);
    if (!display || !display->uuid) return false;
    auto desktops = spaces_->desktops(*display->uuid);
    if (n < 1 || size_t(n) > desktops.size()) return false;
    uint64_t space = desktops[size_t(n - 1)];
    spaces_->switchTo(space);
    if (auto held = heldWindow()) {
        if (auto number = accessibility_->window(*held).windowNumber) spaces_->setWindowSpaces(*number, {space});
    }
    return true;
}

std::optional<SimDisplay> SimWindowServerInput::displayOfWindow(SimWindowID window) const {
    auto ids = accessibility_->windowsFrontToBack();
    if (std::find(ids.begin(), ids.end(), window) == ids.end()) return std::nullopt;
    return displayHolding(displays_->displays(), accessibility_->frame(window));
}

std::optional<SimDisplay> SimWindowServerInput::activeDisplay() const {
    if (auto held = heldWindow())
        if (auto d = displayOfWindow(*held)) return d;
    if (auto front = workspace_->frontmostApplication())
        if (auto focused = accessibility_->focusedWindow(front->pid))
            if (auto d = displayOfWindow(*focused)) return d;
    auto all = displays_->displays();
    Point at = pointer();
    for (const auto& d : all)
        if (accessibilityFrame(all, d.frame).contains(at)) return d;
    if (all.empty()) return std::nullopt;
    return all.front();
}

void SimWindowServerInput::settleOnDisplay(SimWindowID window) {
    auto display = displayOfWindow(window);
    if (!display || !display->uuid) return;
    auto number = accessibility_->window(window).windowNumber;
    auto entry = spaces_->display(*display->uuid);
    if (!number || !entry) return;
    auto onSpaces = spaces_->windowSpaces(*number);
    if (!onSpaces) return;  // a window on every Space stays so
    for (const auto& s : entry->spaces)
        if (std::find(onSpaces->begin(), onSpaces->end(), s.id) != onSpaces->end()) return;
    spaces_->setWindowSpaces(*number, {entry->current});
}

void SimWindowServerInput::placeOpenedWindow(SimWindowID window) {
    auto display = displayOfWindow(window);
    if (!display || !display->uuid) return;
    auto number = accessibility_->window(window).windowNumber;
    auto entry = spaces_->display(*display->uuid);
    if (!number || !entry || spaces_->windowSpaces(*number)) return;
    spaces_->setWindowSpaces(*number, {entry->current});
}

} // namespace qb
