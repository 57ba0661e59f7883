#pragma once
// The sheet in which a web page joins a project: its address, the installed browser that
// opens it and, for a browser whose profiles can be read, the profile. It stores nothing:
// `done` gets the new item on "Add" and none on "Cancel". Given a page of the project, it
// edits that page instead: it starts from the page's address, browser and profile, and
// `done` gets the page with those changed on "Save".
#include "WindowCore/Browsers.h"
#include "WindowCore/Projects.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qb {

class AppModel;
class ApplicationLocator;

struct InstalledBrowser {
    std::string id;    // bundle identifier
    std::string name;  // the name it shows, without ".app"
    bool operator==(const InstalledBrowser&) const = default;
};

// The known browsers that are installed, in the known order; read anew at every call.
std::vector<InstalledBrowser> installedBrowsers(ApplicationLocator& applications);

// The application's shown name at the location (else the location's last part), with every
// ".app" removed.
std::string applicationName(ApplicationLocator& applications, const std::string& location);

class AddURLSheet {
public:
    static constexpr const char* kTitle = "Add Web Page";
    static constexpr const char* kEditTitle = "Edit Web Page";
    static constexpr const char* kAddressLabel = "Address";
    static constexpr const char* kBrowserLabel = "Browser";
    static constexpr const char* kProfileLabel = "Profile";
    static constexpr const char* kLastUsed = "Last used";
    static constexpr const char* kCancel = "Cancel";
    static constexpr const char* kAdd = "Add";
    static constexpr const char* kSave = "Save";
    static constexpr const char* kStartAddress = "https://";
    static constexpr const char* kFallbackBrowserName = "Browser";
    static constexpr double kWidth = 460;
    // Why "Add" is off, under the address.
    static constexpr const char* kOnlyWeb = "Only http and https addresses";
    static constexpr const char* kNoScheme = "Begin the address with https://";
    static constexpr const char* kNoHost = "The address needs a site name, as in https://example.org";
    static constexpr const char* kBlanks = "Remove the spaces from the address";
    static constexpr const char* kBadPort = "The port must be a number from 1 to 65535";
    static constexpr const char* kBadHost = "The site name is not valid, as in https://example.org";
    static constexpr const char* kNoBrowser = "No supported browser is installed";

    using Done = std::function<void(std::optional<ProjectItem>)>;

    // An option of the "Profile" picker: the shown name and the folder it selects.
    struct ProfileOption {
        std::string label;
        std::string value;
        bool operator==(const ProfileOption&) const = default;
    };

    AddURLSheet(AppModel& model, Done done, Placement placement, std::optional<ProjectItem> editing = std::nullopt);

    bool editing() const { return editing_.has_value(); }
    // "Add Web Page" and "Add", or "Edit Web Page" and "Save" for a page being edited.
    const char* title() const { return editing_ ? kEditTitle : kTitle; }
    const char* confirmText() const { return editing_ ? kSave : kAdd; }

    const std::string& url() const { return url_; }
    void setURL(std::string text) { url_ = std::move(text); }
    const std::string& browser() const { return browser_; }
    // Choosing another browser goes back to "Last used".
    void setBrowser(const std::string& id);
    const std::string& profile() const { return profile_; }
    void setProfile(std::string folder) { profile_ = std::move(folder); }
    const Placement& placement() const { return placement_; }

    std::vector<InstalledBrowser> browsers() const;
    // The chosen browser's profiles, read anew at every call.
    std::vector<Browsers::Profile> profiles() const;
    // "Last used" then every profile; empty when the browser has none (no picker then).
    std::vector<ProfileOption> profileOptions() const;

    // The sheet comes on screen: the first installed browser is chosen; for a page being
    // edited, its address, and its browser and profile while that browser is installed.
    void prefill();
    // The address as typed is an http or https address with a host, and a browser is chosen.
    bool canAdd() const;
    // Why "Add" is off; empty while it is on, and while the address is only the scheme it
    // starts with, before anything is typed after it.
    std::string reason() const;
    // "Add" ("Save"): the item goes to `done`. Does nothing while the button is disabled.
    void add();
    // "Cancel" (Escape).
    void cancel();

    // Whether the address, as typed, reads as an http or https address with a host; as
    // lenient as a browser's address bar about blanks at its ends and line breaks
    // (`WebAddress::pageAddress`).
    static bool addressHasHost(const std::string& text);

private:
    AppModel& model_;
    Done done_;
    Placement placement_;
    std::optional<ProjectItem> editing_;
    std::string url_ = kStartAddress;
    std::string browser_;
    std::string profile_;
};

} // namespace qb
