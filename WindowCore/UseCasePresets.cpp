#include "WindowCore/UseCasePresets.h"

#include <algorithm>

namespace qb {

namespace UseCases {

const std::vector<UseCase>& allCases() {
    static const std::vector<UseCase> all{UseCase::design,   UseCase::video,    UseCase::threeD,    UseCase::coding,
                                          UseCase::writing,  UseCase::teaching, UseCase::streaming, UseCase::admin};
    return all;
}

const char* rawValue(UseCase useCase) {
    switch (useCase) {
    case UseCase::design: return "design";
    case UseCase::video: return "video";
    case UseCase::threeD: return "threeD";
    case UseCase::coding: return "coding";
    case UseCase::writing: return "writing";
    case UseCase::teaching: return "teaching";
    case UseCase::streaming: return "streaming";
    case UseCase::admin: return "admin";
    }
    return "";
}

std::optional<UseCase> fromRawValue(const std::string& text) {
    for (auto u : allCases())
        if (text == rawValue(u)) return u;
    return std::nullopt;
}

const char* title(UseCase useCase) {
    switch (useCase) {
    case UseCase::design: return "Design";
    case UseCase::video: return "Video editing";
    case UseCase::threeD: return "3D";
    case UseCase::coding: return "Coding";
    case UseCase::writing: return "Writing & research";
    case UseCase::teaching: return "Teaching";
    case UseCase::streaming: return "Streaming";
    case UseCase::admin: return "Admin & email";
    }
    return "";
}

const char* symbol(UseCase useCase) {
    switch (useCase) {
    case UseCase::design: return "paintbrush.pointed";
    case UseCase::video: return "film";
    case UseCase::threeD: return "cube";
    case UseCase::coding: return "chevron.left.forwardslash.chevron.right";
    case UseCase::writing: return "text.book.closed";
    case UseCase::teaching: return "graduationcap";
    case UseCase::streaming: return "dot.radiowaves.left.and.right";
    case UseCase::admin: return "envelope";
    }
    return "";
}

} // namespace UseCases

namespace MonitorKinds {

const char* rawValue(MonitorKind kind) {
    switch (kind) {
    case MonitorKind::ultrawide: return "ultrawide";
    case MonitorKind::large: return "large";
    case MonitorKind::laptop: return "laptop";
    case MonitorKind::portrait: return "portrait";
    }
    return "";
}

MonitorKind classify(const Display& display) {
    if (display.fingerprint.isBuiltin) return MonitorKind::laptop;
    double w = display.frame.width(), h = display.frame.height();
    double ratio = h > 1 ? w / h : w;
    if (ratio >= 2.2) return MonitorKind::ultrawide;
    if (ratio < 1) return MonitorKind::portrait;
    return MonitorKind::large;
}

} // namespace MonitorKinds

namespace {

using Groups = std::vector<std::vector<std::string>>;

const std::vector<std::string>& browserGroup() {
    static const std::vector<std::string> b{"com.google.Chrome",     "com.apple.Safari",
                                            "company.thebrowser.Browser", "org.mozilla.firefox",
                                            "com.microsoft.edgemac", "com.brave.Browser"};
    return b;
}

UseCasePreset makePreset(const char* ultrawide, const char* large, const char* laptop, const char* portrait,
                         std::map<std::string, AppShape> shapes, Groups project, std::vector<AppKind> kinds) {
    return UseCasePreset{{{MonitorKind::ultrawide, ultrawide},
                          {MonitorKind::large, large},
                          {MonitorKind::laptop, laptop},
                          {MonitorKind::portrait, portrait}},
                         std::move(shapes),
                         std::move(project),
                         std::move(kinds)};
}

// The kinds of application the groups stand for, by the names desktops give their entries.
namespace kinds {
AppKind browser() {
    return {{"firefox", "firefox-esr", "org.mozilla.firefox", "chromium", "chromium-browser", "google-chrome",
             "brave-browser", "microsoft-edge", "org.gnome.Epiphany", "epiphany"},
            {"WebBrowser"},
            std::nullopt};
}
AppKind files() {
    return {{"org.gnome.Nautilus", "nautilus", "org.kde.dolphin", "thunar", "nemo", "caja", "pcmanfm"},
            {"FileManager"},
            std::nullopt};
}
AppKind codeEditor() {
    return {{"code", "codium", "dev.zed.Zed", "org.gnome.TextEditor", "org.gnome.gedit", "gedit", "org.kde.kate",
             "geany", "org.xfce.mousepad", "mousepad", "emacs", "gvim"},
            {"IDE", "TextEditor"},
            AppShape::canvas};
}
AppKind terminal() {
    return {{"com.mitchellh.ghostty", "org.gnome.Console", "org.gnome.Terminal", "org.kde.konsole", "xfce4-terminal",
             "kitty", "Alacritty", "foot", "debian-xterm", "xterm", "debian-uxterm", "uxterm"},
            {"TerminalEmulator"},
            AppShape::document};
}
AppKind drawing() {
    return {{"org.inkscape.Inkscape", "inkscape", "org.gimp.GIMP", "gimp", "org.kde.krita", "krita"},
            {"VectorGraphics", "RasterGraphics", "2DGraphics"},
            AppShape::canvas};
}
AppKind videoEditor() {
    return {{"org.kde.kdenlive", "kdenlive", "org.shotcut.Shotcut", "org.openshot.OpenShot", "org.pitivi.Pitivi"},
            {"AudioVideoEditing"},
            AppShape::canvas};
}
AppKind music() {
    return {{"com.spotify.Client", "spotify", "org.gnome.Rhythmbox3", "rhythmbox", "audacious"}, {"Music"}, std::nullopt};
}
AppKind modeller() {
    return {{"org.blender.Blender", "blender", "org.freecad.FreeCAD", "freecad"}, {"3DGraphics"}, AppShape::canvas};
}
AppKind writer() {
    return {{"org.libreoffice.LibreOffice.writer", "libreoffice-writer", "abiword", "md.obsidian", "obsidian"},
            {"WordProcessor", "TextEditor"},
            std::nullopt};
}
AppKind reader() {
    return {{"org.zotero.Zotero", "zotero", "org.gnome.Papers", "org.gnome.Evince", "evince", "org.kde.okular",
             "okular", "atril"},
            {},
            AppShape::document};
}
AppKind slides() {
    return {{"org.libreoffice.LibreOffice.impress", "libreoffice-impress"}, {"Presentation"}, AppShape::canvas};
}
AppKind meetings() {
    return {{"us.zoom.Zoom", "zoom", "Zoom", "teams-for-linux"}, {"VideoConference"}, AppShape::browser};
}
AppKind notes() { return {{"org.gnome.gnote", "gnote", "xpad", "org.kde.knotes"}, {}, std::nullopt}; }
AppKind recorder() { return {{"com.obsproject.Studio", "obs"}, {"Recorder"}, AppShape::canvas}; }
AppKind chat(std::optional<AppShape> shape) {
    return {{"com.discordapp.Discord", "discord", "com.slack.Slack", "slack", "teams-for-linux", "org.telegram.desktop",
             "im.riot.Riot", "element-desktop", "pidgin"},
            {"Chat", "InstantMessaging"},
            shape};
}
AppKind mail() {
    return {{"org.mozilla.Thunderbird", "thunderbird", "org.gnome.Evolution", "evolution", "org.gnome.Geary",
             "geary", "org.kde.kmail2", "claws-mail"},
            {"Email"},
            std::nullopt};
}
AppKind calendar() {
    return {{"org.gnome.Calendar", "gnome-calendar", "org.kde.korganizer"}, {"Calendar"}, std::nullopt};
}
AppKind tasks() {
    return {{"org.gnome.Todo", "gnome-todo", "io.github.alainm23.planify"}, {"ProjectManagement"}, std::nullopt};
}
} // namespace kinds

std::map<UseCase, UseCasePreset> buildPresets() {
    const auto& B = browserGroup();
    const std::string finder = "com.apple.finder";
    std::map<UseCase, UseCasePreset> m;
    m[UseCase::design] = makePreset(
        "uw-center-stacks", "4k-main-sidebar", "two-thirds", "portrait-halves",
        {{"com.figma.Desktop", AppShape::canvas},
         {"com.bohemiancoding.sketch3", AppShape::canvas},
         {"com.pinterest.desktop", AppShape::browser}},
        {{"com.figma.Desktop", "com.bohemiancoding.sketch3", "com.adobe.illustrator", "com.adobe.Photoshop"},
         B,
         {finder}},
        {kinds::drawing(), kinds::browser(), kinds::files()});
    m[UseCase::video] = makePreset(
        "uw-20-60-20", "4k-sidebar-main", "halves", "portrait-main-bottom",
        {{"com.apple.FinalCut", AppShape::canvas},
         {"com.adobe.PremierePro", AppShape::canvas},
         {"com.blackmagic-design.DaVinciResolve", AppShape::canvas}},
        {{"com.apple.FinalCut", "com.adobe.PremierePro", "com.blackmagic-design.DaVinciResolve"},
         {finder},
         {"com.apple.Music", "com.spotify.client"}},
        {kinds::videoEditor(), kinds::files(), kinds::music()});
    m[UseCase::threeD] = makePreset(
        "uw-20-60-20", "4k-main-sidebar", "two-thirds", "portrait-main-bottom",
        {{"com.maxon.cinema4d", AppShape::canvas},
         {"org.blenderfoundation.blender", AppShape::canvas},
         {"com.sketchup.SketchUp", AppShape::canvas}},
        {{"com.maxon.cinema4d", "org.blenderfoundation.blender", "com.sketchup.SketchUp"}, B, {finder}},
        {kinds::modeller(), kinds::browser(), kinds::files()});
    m[UseCase::coding] = makePreset(
        "uw-25-50-25", "4k-3x2", "two-thirds", "portrait-3rows",
        {{"com.mitchellh.ghostty", AppShape::document},
         {"dev.warp.Warp-Stable", AppShape::document},
         {"dev.zed.Zed", AppShape::canvas},
         {"com.todesktop.230313mzl4w4u92", AppShape::canvas},
         {"com.microsoft.VSCode", AppShape::canvas}},
        {{"com.microsoft.VSCode", "com.todesktop.230313mzl4w4u92", "dev.zed.Zed", "com.apple.dt.Xcode"},
         {"com.mitchellh.ghostty", "com.googlecode.iterm2", "dev.warp.Warp-Stable", "com.apple.Terminal"},
         B},
        {kinds::codeEditor(), kinds::terminal(), kinds::browser()});
    m[UseCase::writing] = makePreset(
        "uw-25-50-25", "4k-quadrants", "halves", "portrait-halves",
        {{"md.obsidian", AppShape::document},
         {"org.zotero.zotero", AppShape::document},
         {"com.apple.Preview", AppShape::document}},
        {{"com.apple.iWork.Pages", "com.microsoft.Word", "md.obsidian", "com.ulyssesapp.mac", "com.apple.TextEdit"},
         B,
         {"org.zotero.zotero", "com.apple.Preview"}},
        {kinds::writer(), kinds::browser(), kinds::reader()});
    m[UseCase::teaching] = makePreset(
        "uw-3col", "4k-quadrants", "halves", "portrait-halves",
        {{"us.zoom.xos", AppShape::browser}, {"com.apple.iWork.Keynote", AppShape::canvas}},
        {{"com.apple.iWork.Keynote", "com.microsoft.Powerpoint"},
         {"us.zoom.xos", "com.microsoft.teams2"},
         {"com.apple.Notes"}},
        {kinds::slides(), kinds::meetings(), kinds::notes()});
    m[UseCase::streaming] = makePreset(
        "uw-4col", "4k-3x2", "halves", "portrait-3rows",
        {{"com.obsproject.obs-studio", AppShape::canvas}, {"com.hnc.Discord", AppShape::list}},
        {{"com.obsproject.obs-studio"}, {"com.hnc.Discord"}, B},
        {kinds::recorder(), kinds::chat(AppShape::list), kinds::browser()});
    m[UseCase::admin] = makePreset(
        "uw-4col", "4k-quadrants", "halves", "portrait-3rows", {},
        {{"com.apple.mail", "com.microsoft.Outlook"},
         {"com.apple.iCal"},
         {"com.tinyspeck.slackmacgap", "com.microsoft.teams2"},
         {"com.apple.reminders"}},
        // No shapes for these: the preset gives none.
        {kinds::mail(), kinds::calendar(), kinds::chat(std::nullopt), kinds::tasks()});
    return m;
}

} // namespace

const UseCasePreset& UseCasePreset::preset(UseCase useCase) {
    static const std::map<UseCase, UseCasePreset> presets = buildPresets();
    return presets.at(useCase);
}

OnboardingPlan OnboardingPlan::make(const std::vector<UseCase>& picks, const std::vector<Display>& displays,
                                    const std::function<bool(const std::string&)>& isInstalled,
                                    const std::function<std::optional<AppShape>(const std::string&)>& currentShape,
                                    const StandIn& standIn) {
    OnboardingPlan plan;
    if (picks.empty()) return plan;

    for (const auto& d : displays) {
        MonitorKind kind = MonitorKinds::classify(d);
        for (auto pick : picks) {
            const auto& grids = UseCasePreset::preset(pick).grids;
            if (auto it = grids.find(kind); it != grids.end()) {
                plan.grids[d.monitorID] = it->second;  // a later display of the same monitor replaces it
                break;
            }
        }
    }

    for (auto pick : picks) {
        const auto& preset = UseCasePreset::preset(pick);
        for (const auto& [bundleID, shape] : preset.shapes) {
            if (plan.shapes.count(bundleID) || !isInstalled(bundleID)) continue;
            auto current = currentShape(bundleID);
            if (current && *current == shape) continue;
            plan.shapes[bundleID] = shape;
        }
        std::vector<std::string> chosen;
        for (size_t g = 0; g < preset.project.size(); ++g) {
            const auto& group = preset.project[g];
            auto first = std::find_if(group.begin(), group.end(), [&](const std::string& id) { return isInstalled(id); });
            std::optional<std::string> pickedID;
            if (first != group.end()) {
                pickedID = *first;
            } else if (standIn && g < preset.kinds.size()) {
                const AppKind& kind = preset.kinds[g];
                pickedID = standIn(kind);
                // The kind's shape goes to the application standing in, as the preset's to its own.
                if (pickedID && kind.shape && !plan.shapes.count(*pickedID)) {
                    auto current = currentShape(*pickedID);
                    if (!current || *current != *kind.shape) plan.shapes[*pickedID] = *kind.shape;
                }
            }
            if (!pickedID) continue;
            if (std::find(chosen.begin(), chosen.end(), *pickedID) == chosen.end()) chosen.push_back(*pickedID);
        }
        if (chosen.size() >= 2)
            plan.projects.push_back({std::string(UseCases::title(pick)) + " (starter)", std::move(chosen)});
    }
    return plan;
}

} // namespace qb
