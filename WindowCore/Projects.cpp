#include "WindowCore/Projects.h"

#include "WindowCore/Geometry.h"
#include "WindowCore/Json.h"
#include "WindowCore/WebAddress.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace qb {

namespace {

// The last component of a path as the platform names it: trailing slashes do not count.
std::string lastPathComponent(const std::string& path) {
    if (path.empty()) return path;
    auto end = path.find_last_not_of('/');
    if (end == std::string::npos) return "/";
    auto start = path.rfind('/', end);
    return path.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1) + 1);
}

const json::EnumNames<ProjectItem::Kind>& kindNames() {
    static const json::EnumNames<ProjectItem::Kind> names{
        {{ProjectItem::Kind::app, "app"}, {ProjectItem::Kind::file, "file"}, {ProjectItem::Kind::url, "url"}}};
    return names;
}

} // namespace

// ---- Placement ---------------------------------------------------------------------------

bool Placement::operator==(const Placement& o) const {
    auto rectsEqual = [](const std::optional<Rect>& a, const std::optional<Rect>& b) {
        return a.has_value() == b.has_value() && (!a || sameRect(*a, *b));
    };
    return monitorID == o.monitorID && grid == o.grid && cells == o.cells && zoneName == o.zoneName &&
           rectsEqual(relativeFrame, o.relativeFrame) && areaSize == o.areaSize;
}

Placement Placement::inZone(const GridSpec& grid, const CellRange& cells, const std::string& zoneName,
                            const std::string& monitorID) {
    Placement p;
    p.monitorID = monitorID;
    p.grid = grid;
    p.cells = cells;
    p.zoneName = zoneName;
    return p;
}

Placement Placement::captured(const Display& display, const Rect& windowFrame) {
    const Rect& v = display.visibleFrame;
    Placement p;
    p.monitorID = display.monitorID;
    p.relativeFrame = Rect(windowFrame.x() - v.minX(), windowFrame.y() - v.minY(), windowFrame.size.width,
                           windowFrame.size.height);
    p.areaSize = Size{v.width(), v.height()};
    return p;
}

std::optional<Placement::Target> Placement::frame(const std::vector<Display>& displays) const {
    if (displays.empty()) return std::nullopt;
    const Display* chosen = nullptr;
    bool own = false;
    for (const auto& d : displays)
        if (d.monitorID == monitorID) {
            chosen = &d;
            own = true;
            break;
        }
    if (!chosen)
        for (const auto& d : displays)
            if (d.isPrimary()) {
                chosen = &d;
                break;
            }
    if (!chosen) chosen = &displays.front();
    const Rect& v = chosen->visibleFrame;

    if (grid && cells) return Target{GridLayout::frame(*cells, *grid, v), own};
    if (relativeFrame && areaSize && areaSize->width > 0 && areaSize->height > 0) {
        const Rect r = relativeFrame->standardized();
        double sx = v.width() / areaSize->width, sy = v.height() / areaSize->height;
        // An area too small to scale from is as unusable as an empty one.
        if (!std::isfinite(sx) || !std::isfinite(sy)) return std::nullopt;
        double x = v.minX() + r.minX() * sx, y = v.minY() + r.minY() * sy;
        double w = std::min(v.width(), r.width() * sx), h = std::min(v.height(), r.height() * sy);
        x = std::min(std::max(x, v.minX()), v.maxX() - w);
        y = std::min(std::max(y, v.minY()), v.maxY() - h);
        return Target{Geometry::rounded(Rect(x, y, w, h)), own};
    }
    return std::nullopt;
}

std::string Placement::summary() const { return zoneName ? *zoneName : "captured position"; }

void to_json(json::Json& j, const Placement& p) {
    j = json::Json::object();
    j["monitorID"] = p.monitorID;
    json::setOptional(j, "grid", p.grid);
    json::setOptional(j, "cells", p.cells);
    json::setOptional(j, "zoneName", p.zoneName);
    json::setOptional(j, "relativeFrame", p.relativeFrame);
    json::setOptional(j, "areaSize", p.areaSize);
}

void from_json(const json::Json& j, Placement& p) {
    p.monitorID = json::required<std::string>(j, "monitorID");
    p.grid = json::optional<GridSpec>(j, "grid");
    p.cells = json::optional<CellRange>(j, "cells");
    p.zoneName = json::optional<std::string>(j, "zoneName");
    p.relativeFrame = json::optional<Rect>(j, "relativeFrame");
    p.areaSize = json::optional<Size>(j, "areaSize");
}

// ---- ProjectItem -------------------------------------------------------------------------

ProjectItem ProjectItem::make(UUIDSource& uuids, Kind kind, std::string bundleID, std::string appName,
                              std::optional<std::string> path, std::optional<Bytes> bookmark,
                              std::optional<std::string> url, std::optional<std::string> browserProfile,
                              Placement placement) {
    return ProjectItem{UUID::make(uuids), kind,           std::move(bundleID), std::move(appName),
                       std::move(path),   std::move(bookmark), std::move(url), std::move(browserProfile),
                       std::move(placement), std::nullopt};
}

std::string ProjectItem::displayName() const {
    if (kind == Kind::file && path) return lastPathComponent(*path);
    if (kind == Kind::url && url) {
        if (auto address = WebAddress::parse(*url); address && address->host)
            return WebAddress::shownHost(*address->host);
        return *url;
    }
    return appName;
}

std::optional<std::filesystem::path> ProjectItem::fileURL(Bookmarks& bookmarks) const {
    if (bookmark) {
        // A stale bookmark still points at the document; it is used as it is.
        if (auto resolved = bookmarks.resolveWithoutUI(bookmark->data)) return resolved->path;
    }
    if (path) return std::filesystem::path(*path);
    return std::nullopt;
}

std::optional<std::string> ProjectItem::titleHint() const {
    if (kind != Kind::file || !path) return std::nullopt;
    std::string name = lastPathComponent(*path);
    auto dot = name.rfind('.');
    // A leading dot names a hidden file; it is no extension.
    if (dot == std::string::npos || dot == 0) return name;
    return name.substr(0, dot);
}

namespace ProjectItemKinds {
const char* rawValue(ProjectItem::Kind kind) { return kindNames().name(kind); }
std::optional<ProjectItem::Kind> fromRawValue(const std::string& text) { return kindNames().value(text); }
} // namespace ProjectItemKinds

void to_json(json::Json& j, const ProjectItem::Kind& k) { j = ProjectItemKinds::rawValue(k); }
void from_json(const json::Json& j, ProjectItem::Kind& k) { k = kindNames().decode(j); }

void to_json(json::Json& j, const ProjectItem& i) {
    j = json::Json::object();
    j["id"] = json::encodeValue(i.id);
    j["kind"] = json::encodeValue(i.kind);
    j["bundleID"] = i.bundleID;
    j["appName"] = i.appName;
    json::setOptional(j, "path", i.path);
    json::setOptional(j, "bookmark", i.bookmark);
    json::setOptional(j, "url", i.url);
    json::setOptional(j, "browserProfile", i.browserProfile);
    j["placement"] = json::encodeValue(i.placement);
    json::setOptional(j, "command", i.command);
}

void from_json(const json::Json& j, ProjectItem& i) {
    i.id = json::required<UUID>(j, "id");
    i.kind = json::required<ProjectItem::Kind>(j, "kind");
    i.bundleID = json::required<std::string>(j, "bundleID");
    i.appName = json::required<std::string>(j, "appName");
    i.path = json::optional<std::string>(j, "path");
    i.bookmark = json::optional<Bytes>(j, "bookmark");
    i.url = json::optional<std::string>(j, "url");
    i.browserProfile = json::optional<std::string>(j, "browserProfile");
    i.placement = json::required<Placement>(j, "placement");
    i.command = json::optional<std::vector<std::string>>(j, "command");
}

// ---- Project -----------------------------------------------------------------------------

Project Project::make(UUIDSource& uuids, std::string name, std::vector<ProjectItem> items) {
    return Project{UUID::make(uuids), std::move(name), std::move(items), std::nullopt, std::nullopt};
}

void to_json(json::Json& j, const Project& p) {
    j = json::Json::object();
    j["id"] = json::encodeValue(p.id);
    j["name"] = p.name;
    j["items"] = json::encodeValue(p.items);
    json::setOptional(j, "keyCode", p.keyCode);
    json::setOptional(j, "modifiers", p.modifiers);
}

void from_json(const json::Json& j, Project& p) {
    p.id = json::required<UUID>(j, "id");
    p.name = json::required<std::string>(j, "name");
    p.items = json::required<std::vector<ProjectItem>>(j, "items");
    p.keyCode = json::optional<uint32_t>(j, "keyCode");
    p.modifiers = json::optional<uint32_t>(j, "modifiers");
}

// ---- ProjectStore ------------------------------------------------------------------------

ProjectStore::ProjectStore(JSONFile<std::vector<Project>> file, std::shared_ptr<TextServices> text)
    : file_(std::move(file)), text_(std::move(text)) {
    if (auto loaded = file_.load()) projects_ = std::move(*loaded);
}

std::optional<Project> ProjectStore::project(const UUID& id) const {
    for (const auto& p : projects_)
        if (p.id == id) return p;
    return std::nullopt;
}

void ProjectStore::upsert(const Project& project) {
    auto it = std::find_if(projects_.begin(), projects_.end(), [&](const Project& p) { return p.id == project.id; });
    if (it != projects_.end()) *it = project;
    else projects_.push_back(project);
    file_.save(projects_);
}

void ProjectStore::remove(const UUID& id) {
    std::erase_if(projects_, [&](const Project& p) { return p.id == id; });
    file_.save(projects_);
}

std::string ProjectStore::uniqueName(const std::string& base) const {
    std::set<std::string> taken;
    for (const auto& p : projects_) taken.insert(text_->normalizedNFC(p.name));
    auto isFree = [&](const std::string& name) { return taken.count(text_->normalizedNFC(name)) == 0; };
    if (isFree(base)) return base;
    for (size_t n = 2;; ++n) {
        std::string candidate = base + " " + std::to_string(n);
        if (isFree(candidate)) return candidate;
    }
}

} // namespace qb
