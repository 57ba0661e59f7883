#pragma once
// The desktop's opener through Qt: addresses and folders go to the desktop's default
// handlers.
#include "Platform/Opener.h"

namespace qb {

class QtOpener : public Opener {
public:
    bool openURL(const std::string& url) override;
    // The file managers of this platform share no way to select an item that works
    // everywhere, so the folder holding the first item is opened instead.
    void revealInFileManager(const std::vector<std::filesystem::path>& items) override;
    bool openFolder(const std::filesystem::path& folder) override;
};

} // namespace qb
