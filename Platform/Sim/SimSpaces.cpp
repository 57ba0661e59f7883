#include "Platform/Sim/SimSpaces.h"

#include <algorithm>
#include <mutex>

namespace qb {

namespace {

PlistValue displaysAsPlist(const std::vector<SimSpaces::DisplayEntry>& displays) {
    PlistValue::Array list;
    for (const auto& d : displays) {
        PlistValue::Array spaces;
        for (const auto& s : d.spaces)
            spaces.push_back(PlistValue::dictionary({{"id64", s.id}, {"type", s.type}}));
        list.push_back(PlistValue::dictionary({
            {"Display Identifier", d.identifier},
            {"Current Space", PlistValue::dictionary({{"id64", d.current}})},
            {"Spaces", PlistValue(std::move(spaces))},
        }));
    }
    return PlistValue(std::move(list));
}

} // namespace

struct SimSpaces::State {
    // The functions run on whichever thread asks, and the user's hands switch desktops
    // from the gesture's thread.
    mutable std::mutex mutex;
    bool libraryPresent = true;
    std::string libraryPath = kDefaultLibraryPath;
    std::set<std::string> symbols = {"SLSMainConnectionID",         "CGSMainConnectionID",
                                      "SLSCopyManagedDisplaySpaces", "CGSCopyManagedDisplaySpaces",
                                      "SLSCopySpacesForWindows",     "CGSCopySpacesForWindows"};
    int32_t connection = 0x5a17;

    std::vector<DisplayEntry> displays;
    bool displaysResultOverridden = false;
    std::optional<PlistValue> displaysResult;
    std::map<uint32_t, std::vector<uint64_t>> windowSpaces;
    bool windowsResultOverridden = false;
    std::optional<PlistValue> windowsResult;

    std::map<std::pair<std::string, std::string>, PlistValue> defaults;

    int openCount = 0;
    std::vector<std::string> openedPaths;
    int mainConnectionCalls = 0;
    std::vector<int32_t> managedCalls;
    std::vector<WindowsCall> windowsCalls;

    std::optional<PlistValue> managedDisplaySpaces(int32_t connection) {
        std::lock_guard lock(mutex);
        managedCalls.push_back(connection);
        if (displaysResultOverridden) return displaysResult;
        return displaysAsPlist(displays);
    }

    std::optional<PlistValue> spacesForWindows(int32_t connection, int32_t mask, const PlistValue& windows) {
        std::lock_guard lock(mutex);
        windowsCalls.push_back({connection, mask, windows});
        if (windowsResultOverridden) return windowsResult;
        PlistValue::Array out;
        if (auto list = windows.asArray()) {
            for (const auto& w : *list) {
                auto number = w.uint64Value();
                if (!number) continue;
                auto it = windowSpaces.find(static_cast<uint32_t>(*number));
                if (it == windowSpaces.end()) continue;
                for (auto s : it->second) out.emplace_back(s);
            }
        }
        return PlistValue(std::move(out));
    }
};

namespace {

class SimSpacesLibrary : public SpacesLibrary {
public:
    explicit SimSpacesLibrary(std::shared_ptr<SimSpaces::State> state) : state_(std::move(state)) {}

    std::optional<SpacesSymbol> symbol(const std::string& name) override {
        {
            std::lock_guard lock(state_->mutex);
            if (!state_->symbols.count(name)) return std::nullopt;
        }
        auto state = state_;
        if (name == "SLSMainConnectionID" || name == "CGSMainConnectionID")
            return SpacesSymbol(MainConnectionFunction([state] {
                std::lock_guard lock(state->mutex);
                ++state->mainConnectionCalls;
                return state->connection;
            }));
        if (name == "SLSCopyManagedDisplaySpaces" || name == "CGSCopyManagedDisplaySpaces")
            return SpacesSymbol(CopyManagedDisplaySpacesFunction(
                [state](int32_t connection) { return state->managedDisplaySpaces(connection); }));
        if (name == "SLSCopySpacesForWindows" || name == "CGSCopySpacesForWindows")
            return SpacesSymbol(CopySpacesForWindowsFunction(
                [state](int32_t connection, int32_t mask, const PlistValue& windows) {
                    return state->spacesForWindows(connection, mask, windows);
                }));
        return std::nullopt;
    }

private:
    std::shared_ptr<SimSpaces::State> state_;
};

} // namespace

SimSpaces::SimSpaces() : state_(std::make_shared<State>()) {}

void SimSpaces::setLibraryPresent(bool present) {
    std::lock_guard lock(state_->mutex);
    state_->libraryPresent = present;
}
void SimSpaces::setLibraryPath(std::string path) {
    std::lock_guard lock(state_->mutex);
    state_->libraryPath = std::move(path);
}
void SimSpaces::removeSymbol(const std::string& name) {
    std::lock_guard lock(state_->mutex);
    state_->symbols.erase(name);
}
void SimSpaces::setConnectionID(int32_t connection) {
    std::lock_guard lock(state_->mutex);
    state_->connection = connection;
}

void SimSpaces::setDisplays(const std::vector<DisplayEntry>& displays) {
    {
        std::lock_guard lock(state_->mutex);
        state_->displays = displays;
        state_->displaysResultOverridden = false;
        state_->displaysResult.reset();
    }
    changes_.post();
}

void SimSpaces::setManagedDisplaySpacesResult(std::optional<PlistValue> result) {
    std::lock_guard lock(state_->mutex);
    state_->displaysResultOverridden = true;
    state_->displaysResult = std::move(result);
}

void SimSpaces::setWindowSpaces(uint32_t windowNumber, std::vector<uint64_t> spaces) {
    {
        std::lock_guard lock(state_->mutex);
        state_->windowSpaces[windowNumber] = std::move(spaces);
    }
    changes_.post();
}

void SimSpaces::setSpacesForWindowsResult(std::optional<PlistValue> result) {
    std::lock_guard lock(state_->mutex);
    state_->windowsResultOverridden = true;
    state_->windowsResult = std::move(result);
}

void SimSpaces::setUserDefault(const std::string& suite, const std::string& key, std::optional<PlistValue> value) {
    std::lock_guard lock(state_->mutex);
    if (value)
        state_->defaults[{suite, key}] = std::move(*value);
    else
        state_->defaults.erase({suite, key});
}

std::vector<SimSpaces::DisplayEntry> SimSpaces::displays() const {
    std::lock_guard lock(state_->mutex);
    return state_->displays;
}

std::optional<SimSpaces::DisplayEntry> SimSpaces::display(const std::string& identifier) const {
    std::lock_guard lock(state_->mutex);
    for (const auto& d : state_->displays)
        if (d.identifier == identifier) return d;
    return std::nullopt;
}

bool SimSpaces::switchTo(uint64_t space) {
    bool found = false, switched = false;
    {
        std::lock_guard lock(state_->mutex);
        for (auto& d : state_->displays) {
            bool has = std::any_of(d.spaces.begin(), d.spaces.end(), [&](const Space& s) { return s.id == space; });
            if (!has) continue;
            found = true;
            switched = d.current != space;
            d.current = space;
            break;
        }
    }
    if (switched) changes_.post();
    return found;
}

void SimSpaces::addDisplay(DisplayEntry display) {
    {
        std::lock_guard lock(state_->mutex);
        state_->displays.push_back(std::move(display));
    }
    changes_.post();
}

std::optional<SimSpaces::DisplayEntry> SimSpaces::removeDisplay(const std::string& identifier) {
    std::optional<DisplayEntry> removed;
    {
        std::lock_guard lock(state_->mutex);
        auto& list = state_->displays;
        auto it =
            std::find_if(list.begin(), list.end(), [&](const DisplayEntry& d) { return d.identifier == identifier; });
        if (it == list.end()) return std::nullopt;
        removed = std::move(*it);
        list.erase(it);
    }
    changes_.post();
    return removed;
}

SubscriptionToken SimSpaces::observeChanges(std::function<void()> handler) { return changes_.add(std::move(handler)); }

std::optional<std::vector<uint64_t>> SimSpaces::windowSpaces(uint32_t windowNumber) const {
    std::lock_guard lock(state_->mutex);
    auto it = state_->windowSpaces.find(windowNumber);
    if (it == state_->windowSpaces.end()) return std::nullopt;
    return it->second;
}

bool SimSpaces::isOnCurrentSpace(uint32_t windowNumber) const {
    std::lock_guard lock(state_->mutex);
    auto it = state_->windowSpaces.find(windowNumber);
    if (it == state_->windowSpaces.end()) return true;
    for (uint64_t space : it->second)
        for (const auto& d : state_->displays)
            if (d.current == space) return true;
    return false;
}

std::vector<uint64_t> SimSpaces::desktops(const std::string& identifier) const {
    std::lock_guard lock(state_->mutex);
    std::vector<uint64_t> out;
    for (const auto& d : state_->displays)
        if (d.identifier == identifier)
            for (const auto& s : d.spaces)
                if (s.type == 0) out.push_back(s.id);
    return out;
}

int SimSpaces::libraryOpenCount() const {
    std::lock_guard lock(state_->mutex);
    return state_->openCount;
}
std::vector<std::string> SimSpaces::openedPaths() const {
    std::lock_guard lock(state_->mutex);
    return state_->openedPaths;
}
int SimSpaces::mainConnectionCallCount() const {
    std::lock_guard lock(state_->mutex);
    return state_->mainConnectionCalls;
}
std::vector<int32_t> SimSpaces::managedDisplaySpacesCalls() const {
    std::lock_guard lock(state_->mutex);
    return state_->managedCalls;
}
std::vector<SimSpaces::WindowsCall> SimSpaces::spacesForWindowsCalls() const {
    std::lock_guard lock(state_->mutex);
    return state_->windowsCalls;
}

std::shared_ptr<SpacesLibrary> SimSpaces::openLibrary(const std::string& path) {
    std::lock_guard lock(state_->mutex);
    ++state_->openCount;
    state_->openedPaths.push_back(path);
    if (!state_->libraryPresent || path != state_->libraryPath) return nullptr;
    return std::make_shared<SimSpacesLibrary>(state_);
}

std::optional<PlistValue> SimSpaces::userDefault(const std::string& suite, const std::string& key) {
    std::lock_guard lock(state_->mutex);
    auto it = state_->defaults.find({suite, key});
    if (it == state_->defaults.end()) return std::nullopt;
    return it->second;
}

} // namespace qb
