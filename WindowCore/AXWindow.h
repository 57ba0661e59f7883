#pragma once
// The one handle on another application's window: reads its attributes, moves and sizes
// it, raises it, and finds windows by process or by screen point. All points and frames
// are in accessibility coordinates (top-left origin, y down).
#include "Platform/Accessibility.h"
#include "WindowCore/WindowElement.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>

namespace qb {

class AXWindow : public WindowElement {
public:
    // Holds both elements (and the service) for its whole life.
    AXWindow(std::shared_ptr<Accessibility> ax, AXElement element, AXElement app, int pid);

    // --- look-ups
    // The application's focused window, else its main window; each try logs at debug level.
    static std::shared_ptr<AXWindow> focused(const std::shared_ptr<Accessibility>& ax, int pid);
    // The same, kept only when the subrole is unreadable or "AXStandardWindow".
    static std::shared_ptr<AXWindow> focusedStandard(const std::shared_ptr<Accessibility>& ax, int pid);
    // The standard window of another process under the point; never one of this program's.
    static std::shared_ptr<AXWindow> atPoint(const std::shared_ptr<Accessibility>& ax, Point point);

    // --- attribute reads on any element; none on any error, missing value or wrong type
    static std::optional<std::string> stringAttribute(Accessibility& ax, const AXElement& element,
                                                      const std::string& attribute);
    // T is one of the attribute value kinds: AXElement, Point or Size (the wrapped values),
    // bool, std::string, double, std::vector<AXElement>.
    template <class T>
    static std::optional<T> attribute(Accessibility& ax, const AXElement& element, const std::string& attribute) {
        AXCopyResult r = ax.copyAttributeValue(element, attribute);
        if (r.error != AXError::success || !r.value || !std::holds_alternative<T>(*r.value)) return std::nullopt;
        if constexpr (std::is_same_v<T, AXElement>) {
            if (!std::get<AXElement>(*r.value)) return std::nullopt;
        }
        return std::get<T>(*r.value);
    }
    static std::optional<bool> booleanAttribute(Accessibility& ax, const AXElement& element,
                                                const std::string& attribute);

    const AXElement& element() const { return element_; }
    const AXElement& app() const { return app_; }
    int pid() const { return pid_; }
    const std::shared_ptr<Accessibility>& accessibility() const { return ax_; }

    // --- one window
    std::optional<std::string> subrole() const;
    std::optional<std::string> title() const;
    // The window server's number; none when the platform lacks the call, it fails or gives 0.
    std::optional<uint32_t> windowNumber() const;
    // The middle of the zoom button's right edge.
    std::optional<Point> zoomButtonPoint() const;
    // A diagnostic line about what a hit test finds at the point.
    std::string describeHit(Point point) const;
    // Whether this window itself answers a hit test at the point (title text, toolbar,
    // the window's own surface; never a button).
    bool ownsPoint(Point point) const;
    void raise() const;
    // The "AXDocument" text when it is a file URL ("file:///…"); none otherwise.
    std::optional<std::string> documentURL() const;
    bool isMinimized() const;
    bool isFullscreen() const;
    bool isResizable() const;
    bool isSame(const AXWindow& other) const;
    // Whether the window has closed: its element no longer stands for a window (a refused or
    // failed read is not that).
    bool isClosed() const;

    // --- WindowElement
    std::optional<Rect> frame() override;
    bool setPosition(Point position) override;
    bool setSize(Size size) override;
    void withEnhancedUserInterfaceOff(const std::function<void()>& block) override;
    std::function<void()> switchEnhancedUserInterfaceOff() override;
    void whenSettled(std::function<void()> then) override;

private:
    std::shared_ptr<Accessibility> ax_;
    AXElement element_;
    AXElement app_;
    int pid_;
};

// Whether the text parses as a URL with the "file" scheme.
bool isFileURL(const std::string& text);

} // namespace qb
