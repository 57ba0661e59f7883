#pragma once
// The simulated desktop's opener: records what was opened, revealed and shown, and opens
// addresses whose scheme a test did not refuse.
#include "Platform/Opener.h"

#include <set>

namespace qb {

class SimOpener : public Opener {
public:
    bool openURL(const std::string& url) override {
        openedURLs.push_back(url);
        auto colon = url.find(':');
        return colon != std::string::npos && !refusedSchemes.count(url.substr(0, colon));
    }
    void revealInFileManager(const std::vector<std::filesystem::path>& items) override { revealed.push_back(items); }
    bool openFolder(const std::filesystem::path& folder) override {
        openedFolders.push_back(folder);
        return !noFileManager;
    }

    std::vector<std::string> openedURLs;
    std::vector<std::vector<std::filesystem::path>> revealed;
    std::vector<std::filesystem::path> openedFolders;
    // Addresses with these schemes have no handler: openURL answers false.
    std::set<std::string> refusedSchemes;
    // No file manager is installed: folders are not opened.
    bool noFileManager = false;
};

} // namespace qb
