#pragma once
// The "Monitor Setups" pane: one section per known combination of monitors, where the user
// names it, chooses what happens when it connects, attaches a project and pins the current
// layout. Every section is read anew from the setup store; every control writes through.
#include "WindowCore/MonitorSetups.h"
#include "WindowCore/UUID.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qb {

class AppModel;

class SetupsPane {
public:
    static constexpr const char* kTitle = "Monitor Setups";
    static constexpr const char* kIntro =
        "A setup is a combination of monitors (ultrawide only, laptop only, both…). Quorbelle remembers windows "
        "separately for each, and you choose what happens when a setup connects.";
    static constexpr const char* kConnectedBadge = "connected now";
    static constexpr const char* kNameLabel = "Name";
    static constexpr const char* kPolicyLabel = "When it connects";
    static constexpr const char* kNoLayoutNote = "No saved layout yet, so last positions are restored.";
    static constexpr const char* kProjectLabel = "Also open project";
    static constexpr const char* kNoProject = "None";
    static constexpr const char* kSavedLayoutLabel = "Saved layout";
    static constexpr const char* kNoSavedLayout = "none";
    static constexpr const char* kSaveLayout = "Save Current Layout";
    static constexpr const char* kSaveHelpConnected = "Pin the windows as they are now";
    static constexpr const char* kSaveHelpNotConnected = "Connect this setup first";
    static constexpr const char* kApplyNow = "Apply Now";
    static constexpr const char* kReset = "Reset";

    struct PolicyOption {
        ConnectPolicy policy;
        std::string title;
        bool operator==(const PolicyOption&) const = default;
    };
    struct ProjectOption {
        std::string title;
        std::optional<UUID> projectID;  // none stands for "None"
        bool operator==(const ProjectOption&) const = default;
    };

    // What one section shows, read from the stores.
    struct Section {
        std::string key;
        std::string header;                 // the setup's name, else its monitors
        bool connected = false;             // shows the badge
        std::optional<std::string> footer;  // the monitors, only under a name of its own
        std::string name;                   // the name field: the stored name or empty
        std::string namePlaceholder;        // the monitors
        ConnectPolicy policy = ConnectPolicy::restoreLast;
        bool showsNoLayoutNote = false;
        std::vector<ProjectOption> projectOptions;
        // The option standing for the stored project; none when that project is gone.
        std::optional<size_t> projectSelection;
        std::string savedLayout;
        bool saveEnabled = false;
        std::string saveHelp;
        bool applyEnabled = false;
        bool showsReset = false;

        bool operator==(const Section&) const = default;
    };

    explicit SetupsPane(AppModel& model) : model_(model) {}

    AppModel& model() const { return model_; }
    // The four policies in their order, with their titles.
    static std::vector<PolicyOption> policyOptions();
    // One section per key the model knows, in the model's order.
    std::vector<Section> sections() const;
    Section section(const std::string& key) const;

    // The name field's every edit: a text of only spaces and tabs clears the name; any
    // other text is stored exactly as typed.
    void rename(const std::string& key, const std::string& text);
    // The name a text of the name field stands for.
    static std::optional<std::string> nameOf(const std::string& text);
    void setPolicy(const std::string& key, ConnectPolicy policy);
    void setProject(const std::string& key, const std::optional<UUID>& projectID);
    // Back to a fresh profile of the key; the key stays stored, so the section stays.
    void reset(const std::string& key);
    // The buttons act on the connected setup, the only one whose buttons are enabled.
    void saveCurrentLayout();
    void applyNow();

private:
    // "None", then every project by its shown name.
    std::vector<ProjectOption> projectOptions() const;
    Section section(const std::string& key, const std::vector<ProjectOption>& options,
                    const std::string& connectedKey) const;
    void update(const std::string& key, const std::function<void(SetupProfile&)>& change);

    AppModel& model_;
};

} // namespace qb
