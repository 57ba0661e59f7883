#pragma once
// What the system knows of web browsers: which bundle identifiers are browsers, which of
// them are of the Chromium family, how to open an address in a new window, and where a
// Chromium browser lists its profiles.
#include "Platform/FileSystem.h"
#include "Platform/TextServices.h"

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace qb::Browsers {

struct Profile {
    std::string folder;  // folder in the browser's data folder; given on the command line
    std::string name;    // the name the browser shows
    bool operator==(const Profile&) const = default;
};

// The Chromium-family browsers (five).
const std::set<std::string>& chromium();
// Browsers whose windows are treated as web pages, in the order the add-web-page sheet offers them.
const std::vector<std::string>& known();

// Arguments that open the address in a new window: "--new-window", an optional
// "--profile-directory=<folder>", then the address for the Chromium family;
// "-new-window" and the address for Firefox; none for every other browser. Also none
// when the address is not an absolute address with a scheme: the address goes on a
// command line, and one starting with "-" would be read as a switch. Callers tell such a
// bad address from a browser that takes no arguments with `WebAddress::parse`.
std::optional<std::vector<std::string>> launchArguments(const std::string& bundleID, const std::string& address,
                                                        const std::optional<std::string>& profileFolder);

// The browser's "Local State" file under the user's home folder, for the three Chromium
// browsers whose location is known.
std::optional<std::filesystem::path> localStatePath(const std::string& bundleID, FileSystem& fs);

// Profiles listed in the bytes of a "Local State" file: "Default" first, the others by
// name in code-point order after canonical normalisation. Anything unexpected gives fewer
// profiles or none.
std::vector<Profile> profiles(const std::string& localStateBytes, TextServices& text);

// The profiles of a browser as the add-web-page sheet offers them: none without a
// "Local State" path or when its file cannot be read.
std::vector<Profile> installedProfiles(const std::string& bundleID, FileSystem& fs, TextServices& text);

} // namespace qb::Browsers
