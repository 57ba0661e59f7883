#include "Quorbelle/Settings/SetupsPane.h"

#include "Quorbelle/AppModel.h"
#include "WindowCore/MonitorRegistry.h"
#include "WindowCore/ShownName.h"

namespace qb {

std::vector<SetupsPane::PolicyOption> SetupsPane::policyOptions() {
    std::vector<PolicyOption> out;
    for (ConnectPolicy p : ConnectPolicies::allCases()) out.push_back({p, ConnectPolicies::title(p)});
    return out;
}

std::vector<SetupsPane::ProjectOption> SetupsPane::projectOptions() const {
    std::vector<ProjectOption> options{{kNoProject, std::nullopt}};
    for (const Project& project : model_.projects().projects()) options.push_back({shownName(project.name), project.id});
    return options;
}

std::vector<SetupsPane::Section> SetupsPane::sections() const {
    // Every section offers the same projects: their shown names are made once, not once a
    // section (a hundred setups by a hundred projects).
    const std::vector<ProjectOption> options = projectOptions();
    const std::string connected = MonitorConfiguration(model_.displays.get()).key();
    std::vector<Section> out;
    for (const std::string& key : model_.knownSetupKeys()) out.push_back(section(key, options, connected));
    return out;
}

SetupsPane::Section SetupsPane::section(const std::string& key) const {
    return section(key, projectOptions(), MonitorConfiguration(model_.displays.get()).key());
}

SetupsPane::Section SetupsPane::section(const std::string& key, const std::vector<ProjectOption>& options,
                                        const std::string& connectedKey) const {
    const SetupProfile profile = model_.setups().profile(key);
    Section s;
    s.key = key;
    s.header = model_.setupName(key);
    s.connected = key == connectedKey;
    s.namePlaceholder = model_.describeSetup(key);
    if (profile.name) s.footer = s.namePlaceholder;
    s.name = profile.name.value_or("");
    s.policy = profile.policy;
    s.showsNoLayoutNote = profile.policy == ConnectPolicy::savedLayout && !profile.pinned;
    s.projectOptions = options;
    if (!profile.projectID) s.projectSelection = 0;
    for (size_t i = 1; i < options.size() && !s.projectSelection; ++i)
        if (options[i].projectID == profile.projectID) s.projectSelection = i;
    if (profile.pinned)
        s.savedLayout = std::to_string(profile.pinned->records.size()) + " windows · " +
                        model_.services().text->abbreviatedDateShortTime(profile.pinned->takenAt);
    else
        s.savedLayout = kNoSavedLayout;
    s.saveEnabled = s.connected;
    s.saveHelp = s.connected ? kSaveHelpConnected : kSaveHelpNotConnected;
    s.applyEnabled = s.connected && profile.pinned.has_value();
    // The project alone does not count as a change worth resetting.
    s.showsReset = profile.name || profile.pinned || profile.policy != ConnectPolicy::restoreLast;
    return s;
}

void SetupsPane::update(const std::string& key, const std::function<void(SetupProfile&)>& change) {
    model_.setups().update(key, change);
    model_.changed.notify();
}

std::optional<std::string> SetupsPane::nameOf(const std::string& text) {
    if (text.find_first_not_of(" \t") == std::string::npos) return std::nullopt;
    return text;
}

void SetupsPane::rename(const std::string& key, const std::string& text) {
    update(key, [&](SetupProfile& p) { p.name = nameOf(text); });
}

void SetupsPane::setPolicy(const std::string& key, ConnectPolicy policy) {
    update(key, [&](SetupProfile& p) { p.policy = policy; });
}

void SetupsPane::setProject(const std::string& key, const std::optional<UUID>& projectID) {
    update(key, [&](SetupProfile& p) { p.projectID = projectID; });
}

void SetupsPane::reset(const std::string& key) {
    update(key, [&](SetupProfile& p) { p = SetupProfile{key, std::nullopt, std::nullopt, ConnectPolicy::restoreLast, std::nullopt}; });
}

void SetupsPane::saveCurrentLayout() { model_.saveLayoutForSetup(); }

void SetupsPane::applyNow() { model_.applyLayoutForSetup(); }

} // namespace qb
