#pragma once
// The installed applications of the simulated desktop, which tests fill: each lies at
// "/Applications/<name>.app" and has an icon drawn for it, coloured by its bundle
// identifier.
#include "Platform/ApplicationLocator.h"

#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace qb {

class SimApplicationLocator : public ApplicationLocator {
public:
    SimApplicationLocator() = default;
    // Each named by its bundle identifier.
    explicit SimApplicationLocator(const std::set<std::string>& installed) {
        for (const auto& id : installed) names_[id] = id;
    }

    // ---- Test controls ----
    // Installs (or renames) the application; without a name it shows its bundle identifier.
    void install(const std::string& bundleID, const std::string& name = {}) {
        std::lock_guard lock(mutex_);
        names_[bundleID] = name.empty() ? bundleID : name;
    }
    void uninstall(const std::string& bundleID) {
        std::lock_guard lock(mutex_);
        names_.erase(bundleID);
    }
    // Documents whose name ends in the extension (".txt") open in the application by default.
    void setDefaultApplication(const std::string& extension, const std::string& bundleID) {
        std::lock_guard lock(mutex_);
        defaults_[extension] = bundleID;
    }

    // The desktop's launcher leaves the application out (it stays installed).
    void hideFromLauncher(const std::string& bundleID) {
        std::lock_guard lock(mutex_);
        hidden_.insert(bundleID);
    }

    // The application's categories, as a desktop entry would give them; only an application
    // given some is listed among the offered ones (the simulated system tells of no kinds).
    void setCategories(const std::string& bundleID, std::vector<std::string> categories) {
        std::lock_guard lock(mutex_);
        categories_[bundleID] = std::move(categories);
    }

    // An earlier version stored the application under this key.
    void addFormerKey(const std::string& key, const std::string& bundleID) {
        std::lock_guard lock(mutex_);
        formerKeys_[key] = bundleID;
    }

    // ---- ApplicationLocator ----
    bool isInstalled(const std::string& bundleID) override {
        std::lock_guard lock(mutex_);
        return names_.count(bundleID) > 0;
    }
    std::optional<std::string> location(const std::string& bundleID) override {
        std::lock_guard lock(mutex_);
        auto it = names_.find(bundleID);
        if (it == names_.end()) return std::nullopt;
        return path(it->second);
    }
    IconReference icon(const std::string& location) override {
        std::lock_guard lock(mutex_);
        for (const auto& [id, name] : names_)
            if (path(name) == location) return {IconReference::Kind::generated, name, id};
        // Whatever lies there, it is no application the desktop knows: the generic icon.
        return {IconReference::Kind::themed, "application-x-executable", {}};
    }
    std::optional<std::string> displayName(const std::string& location) override {
        std::lock_guard lock(mutex_);
        for (const auto& [id, name] : names_)
            if (path(name) == location) return name;
        return std::nullopt;
    }

    std::optional<std::string> defaultApplication(const std::string& documentPath) override {
        std::string extension = std::filesystem::path(documentPath).extension().string();
        std::string bundleID;
        {
            std::lock_guard lock(mutex_);
            auto it = defaults_.find(extension);
            if (extension.empty() || it == defaults_.end()) return std::nullopt;
            bundleID = it->second;
        }
        return location(bundleID);
    }
    std::optional<std::string> bundleIdentifier(const std::string& location) override {
        std::lock_guard lock(mutex_);
        for (const auto& [id, name] : names_)
            if (path(name) == location) return id;
        return std::nullopt;
    }

    bool isOfferedByLauncher(const std::string& bundleID) override {
        std::lock_guard lock(mutex_);
        return hidden_.count(bundleID) == 0;
    }
    std::vector<OfferedApplication> offeredApplications() override {
        std::lock_guard lock(mutex_);
        std::vector<OfferedApplication> offered;
        for (const auto& [id, categories] : categories_)
            if (names_.count(id) && !hidden_.count(id)) offered.push_back({id, categories});
        return offered;
    }
    std::optional<std::string> formerKeyApplication(const std::string& key) override {
        std::lock_guard lock(mutex_);
        auto it = formerKeys_.find(key);
        if (it == formerKeys_.end()) return std::nullopt;
        return it->second;
    }

private:
    static std::string path(const std::string& name) { return "/Applications/" + name + ".app"; }

    std::mutex mutex_;
    std::map<std::string, std::string> names_;  // bundle identifier → name
    std::map<std::string, std::string> defaults_;  // extension → bundle identifier
    std::set<std::string> hidden_;                 // left out of the desktop's launcher
    std::map<std::string, std::string> formerKeys_;
    std::map<std::string, std::vector<std::string>> categories_;  // bundle identifier → its categories  // key stored by an earlier version → bundle identifier
};

} // namespace qb
