#include "Quorbelle/Settings.h"

#include "Quorbelle/Settings/GeneralPane.h"

#include <algorithm>
#include <cmath>

namespace qb::setting {

bool readDefaultOn(UserDefaults& defaults, const std::string& key) {
    auto value = defaults.object(key);
    if (value)
        if (auto b = value->asBool()) return *b;
    return true;
}

bool readDefaultOff(UserDefaults& defaults, const std::string& key) { return defaults.boolValue(key); }

double readFocusDim(UserDefaults& defaults) {
    auto value = defaults.number(kFocusDim);
    // Outside input: brought within what the General pane offers, and a number that is
    // none (NaN, infinity) counts as missing.
    if (!value || !std::isfinite(*value)) return kDefaultFocusDim;
    return std::clamp(*value, GeneralPane::kFocusDimMin, GeneralPane::kFocusDimMax);
}

RadialTrigger readRadialTrigger(UserDefaults& defaults) {
    if (auto text = defaults.string(kRadialTrigger))
        if (auto t = radialtrigger::fromRawValue(*text)) return *t;
    return RadialTrigger::rightOption;
}

DragKey readDragKey(UserDefaults& defaults) {
    if (auto text = defaults.string(kDragKey))
        if (auto k = dragkey::fromRawValue(*text)) return *k;
    return DragKey::shift;
}

void writeBack(Published<bool>& field, std::shared_ptr<UserDefaults> defaults, std::string key,
               std::function<void(bool)> then) {
    field.setDidSet([defaults, key, then](const bool& v) {
        defaults->set(key, DefaultsValue(v));
        if (then) then(v);
    });
}

void writeBack(Published<double>& field, std::shared_ptr<UserDefaults> defaults, std::string key,
               std::function<void(double)> then) {
    field.setDidSet([defaults, key, then](const double& v) {
        defaults->set(key, DefaultsValue(v));
        if (then) then(v);
    });
}

void writeBack(Published<RadialTrigger>& field, std::shared_ptr<UserDefaults> defaults, std::string key) {
    field.setDidSet([defaults, key](const RadialTrigger& v) { defaults->set(key, DefaultsValue(radialtrigger::rawValue(v))); });
}

void writeBack(Published<DragKey>& field, std::shared_ptr<UserDefaults> defaults, std::string key) {
    field.setDidSet([defaults, key](const DragKey& v) { defaults->set(key, DefaultsValue(dragkey::rawValue(v))); });
}

} // namespace qb::setting
