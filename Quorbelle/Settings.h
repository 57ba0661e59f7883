#pragma once
// The eleven simple settings: how each is read from user defaults at start and written
// back on every assignment. The fields themselves are published fields of the model.
#include "Platform/UserDefaults.h"
#include "Quorbelle/DragKey.h"
#include "Quorbelle/Published.h"
#include "Quorbelle/RadialTrigger.h"

#include <memory>
#include <string>

namespace qb::setting {

inline constexpr const char* kRememberSizes = "rememberSizes";
inline constexpr const char* kReopenWhereLast = "reopenWhereLast";
inline constexpr const char* kSpacesEnabled = "spacesEnabled";
inline constexpr const char* kShowToasts = "showToasts";
inline constexpr const char* kFocusDim = "focusDim";
inline constexpr const char* kFocusCentre = "focusCentre";
inline constexpr const char* kRadialTrigger = "radialTrigger";
inline constexpr const char* kDragSnapEnabled = "dragSnapEnabled";
inline constexpr const char* kDragKey = "dragKey";
inline constexpr const char* kAnimateMoves = "animateMoves";
inline constexpr const char* kAutoRestore = "autoRestore";
// Written by the use-case onboarding, read by start-up.
inline constexpr const char* kDidOnboardUseCase = "didOnboardUseCase";

inline constexpr double kDefaultFocusDim = 0.55;

// A setting that defaults to on: only a stored Boolean counts, anything else keeps it on.
bool readDefaultOn(UserDefaults& defaults, const std::string& key);
// A setting that defaults to off: the Boolean reading of whatever is stored.
bool readDefaultOff(UserDefaults& defaults, const std::string& key);
// A stored number, else 0.55.
double readFocusDim(UserDefaults& defaults);
// A stored text naming a case exactly, else the default.
RadialTrigger readRadialTrigger(UserDefaults& defaults);
DragKey readDragKey(UserDefaults& defaults);

// Write-back on every assignment (Booleans as Booleans, the dim as a number, the two
// enumerations as their case names), followed by `then` when given.
void writeBack(Published<bool>& field, std::shared_ptr<UserDefaults> defaults, std::string key,
               std::function<void(bool)> then = nullptr);
void writeBack(Published<double>& field, std::shared_ptr<UserDefaults> defaults, std::string key,
               std::function<void(double)> then = nullptr);
void writeBack(Published<RadialTrigger>& field, std::shared_ptr<UserDefaults> defaults, std::string key);
void writeBack(Published<DragKey>& field, std::shared_ptr<UserDefaults> defaults, std::string key);

} // namespace qb::setting
