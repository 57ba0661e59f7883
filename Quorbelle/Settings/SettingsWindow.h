#pragma once
// The settings window: built once, on the first show, and kept for the life of the
// program; closing it only hides it. A sidebar lists the seven panes and the detail shows
// the selected one. A caller names a pane through the model's `requestedPane` before
// showing the window; the view takes the request and clears it.
#include "Platform/AppWindows.h"
#include "Platform/Subscription.h"
#include "Platform/Types.h"
#include "Quorbelle/Published.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qb {

class AppModel;

enum class Pane { general, grids, setups, projects, rules, shapes, shortcuts };

namespace panes {
// In sidebar order.
const std::vector<Pane>& allCases();
// The title, which is also the pane's identity.
std::string title(Pane pane);
std::string symbol(Pane pane);
// The pane with exactly this title (case and spaces included).
std::optional<Pane> named(const std::string& title);
} // namespace panes

// The window's root view: the selected pane, and the handling of requests.
class SettingsView : public AppWindowContent {
public:
    explicit SettingsView(AppModel& model, Pane pane = Pane::grids);

    AppModel& model() const { return model_; }
    Pane pane() const { return pane_; }
    // The sidebar's selection.
    void select(Pane pane);
    // Runs when the selected pane changes.
    ChangeNotifier changed;

    // The view is first shown: a request made before it existed is taken now.
    void appeared();
    // Selects the requested pane when it names one; the request is cleared in every case.
    void applyRequestedPane();

private:
    AppModel& model_;
    Pane pane_;
    // The request as last seen: only a change of value counts as a new request.
    std::optional<std::string> seenRequest_;
    SubscriptionToken requestToken_;
    bool appeared_ = false;
};

class SettingsWindow {
public:
    static constexpr Size kContentSize{760, 560};
    static constexpr Size kMinimumSize{680, 460};
    static constexpr double kSidebarWidth = 170;
    static constexpr const char* kTitle = "Quorbelle Settings";
    static constexpr const char* kAutosaveName = "QuorbelleSettings";

    explicit SettingsWindow(AppModel& model);
    ~SettingsWindow();
    SettingsWindow(const SettingsWindow&) = delete;
    SettingsWindow& operator=(const SettingsWindow&) = delete;

    // Builds the window on the first call and brings it to the front on every call.
    void show();

    AppWindow* window() const { return window_.get(); }
    SettingsView* view() const { return view_.get(); }

private:
    AppModel& model_;
    std::shared_ptr<SettingsView> view_;
    std::shared_ptr<AppWindow> window_;
};

} // namespace qb
