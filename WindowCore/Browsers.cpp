#include "WindowCore/Browsers.h"

#include "WindowCore/WebAddress.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace qb::Browsers {

const std::set<std::string>& chromium() {
    static const std::set<std::string> set{"com.google.Chrome", "com.microsoft.edgemac", "com.brave.Browser",
                                           "com.vivaldi.Vivaldi", "company.thebrowser.Browser"};
    return set;
}

const std::vector<std::string>& known() {
    static const std::vector<std::string> list{"com.apple.Safari",           "com.google.Chrome",
                                               "org.mozilla.firefox",        "company.thebrowser.Browser",
                                               "com.microsoft.edgemac",      "com.brave.Browser"};
    return list;
}

std::optional<std::vector<std::string>> launchArguments(const std::string& bundleID, const std::string& address,
                                                        const std::optional<std::string>& profileFolder) {
    if (!WebAddress::parse(address)) return std::nullopt;
    if (chromium().count(bundleID)) {
        std::vector<std::string> args{"--new-window"};
        if (profileFolder && !profileFolder->empty()) args.push_back("--profile-directory=" + *profileFolder);
        args.push_back(address);
        return args;
    }
    if (bundleID == "org.mozilla.firefox") return std::vector<std::string>{"-new-window", address};
    return std::nullopt;
}

std::optional<std::filesystem::path> localStatePath(const std::string& bundleID, FileSystem& fs) {
    const char* rest = nullptr;
    if (bundleID == "com.google.Chrome") rest = "Google/Chrome/Local State";
    else if (bundleID == "com.microsoft.edgemac") rest = "Microsoft Edge/Local State";
    else if (bundleID == "com.brave.Browser") rest = "BraveSoftware/Brave-Browser/Local State";
    if (!rest) return std::nullopt;
    return std::filesystem::path(fs.homeDirectory().string() + "/Library/Application Support/" + rest);
}

std::vector<Profile> profiles(const std::string& localStateBytes, TextServices& text) {
    nlohmann::json doc = nlohmann::json::parse(localStateBytes, nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded() || !doc.is_object()) return {};
    auto profile = doc.find("profile");
    if (profile == doc.end() || !profile->is_object()) return {};
    auto cache = profile->find("info_cache");
    if (cache == profile->end() || !cache->is_object()) return {};

    struct Keyed {
        Profile profile;
        std::string key;  // the name in normalised form
    };
    std::vector<Keyed> list;
    for (auto it = cache->begin(); it != cache->end(); ++it) {
        if (!it->is_object()) continue;
        auto name = it->find("name");
        Profile p{it.key(), name != it->end() && name->is_string() ? name->get<std::string>() : it.key()};
        list.push_back({p, text.normalizedNFC(p.name)});
    }
    // "Default" before everything else, then by name; a strict weak ordering, so that
    // two "Default" entries never both come first.
    auto isDefault = [](const Keyed& k) { return k.profile.folder == "Default"; };
    std::stable_sort(list.begin(), list.end(), [&](const Keyed& a, const Keyed& b) {
        if (isDefault(a) != isDefault(b)) return isDefault(a);
        if (isDefault(a)) return false;
        return a.key < b.key;
    });
    std::vector<Profile> out;
    out.reserve(list.size());
    for (auto& k : list) out.push_back(std::move(k.profile));
    return out;
}

std::vector<Profile> installedProfiles(const std::string& bundleID, FileSystem& fs, TextServices& text) {
    auto path = localStatePath(bundleID, fs);
    if (!path) return {};
    auto bytes = fs.readFile(*path);
    if (!bytes) return {};
    return profiles(*bytes, text);
}

} // namespace qb::Browsers
