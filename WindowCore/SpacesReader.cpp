#include "WindowCore/SpacesReader.h"

#include <cstdlib>
#include <string>

namespace qb {

namespace {

constexpr int32_t kAllSpacesMask = 7;

// Shortcuts 118...126 switch to desktops 1...9; 79 and 81 move one Space left and right.
constexpr int kFirstDesktopHotkey = 117;
constexpr int kMoveLeftHotkey = 79;
constexpr int kMoveRightHotkey = 81;

SpaceInfo::Kind kindFromType(const PlistValue* type) {
    if (!type) return SpaceInfo::Kind::other;
    auto n = type->int64Value();
    if (!n) return SpaceInfo::Kind::other;
    if (*n == 0) return SpaceInfo::Kind::desktop;
    if (*n == 4) return SpaceInfo::Kind::fullscreen;
    return SpaceInfo::Kind::other;
}

// An array whose elements are all dictionaries; none for anything else.
const PlistValue::Array* arrayOfDictionaries(const PlistValue* value) {
    if (!value) return nullptr;
    auto array = value->asArray();
    if (!array) return nullptr;
    for (const auto& e : *array)
        if (!e.asDictionary()) return nullptr;
    return array;
}

} // namespace

// ---- DisplaySpaces ----

std::vector<SpaceInfo> DisplaySpaces::desktops() const {
    std::vector<SpaceInfo> out;
    for (const auto& s : spaces)
        if (s.kind == SpaceInfo::Kind::desktop) out.push_back(s);
    return out;
}

std::optional<int> DisplaySpaces::currentDesktopIndex() const {
    auto list = desktops();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].id == current) return static_cast<int>(i) + 1;
    return std::nullopt;
}

// ---- SpacesReader ----

SpacesReader::SpacesReader(std::shared_ptr<SpacesServices> services) : services_(std::move(services)) {}

std::shared_ptr<SpacesLibrary> SpacesReader::library() {
    std::call_once(libraryOnce_, [this] {
        if (services_) library_ = services_->openLibrary(kLibraryPath);
    });
    return library_;
}

template <class Fn>
std::optional<Fn> SpacesReader::symbol(const char* slsName, const char* cgsName) {
    auto lib = library();
    if (!lib) return std::nullopt;
    for (const char* name : {slsName, cgsName}) {
        auto found = lib->symbol(name);
        if (!found) continue;
        if (auto fn = std::get_if<Fn>(&*found); fn && *fn) return *fn;
    }
    return std::nullopt;
}

std::optional<int32_t> SpacesReader::connectionID() {
    std::call_once(connectionOnce_, [this] {
        if (auto main = symbol<MainConnectionFunction>("SLSMainConnectionID", "CGSMainConnectionID"))
            connection_ = (*main)();
    });
    return connection_;
}

bool SpacesReader::isAvailable() {
    if (!connectionID()) return false;
    return symbol<CopyManagedDisplaySpacesFunction>("SLSCopyManagedDisplaySpaces", "CGSCopyManagedDisplaySpaces")
        .has_value();
}

std::vector<DisplaySpaces> SpacesReader::displaySpaces() {
    auto connection = connectionID();
    if (!connection) return {};
    auto copy = symbol<CopyManagedDisplaySpacesFunction>("SLSCopyManagedDisplaySpaces", "CGSCopyManagedDisplaySpaces");
    if (!copy) return {};
    auto result = (*copy)(*connection);
    auto displays = arrayOfDictionaries(result ? &*result : nullptr);
    if (!displays) return {};
    std::vector<DisplaySpaces> out;
    for (const auto& d : *displays)
        if (auto parsed = parseDisplay(d)) out.push_back(std::move(*parsed));
    return out;
}

std::optional<DisplaySpaces> SpacesReader::parseDisplay(const PlistValue& dictionary) {
    auto identifier = dictionary.find("Display Identifier");
    if (!identifier || !identifier->asString()) return std::nullopt;

    DisplaySpaces out;
    out.displayUUID = *identifier->asString();
    if (auto current = dictionary.find("Current Space"); current && current->asDictionary()) {
        if (auto id = current->find("id64"); id && id->isNumber()) out.current = id->uint64Value().value_or(0);
    }
    if (auto spaces = arrayOfDictionaries(dictionary.find("Spaces"))) {
        for (const auto& entry : *spaces) {
            auto id = entry.find("id64");
            if (!id || !id->isNumber()) continue;
            out.spaces.push_back({id->uint64Value().value_or(0), kindFromType(entry.find("type"))});
        }
    }
    return out;
}

std::vector<uint64_t> SpacesReader::spacesForWindow(uint32_t windowNumber) {
    auto connection = connectionID();
    if (!connection) return {};
    auto copy = symbol<CopySpacesForWindowsFunction>("SLSCopySpacesForWindows", "CGSCopySpacesForWindows");
    if (!copy) return {};
    auto result = (*copy)(*connection, kAllSpacesMask, PlistValue::array({PlistValue(windowNumber)}));
    if (!result) return {};
    auto array = result->asArray();
    if (!array) return {};
    std::vector<uint64_t> out;
    out.reserve(array->size());
    for (const auto& e : *array) {
        auto n = e.uint64Value();
        if (!n) return {};
        out.push_back(*n);
    }
    return out;
}

bool SpacesReader::hotkeyEnabled(const PlistValue::Dictionary& hotkeys, int k) {
    auto it = hotkeys.find(std::to_string(k));
    if (it == hotkeys.end()) return false;
    auto enabled = it->second.find("enabled");
    if (!enabled) return false;
    return enabled->boolValue().value_or(false);
}

DesktopHotkeys SpacesReader::desktopHotkeys() {
    static const PlistValue::Dictionary kEmpty;
    std::optional<PlistValue> stored;
    if (services_) stored = services_->userDefault(kHotkeysSuite, kHotkeysKey);
    const PlistValue::Dictionary* hotkeys = stored ? stored->asDictionary() : nullptr;
    if (!hotkeys) hotkeys = &kEmpty;

    DesktopHotkeys out;
    for (int n = 1; n <= 9; ++n)
        if (hotkeyEnabled(*hotkeys, kFirstDesktopHotkey + n)) out.desktops.insert(n);
    out.arrows = hotkeyEnabled(*hotkeys, kMoveLeftHotkey) && hotkeyEnabled(*hotkeys, kMoveRightHotkey);
    return out;
}

// ---- SpaceMovePlan ----

std::optional<SpaceMovePlan::Step> SpaceMovePlan::step(int from, int to, const std::set<int>& enabledDesktops,
                                                       bool arrowsEnabled) {
    if (from == to) return std::nullopt;
    if (enabledDesktops.count(to)) return Step::toDesktop(to);
    if (arrowsEnabled) return Step::arrows(from < to, std::abs(to - from));
    return std::nullopt;
}

} // namespace qb
