#pragma once
// The permission window's owner: builds the window once and keeps it, hidden when closed,
// so the same window comes back where the user left it. Start-up shows it when access is
// missing, so does every action that needs access; the access poll closes it a little after
// access starts to work.
#include "Platform/AppWindows.h"
#include "Platform/Types.h"

#include <memory>

namespace qb {

class AppModel;

class OnboardingWindow {
public:
    static constexpr const char* kTitle = "Welcome to Quorbelle";
    static constexpr Size kContentSize{460, 400};
    // How long after access starts to work the window closes by itself.
    static constexpr double kCloseDelay = 1.2;

    explicit OnboardingWindow(std::weak_ptr<AppModel> model);

    // Builds the window on the first call (centred), then brings the program and the window
    // to the front; a window the user moved stays where it is.
    void show();
    // Closes the window 1.2 s from now when it is showing; nothing otherwise.
    void closeSoon();
    // The view's "Done".
    void close();

    // None until the first show.
    const std::shared_ptr<AppWindow>& window() const { return window_; }

private:
    std::weak_ptr<AppModel> model_;
    std::shared_ptr<AppWindow> window_;
    // The view's close action holds the owner through this.
    std::shared_ptr<OnboardingWindow*> self_;
};

} // namespace qb
