#pragma once
// The content of the permission window: what it says follows the model's two access flags
// as they are now, and its one button either opens the system's Accessibility settings or
// closes the window. It keeps no state of its own.
#include "Platform/AppWindows.h"
#include "Platform/Subscription.h"

#include <array>
#include <functional>
#include <memory>
#include <string>

namespace qb {

class AppModel;

struct PermissionTexts {
    enum class Tint { green, secondary };
    enum class Action { close, openSettings };

    std::string title;
    std::string explanation;
    std::array<std::string, 3> steps;  // numbered 1 to 3
    std::string note;
    std::string statusText;
    std::string statusSymbol;
    Tint statusTint = Tint::secondary;
    std::string buttonText;
    Action buttonAction = Action::openSettings;

    bool operator==(const PermissionTexts&) const = default;

    // The wording follows needsReAdd; the status row and the button follow isTrusted.
    static PermissionTexts make(bool needsReAdd, bool isTrusted);
};

class PermissionView : public AppWindowContent {
public:
    // The program's symbol at the top of the window.
    static constexpr const char* kSymbol = "square.grid.3x2";

    PermissionView(std::weak_ptr<AppModel> model, std::function<void()> close);

    // From the model's flags now; without a model, the plain wording while waiting.
    PermissionTexts texts() const;
    // The status button (also Return): opens the settings while access is missing, else
    // closes the window.
    void pressButton();
    // Runs the handler after every change the model publishes.
    SubscriptionToken observe(std::function<void()> handler) const;

private:
    std::weak_ptr<AppModel> model_;
    std::function<void()> close_;
};

} // namespace qb
