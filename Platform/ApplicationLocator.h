#pragma once
// Installed applications by bundle identifier: whether one exists, where it lies, its
// icon and the name it shows. Icons stay descriptions here; the UI layer turns them into
// pixels.
#include <optional>
#include <string>
#include <vector>

namespace qb {

// An application's icon as the platform describes it.
struct IconReference {
    enum class Kind {
        file,       // `name` is the path of an image file
        themed,     // `name` is an icon name of the desktop's icon theme
        generated,  // drawn for the application: `name` is its name, `seed` picks the colour
    };
    Kind kind = Kind::themed;
    std::string name;
    std::string seed;
    bool operator==(const IconReference&) const = default;
};

// An application the desktop's launcher offers, with the desktop entry's categories
// ("TerminalEmulator", "WebBrowser").
struct OfferedApplication {
    std::string bundleID;
    std::vector<std::string> categories;
    bool operator==(const OfferedApplication&) const = default;
};

class ApplicationLocator {
public:
    virtual ~ApplicationLocator() = default;

    // True when an application with exactly this bundle identifier can be found.
    virtual bool isInstalled(const std::string& bundleID) = 0;
    // Where the application lies; none when it cannot be found.
    virtual std::optional<std::string> location(const std::string& bundleID) = 0;
    // The icon of the application at a location that `location` gave.
    virtual IconReference icon(const std::string& location) = 0;
    // The name the application shows for itself; none when the location holds none.
    virtual std::optional<std::string> displayName(const std::string& location) = 0;

    // ---- Documents and chosen applications ----
    // The location of the application that opens the document by default; none when no
    // installed application does.
    virtual std::optional<std::string> defaultApplication(const std::string& documentPath) = 0;
    // The bundle identifier of the application at a location (one chosen in an open panel);
    // none when nothing there is an application this desktop knows.
    virtual std::optional<std::string> bundleIdentifier(const std::string& location) = 0;

    // ---- What the desktop's launcher offers ----
    // False when the desktop knows the application of this bundle identifier (a running
    // one's is its window class) but its own launcher does not offer it: a helper that
    // stays out of menus, or one meant for another desktop. True otherwise.
    virtual bool isOfferedByLauncher(const std::string& bundleID) = 0;

    // Every installed application the launcher offers, in the desktop's order; empty where
    // the system tells nothing of the kinds of its applications.
    virtual std::vector<OfferedApplication> offeredApplications() { return {}; }

    // ---- Keys stored by earlier versions ----
    // The bundle identifier of the application an earlier version stored under this key,
    // when the key is no longer one (on an X session a window class, before applications
    // were known by their desktop entry); none when it still is one, or names nothing.
    virtual std::optional<std::string> formerKeyApplication(const std::string& /*key*/) { return std::nullopt; }
};

} // namespace qb
