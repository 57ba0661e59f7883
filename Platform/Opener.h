#pragma once
// Handing addresses and files to the desktop: opening an address with its default
// handler, showing files selected in the file manager, and opening a folder.
#include <filesystem>
#include <string>
#include <vector>

namespace qb {

class Opener {
public:
    virtual ~Opener() = default;

    // Opens the address (any scheme) with the desktop's handler; false when none took it.
    virtual bool openURL(const std::string& url) = 0;
    // Shows the items selected in the file manager.
    virtual void revealInFileManager(const std::vector<std::filesystem::path>& items) = 0;
    // Opens the folder in the file manager; false when that failed.
    virtual bool openFolder(const std::filesystem::path& folder) = 0;
};

} // namespace qb
