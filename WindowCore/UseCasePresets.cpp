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
                         std::map<std::string, AppShape> shapes, Groups project) {
    return UseCasePreset{{{MonitorKind::ultrawide, ultrawide},
                          {MonitorKind::large, large},
                          {MonitorKind::laptop, laptop},
                          {MonitorKind::portrait, portrait}},
                         std::move(shapes),
                         std::move(project)};
}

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
         {finder}});
    m[UseCase::video] = makePreset(
        "uw-20-60-20", "4k-sidebar-main", "halves", "portrait-main-bottom",
        {{"com.apple.FinalCut", AppShape::canvas},
         {"com.adobe.PremierePro", AppShape::canvas},
         {"com.blackmagic-design.DaVinciResolve", AppShape::canvas}},
        {{"com.apple.FinalCut", "com.adobe.PremierePro", "com.blackmagic-design.DaVinciResolve"},
         {finder},
         {"com.apple.Music", "com.spotify.client"}});
    m[UseCase::threeD] = makePreset(
        "uw-20-60-20", "4k-main-sidebar", "two-thirds", "portrait-main-bottom",
        {{"com.maxon.cinema4d", AppShape::canvas},
         {"org.blenderfoundation.blender", AppShape::canvas},
         {"com.sketchup.SketchUp", AppShape::canvas}},
        {{"com.maxon.cinema4d", "org.blenderfoundation.blender", "com.sketchup.SketchUp"}, B, {finder}});
    m[UseCase::coding] = makePreset(
        "uw-25-50-25", "4k-3x2", "two-thirds", "portrait-3rows",
        {{"com.mitchellh.ghostty", AppShape::document},
         {"dev.warp.Warp-Stable", AppShape::document},
         {"dev.zed.Zed", AppShape::canvas},
         {"com.todesktop.230313mzl4w4u92", AppShape::canvas},
         {"com.microsoft.VSCode", AppShape::canvas}},
        {{"com.microsoft.VSCode", "com.todesktop.230313mzl4w4u92", "dev.zed.Zed", "com.apple.dt.Xcode"},
         {"com.mitchellh.ghostty", "com.googlecode.iterm2", "dev.warp.Warp-Stable", "com.apple.Terminal"},
         B});
    m[UseCase::writing] = makePreset(
        "uw-25-50-25", "4k-quadrants", "halves", "portrait-halves",
        {{"md.obsidian", AppShape::document},
         {"org.zotero.zotero", AppShape::document},
         {"com.apple.Preview", AppShape::document}},
        {{"com.apple.iWork.Pages", "com.microsoft.Word", "md.obsidian", "com.ulyssesapp.mac", "com.apple.TextEdit"},
         B,
         {"org.zotero.zotero", "com.apple.Preview"}});
    m[UseCase::teaching] = makePreset(
        "uw-3col", "4k-quadrants", "halves", "portrait-halves",
        {{"us.zoom.xos", AppShape::browser}, {"com.apple.iWork.Keynote", AppShape::canvas}},
        {{"com.apple.iWork.Keynote", "com.microsoft.Powerpoint"},
         {"us.zoom.xos", "com.microsoft.teams2"},
         {"com.apple.Notes"}});
    m[UseCase::streaming] = makePreset(
        "uw-4col", "4k-3x2", "halves", "portrait-3rows",
        {{"com.obsproject.obs-studio", AppShape::canvas}, {"com.hnc.Discord", AppShape::list}},
        {{"com.obsproject.obs-studio"}, {"com.hnc.Discord"}, B});
    m[UseCase::admin] = makePreset(
        "uw-4col", "4k-quadrants", "halves", "portrait-3rows", {},
        {{"com.apple.mail", "com.microsoft.Outlook"},
         {"com.apple.iCal"},
         {"com.tinyspeck.slackmacgap", "com.microsoft.teams2"},
         {"com.apple.reminders"}});
    return m;
}

} // namespace

const UseCasePreset& UseCasePreset::preset(UseCase useCase) {
    static const std::map<UseCase, UseCasePreset> presets = buildPresets();
    return presets.at(useCase);
}

OnboardingPlan OnboardingPlan::make(const std::vector<UseCase>& picks, const std::vector<Display>& displays,
                                    const std::function<bool(const std::string&)>& isInstalled,
                                    const std::function<std::optional<AppShape>(const std::string&)>& currentShape) {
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
        for (const auto& group : preset.project) {
            auto first = std::find_if(group.begin(), group.end(), [&](const std::string& id) { return isInstalled(id); });
            if (first == group.end()) continue;
            if (std::find(chosen.begin(), chosen.end(), *first) == chosen.end()) chosen.push_back(*first);
        }
        if (chosen.size() >= 2)
            plan.projects.push_back({std::string(UseCases::title(pick)) + " (starter)", std::move(chosen)});
    }
    return plan;
}

} // namespace qb
