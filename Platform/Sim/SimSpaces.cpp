#include "Platform/Sim/SimSpaces.h"

namespace qb {

struct SimSpaces::State {
    bool libraryPresent = true;
    std::string libraryPath = kDefaultLibraryPath;
    std::set<std::string> symbols = {"SLSMainConnectionID",         "CGSMainConnectionID",
                                      "SLSCopyManagedDisplaySpaces", "CGSCopyManagedDisplaySpaces",
                                      "SLSCopySpacesForWindows",     "CGSCopySpacesForWindows"};
    int32_t connection = 0x5a17;

    std::optional<PlistValue> displaySpaces = PlistValue(PlistValue::Array{});
    std::map<uint32_t, std::vector<uint64_t>> windowSpaces;
    bool windowsResultOverridden = false;
    std::optional<PlistValue> windowsResult;

    std::map<std::pair<std::string, std::string>, PlistValue> defaults;

    int openCount = 0;
    std::vector<std::string> openedPaths;
    int mainConnectionCalls = 0;
    std::vector<int32_t> managedCalls;
    std::vector<WindowsCall> windowsCalls;

    std::optional<PlistValue> spacesForWindows(int32_t connection, int32_t mask, const PlistValue& windows) {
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
        if (!state_->symbols.count(name)) return std::nullopt;
        auto state = state_;
        if (name == "SLSMainConnectionID" || name == "CGSMainConnectionID")
            return SpacesSymbol(MainConnectionFunction([state] {
                ++state->mainConnectionCalls;
                return state->connection;
            }));
        if (name == "SLSCopyManagedDisplaySpaces" || name == "CGSCopyManagedDisplaySpaces")
            return SpacesSymbol(CopyManagedDisplaySpacesFunction([state](int32_t connection) {
                state->managedCalls.push_back(connection);
                return state->displaySpaces;
            }));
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

void SimSpaces::setLibraryPresent(bool present) { state_->libraryPresent = present; }
void SimSpaces::setLibraryPath(std::string path) { state_->libraryPath = std::move(path); }
void SimSpaces::removeSymbol(const std::string& name) { state_->symbols.erase(name); }
void SimSpaces::setConnectionID(int32_t connection) { state_->connection = connection; }

void SimSpaces::setDisplays(const std::vector<DisplayEntry>& displays) {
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
    state_->displaySpaces = PlistValue(std::move(list));
}

void SimSpaces::setManagedDisplaySpacesResult(std::optional<PlistValue> result) {
    state_->displaySpaces = std::move(result);
}

void SimSpaces::setWindowSpaces(uint32_t windowNumber, std::vector<uint64_t> spaces) {
    state_->windowSpaces[windowNumber] = std::move(spaces);
}

void SimSpaces::setSpacesForWindowsResult(std::optional<PlistValue> result) {
    state_->windowsResultOverridden = true;
    state_->windowsResult = std::move(result);
}

void SimSpaces::setUserDefault(const std::string& suite, const std::string& key, std::optional<PlistValue> value) {
    if (value)
        state_->defaults[{suite, key}] = std::move(*value);
    else
        state_->defaults.erase({suite, key});
}

int SimSpaces::libraryOpenCount() const { return state_->openCount; }
std::vector<std::string> SimSpaces::openedPaths() const { return state_->openedPaths; }
int SimSpaces::mainConnectionCallCount() const { return state_->mainConnectionCalls; }
std::vector<int32_t> SimSpaces::managedDisplaySpacesCalls() const { return state_->managedCalls; }
std::vector<SimSpaces::WindowsCall> SimSpaces::spacesForWindowsCalls() const { return state_->windowsCalls; }

std::shared_ptr<SpacesLibrary> SimSpaces::openLibrary(const std::string& path) {
    ++state_->openCount;
    state_->openedPaths.push_back(path);
    if (!state_->libraryPresent || path != state_->libraryPath) return nullptr;
    return std::make_shared<SimSpacesLibrary>(state_);
}

std::optional<PlistValue> SimSpaces::userDefault(const std::string& suite, const std::string& key) {
    auto it = state_->defaults.find({suite, key});
    if (it == state_->defaults.end()) return std::nullopt;
    return it->second;
}

} // namespace qb
