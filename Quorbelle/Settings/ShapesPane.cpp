#include "Quorbelle/Settings/ShapesPane.h"

#include "Quorbelle/AppModel.h"
#include "Quorbelle/Onboarding/UseCaseOnboarding.h"
#include "Quorbelle/Settings/AppIcon.h"
#include "Quorbelle/Tools/ArrangeController.h"
#include "WindowCore/BuiltinGrids.h"
#include "WindowCore/ShownName.h"

#include <cmath>

namespace qb {

namespace {

struct SliderRange {
    AppShape shape;
    double minimum, maximum;
};

// Canvas has no slider: it takes the widest zone.
constexpr SliderRange kRanges[] = {
    {AppShape::list, 60, 220},
    {AppShape::document, 140, 360},
    {AppShape::browser, 200, 560},
    {AppShape::utility, 50, 200},
};

std::optional<GridSpec> gridWithID(AppModel& model, const std::string& id) {
    if (auto grid = GridTemplates::grid(id)) return grid;
    for (const GridSpec& g : model.grids().data().custom)
        if (g.id == id) return g;
    return std::nullopt;
}

} // namespace

std::vector<AppShape> ShapesPane::widthShapes() {
    std::vector<AppShape> out;
    for (const auto& r : kRanges) out.push_back(r.shape);
    return out;
}

std::vector<ShapesPane::PickerItem> ShapesPane::pickerItems() {
    std::vector<PickerItem> out{{kNoShape, std::nullopt}};
    for (AppShape s : AppShapes::allCases) out.push_back({AppShapes::title(s), s});
    return out;
}

bool ShapesPane::placeOnLaunch() const { return model_.shapes().data.placeOnLaunch; }
bool ShapesPane::rememberSizes() const { return model_.rememberSizes.get(); }
bool ShapesPane::reopenWhereLast() const { return model_.reopenWhereLast.get(); }

std::string ShapesPane::sizesText() const {
    return model_.words().keysIn("⌃⌥F and Arrange use the width you last gave an app on that monitor, instead of its "
                                 "shape’s width. Learned from the 15-second snapshots; ") +
           std::to_string(model_.sizes().count()) + " remembered.";
}

std::string ShapesPane::placeFootnote() const { return model_.words().keysIn(kPlaceFootnote); }
std::string ShapesPane::noCorrections() const { return model_.words().keysIn(kNoCorrections); }

bool ShapesPane::canForgetSizes() const { return model_.sizes().count() != 0; }

std::vector<ShapesPane::WidthRow> ShapesPane::widthRows() const {
    std::vector<WidthRow> out;
    for (AppShape s : widthShapes()) out.push_back(widthRow(s));
    return out;
}

ShapesPane::WidthRow ShapesPane::widthRow(AppShape shape) const {
    WidthRow row;
    row.shape = shape;
    row.title = AppShapes::title(shape);
    row.symbol = AppShapes::symbolName(shape);
    for (const auto& r : kRanges)
        if (r.shape == shape) {
            row.minimum = r.minimum;
            row.maximum = r.maximum;
        }
    row.value = model_.shapes().data.widths.width(shape);
    // Truncated toward zero; stored widths are whole already.
    row.valueText = std::to_string(static_cast<long long>(row.value)) + " mm";
    row.caption = model_.words().shapeBlurb(shape) + " · ≈ " + model_.pointsText(row.value);
    return row;
}

std::vector<ShapesPane::CorrectionRow> ShapesPane::correctionRows() const {
    std::vector<CorrectionRow> out;
    for (const auto& entry : model_.corrections().entries())
        out.push_back({entry, isolatedName(applicationName(entry.bundleID)) + " → " + isolatedName(correctionArea(entry)),
                       isolatedName(correctionGridName(entry)) + " · " + isolatedName(model_.setupName(entry.setupKey))});
    return out;
}

std::vector<ShapesPane::ShapeRow> ShapesPane::shapeRows() const {
    std::vector<ShapeRow> out;
    const ShapeStore& store = model_.shapes();
    for (const RunningApplication& app : model_.runningApps()) {
        if (!app.bundleIdentifier) continue;
        const std::string& id = *app.bundleIdentifier;
        out.push_back({app, id, app.localizedName.value_or(id), store.isBuiltIn(id), store.shape(id)});
    }
    return out;
}

void ShapesPane::setPlaceOnLaunch(bool on) {
    model_.shapes().setPlaceOnLaunch(on);
    model_.changed.notify();
}

// The published settings write their user default and notify by themselves.
void ShapesPane::setRememberSizes(bool on) { model_.rememberSizes = on; }
void ShapesPane::setReopenWhereLast(bool on) { model_.reopenWhereLast = on; }

void ShapesPane::forgetSizes() {
    model_.sizes().clear();
    model_.changed.notify();
}

void ShapesPane::setWidth(AppShape shape, double millimetres) {
    model_.shapes().setWidth(shape, std::round(millimetres));
    model_.changed.notify();
}

void ShapesPane::forgetCorrection(const CorrectionStore::Entry& entry) {
    model_.corrections().remove(entry);
    model_.changed.notify();
}

void ShapesPane::resetCorrections() {
    model_.corrections().removeAll(std::nullopt);
    model_.changed.notify();
}

void ShapesPane::setShape(const ShapeRow& row, std::optional<AppShape> shape) {
    model_.shapes().setShape(shape, row.bundleID);
    model_.changed.notify();
}

std::string ShapesPane::correctionArea(const CorrectionStore::Entry& entry) const {
    auto grid = gridWithID(model_, entry.gridID);
    return grid ? areaName(entry.cells, *grid) : "area";
}

std::string ShapesPane::correctionGridName(const CorrectionStore::Entry& entry) const {
    auto grid = gridWithID(model_, entry.gridID);
    return grid ? grid->name : entry.gridID;
}

std::string ShapesPane::applicationName(const std::string& bundleID) const {
    auto& applications = model_.services().applications;
    return UseCaseOnboarding::shownName(applications ? applicationDisplayName(*applications, bundleID) : std::nullopt,
                                        bundleID);
}

} // namespace qb
