#include "Platform/Sim/SimDesktopPreset.h"

namespace qb::SimDesktopPreset {

namespace {
constexpr double kMenuBar = 24;
}

SimDisplay laptop() {
    SimDisplay d;
    d.id = kLaptopID;
    d.name = "Built-in Retina Display";
    d.frame = Rect(0, 0, 1512, 982);
    d.visibleFrame = Rect(0, 0, 1512, 982 - kMenuBar);
    d.uuid = "37D8832A-2D66-02CA-B9F7-8F30A301B230";
    d.vendor = 0x610;
    d.model = 0xA050;
    d.serial = 0;
    d.sizeMillimetres = Size{302, 196};
    d.builtin = true;
    // The native panel mode, and the 2× mode that gives the points above.
    d.modes = std::vector<DisplayMode>{
        {kDisplayModeNativeFlag | 0x3, 3024, 1964},
        {0x3, 3024, 1964},
        {0x3, 2560, 1664},
        {0x3, 1512, 982},
    };
    // The current mode's size as the platform reports it for a 2× mode.
    d.pixelsWide = 1512;
    d.pixelsHigh = 982;
    d.backingScale = 2;
    return d;
}

SimDisplay external27() {
    SimDisplay d;
    d.id = kExternalID;
    d.name = "Studio 27";
    d.frame = Rect(1512, 0, 2560, 1440);
    d.visibleFrame = Rect(1512, 0, 2560, 1440 - kMenuBar);
    d.uuid = "9C1B5E4A-7F2D-4E3B-8A61-2D5C0F9E7B14";
    d.vendor = 0x4C2D;
    d.model = 0x7142;
    d.serial = 0x4A303532;
    d.sizeMillimetres = Size{597, 336};
    d.builtin = false;
    d.modes = std::vector<DisplayMode>{
        {kDisplayModeNativeFlag | 0x3, 2560, 1440},
        {0x3, 1920, 1080},
        {0x3, 1280, 720},
    };
    d.pixelsWide = 2560;
    d.pixelsHigh = 1440;
    return d;
}

std::vector<SimDisplay> defaultDisplays() { return {laptop(), external27()}; }

namespace {
SimWindow window(const char* title, Rect frame, Size minSize = {}) {
    SimWindow w;
    w.title = title;
    w.frame = frame;
    w.minSize = minSize;
    w.children = SimWindow::titleBar(frame.width());
    return w;
}
} // namespace

SimWindow browserWindow(const char* title, const char* url, Rect frame, Size minSize) {
    SimWindow w = window(title, frame, minSize);
    w.page = SimPage{title, url};
    return w;
}

std::vector<PresetApplication> defaultApplications() {
    return {
        {600, "com.apple.finder", "Finder", {}},
        {601, "com.apple.Safari", "Safari",
         {browserWindow("Start Page", "https://example.com/start", Rect(1620, -380, 1400, 900), {500, 300})}},
        {602, "com.apple.Notes", "Notes", {window("Shopping List", Rect(120, 90, 700, 560), {300, 200})}},
        {603, "com.apple.Terminal", "Terminal", {window("zsh — 80×24", Rect(520, 320, 640, 420), {200, 120})}},
        {604, "com.apple.mail", "Mail", {window("Inbox", Rect(3000, -300, 900, 700), {400, 300})}},
    };
}

std::vector<std::pair<std::string, std::string>> defaultDocumentApplications() {
    return {
        {".html", "com.apple.Safari"}, {".htm", "com.apple.Safari"},  {".pdf", "com.apple.Safari"},
        {".webloc", "com.apple.Safari"}, {".txt", "com.apple.Notes"}, {".md", "com.apple.Notes"},
        {".rtf", "com.apple.Notes"},   {".sh", "com.apple.Terminal"}, {".command", "com.apple.Terminal"},
        {".eml", "com.apple.mail"},
    };
}

void populate(SimWorkspace& workspace, SimAccessibility& accessibility,
              const std::vector<PresetApplication>& applications) {
    std::optional<SimWindowID> frontWindow;
    for (const auto& app : applications) {
        workspace.install({app.bundleID, app.name, "/Applications/" + app.name + ".app"});
        accessibility.addApplication(app.pid);
        workspace.addApplication(RunningApplication{app.pid, app.bundleID, app.name});
        // Each new window opens in front and takes its application's focus, so adding them
        // back to front leaves the first listed one focused.
        std::optional<SimWindowID> first;
        for (auto it = app.windows.rbegin(); it != app.windows.rend(); ++it) {
            first = accessibility.addWindow(app.pid, *it);
            // The page a browser window shows keeps its title when it is opened again.
            if (it->page && it->page->url && it->page->title) workspace.setPageTitle(*it->page->url, *it->page->title);
        }
        if (app.pid == kFrontmostPID) frontWindow = first;
    }
    if (frontWindow) {
        accessibility.bringToFront(*frontWindow);
        workspace.setFrontmost(kFrontmostPID);
    }
}

std::vector<SimSpaces::DisplayEntry> defaultSpaces() {
    return {
        {*laptop().uuid, 1, {{1, 0}, {2, 0}, {3, 0}}},
        {*external27().uuid, 11, {{11, 0}, {12, 0}, {13, 0}}},
    };
}

PlistValue defaultDesktopShortcuts() {
    constexpr int64_t kControl = 0x40000, kControlFunction = 0x840000;
    auto shortcut = [](bool on, int64_t character, int64_t keyCode, int64_t modifiers) {
        return PlistValue::dictionary({
            {"enabled", on},
            {"value", PlistValue::dictionary({{"type", "standard"},
                                              {"parameters", PlistValue::array({character, keyCode, modifiers})}})},
        });
    };
    PlistValue::Dictionary entries;
    const int64_t digitKeys[9] = {18, 19, 20, 21, 23, 22, 26, 28, 25};
    for (int n = 1; n <= 9; ++n)
        entries[std::to_string(117 + n)] = shortcut(n <= 3, '0' + n, digitKeys[n - 1], kControl);
    entries["79"] = shortcut(true, 65535, 123, kControlFunction);
    entries["81"] = shortcut(true, 65535, 124, kControlFunction);
    return PlistValue(std::move(entries));
}

void populateSpaces(SimSpaces& spaces, const SimAccessibility& accessibility, const std::vector<SimDisplay>& displays,
                    const std::vector<SimSpaces::DisplayEntry>& entries) {
    spaces.setDisplays(entries);
    spaces.setUserDefault("com.apple.symbolichotkeys", "AppleSymbolicHotKeys", defaultDesktopShortcuts());
    for (const auto& listed : accessibility.listWindows()) {
        auto display = displayHolding(displays, listed.window.frame);
        if (!display || !display->uuid || !listed.window.windowNumber) continue;
        if (auto entry = spaces.display(*display->uuid))
            spaces.setWindowSpaces(*listed.window.windowNumber, {entry->current});
    }
}

} // namespace qb::SimDesktopPreset
