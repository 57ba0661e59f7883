#pragma once
// The accessibility service: how this program reads and moves other applications' windows.
// Shaped after the platform's element-and-attribute interface: every call names an element
// and an attribute (or action) and answers with an AXError-style code.
#include "Platform/Types.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace qb {

// Error codes as the platform's accessibility interface reports them (0 is success); they
// appear as numbers in log lines, so they keep the platform's values.
enum class AXError : int32_t {
    success = 0,
    failure = -25200,
    illegalArgument = -25201,
    invalidUIElement = -25202,
    invalidUIElementObserver = -25203,
    cannotComplete = -25204,
    attributeUnsupported = -25205,
    actionUnsupported = -25206,
    notificationUnsupported = -25207,
    notImplemented = -25208,
    notificationAlreadyRegistered = -25209,
    notificationNotRegistered = -25210,
    apiDisabled = -25211,
    noValue = -25212,
    parameterizedAttributeUnsupported = -25213,
    notEnoughPrecision = -25214,
};

inline int code(AXError e) { return static_cast<int>(e); }

// Implementations derive their own element data from this; core code only passes handles
// around and asks the service about them.
class AXElementData {
public:
    virtual ~AXElementData() = default;
};

// A handle on one accessibility element (an application, a window, a part of a window, or
// the system-wide element). Copies share the element; an empty handle stands for no element.
// Two handles may designate the same element without being the same object: compare them
// with `Accessibility::isEqual`.
using AXElement = std::shared_ptr<const AXElementData>;

// An attribute's value: text, an element, a list of elements, a boolean, a number, or one of
// the wrapped geometry values (point, size). A read of the wrong kind is the caller's check.
using AXAttributeValue = std::variant<std::string, AXElement, std::vector<AXElement>, bool, double, Point, Size>;

struct AXCopyResult {
    AXError error = AXError::failure;
    std::optional<AXAttributeValue> value;  // present only with success
};

struct AXSettableResult {
    AXError error = AXError::failure;
    bool settable = false;
};

struct AXHitResult {
    AXError error = AXError::failure;
    AXElement element;  // empty unless success
};

// The private call that gives the window-server number of an accessibility window; the
// number is written to the out-parameter.
using AXWindowNumberFunction = std::function<AXError(const AXElement& window, uint32_t& number)>;

// Attribute, action and role names (the platform's constants with these string values).
namespace ax {
inline constexpr const char* kFocusedWindow = "AXFocusedWindow";
inline constexpr const char* kMainWindow = "AXMainWindow";
inline constexpr const char* kWindows = "AXWindows";
inline constexpr const char* kRole = "AXRole";
inline constexpr const char* kSubrole = "AXSubrole";
inline constexpr const char* kWindow = "AXWindow";
inline constexpr const char* kTitle = "AXTitle";
inline constexpr const char* kZoomButton = "AXZoomButton";
inline constexpr const char* kPosition = "AXPosition";
inline constexpr const char* kSize = "AXSize";
inline constexpr const char* kDocument = "AXDocument";
inline constexpr const char* kMinimized = "AXMinimized";
inline constexpr const char* kFullScreen = "AXFullScreen";
inline constexpr const char* kEnhancedUserInterface = "AXEnhancedUserInterface";
inline constexpr const char* kRaise = "AXRaise";
inline constexpr const char* kStandardWindow = "AXStandardWindow";
inline constexpr const char* kDialog = "AXDialog";
inline constexpr const char* kFloatingWindow = "AXFloatingWindow";
inline constexpr const char* kApplicationRole = "AXApplication";
inline constexpr const char* kWindowRole = "AXWindow";
inline constexpr const char* kToolbarRole = "AXToolbar";
inline constexpr const char* kGroupRole = "AXGroup";
inline constexpr const char* kStaticTextRole = "AXStaticText";
inline constexpr const char* kUnknownRole = "AXUnknown";
inline constexpr const char* kButtonRole = "AXButton";
inline constexpr const char* kCloseButtonSubrole = "AXCloseButton";
inline constexpr const char* kMinimizeButtonSubrole = "AXMinimizeButton";
inline constexpr const char* kZoomButtonSubrole = "AXZoomButton";
} // namespace ax

class Accessibility {
public:
    virtual ~Accessibility() = default;

    // Whether the user granted this process accessibility access.
    virtual bool isProcessTrusted() = 0;
    // Asks the platform to show its own request for access when not yet trusted, and
    // answers the current trust at once, without waiting for the user.
    virtual bool promptForTrust() = 0;
    // This process, whose trust the service reports and whose own windows and panels the
    // window code must never pick up.
    virtual int currentProcessIdentifier() = 0;

    // A new element for the application with this process identifier (made even when no
    // such process runs; calls on it then fail).
    virtual AXElement applicationElement(int pid) = 0;
    // A new system-wide element, used for hit tests.
    virtual AXElement systemWideElement() = 0;

    // How long a call on this element may wait for its application before it fails with
    // cannotComplete; 0 returns the element to the default. Set on the system-wide element,
    // it becomes the default for every element without a time-out of its own.
    virtual AXError setMessagingTimeout(const AXElement& element, double seconds) = 0;

    virtual AXCopyResult copyAttributeValue(const AXElement& element, const std::string& attribute) = 0;
    virtual AXError setAttributeValue(const AXElement& element, const std::string& attribute,
                                      const AXAttributeValue& value) = 0;
    virtual AXSettableResult isAttributeSettable(const AXElement& element, const std::string& attribute) = 0;
    virtual AXError performAction(const AXElement& element, const std::string& action) = 0;
    // Calls `then` on the main loop once the position and size writes on their way to the
    // element have been carried out (or given up on), so that its frame reads where they put
    // it without waiting; at once where writes land before they return. Nothing here waits.
    virtual void whenSettled(const AXElement& element, std::function<void()> then) {
        (void)element;
        then();
    }
    // The deepest element at a point in accessibility coordinates (top-left origin, y down),
    // asked of an application element or of the system-wide element.
    virtual AXHitResult copyElementAtPosition(const AXElement& element, float x, float y) = 0;

    // The process owning the element; none when it cannot be told (the system-wide element).
    virtual std::optional<int> processIdentifier(const AXElement& element) = 0;
    // Whether two handles designate the same element.
    virtual bool isEqual(const AXElement& a, const AXElement& b) = 0;

    // Looks up the private window-number call; empty when the platform does not have it.
    // Callers look it up once and keep the answer.
    virtual AXWindowNumberFunction lookUpWindowNumberFunction() = 0;
};

} // namespace qb
