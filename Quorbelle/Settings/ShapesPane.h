#pragma once
// The "App Shapes" pane: placing apps by shape at launch, remembered sizes, each shape's
// width in millimetres with what it comes to on every display, the corrections Arrange
// learned, and the shape of every running application. Nothing is kept here: every text
// is read from the stores and the model when asked, and every control writes through.
#include "Platform/Workspace.h"
#include "WindowCore/AppShape.h"
#include "WindowCore/CorrectionStore.h"

#include <optional>
#include <string>
#include <vector>

namespace qb {

class AppModel;

class ShapesPane {
public:
    static constexpr const char* kTitle = "App Shapes";
    static constexpr const char* kPlaceOnLaunch = "Place apps by shape when they open";
    static constexpr const char* kPlaceFootnote =
        "Shapes are what **Arrange Windows** (⌃⌥G) uses to decide which window gets which area: canvas apps "
        "the widest, list apps a narrow one. ⌃⌥F fits one window to its shape. Placing at launch only affects "
        "apps without an App Rule.";
    static constexpr const char* kLastSizesHeader = "Last sizes";
    static constexpr const char* kRememberSizes = "Remember each app’s last size on each monitor";
    static constexpr const char* kReopenWhereLast = "Reopen apps where they last were (apps without an App Rule)";
    static constexpr const char* kForgetSizes = "Forget Remembered Sizes";
    static constexpr const char* kWidthsHeader = "Widths, measured on the screen";
    static constexpr const char* kWidthsFooter =
        "In millimetres, so an app looks the same on every monitor whatever its size or resolution.";
    static constexpr const char* kCanvasLabel = "Canvas — takes the widest zone, no width limit";
    static constexpr const char* kCanvasSymbol = "rectangle.expand.vertical";
    static constexpr const char* kCorrectionsHeader = "Learned from your corrections";
    static constexpr const char* kNoCorrections =
        "Nothing yet. After ⌃⌥G, move a window to another area and Quorbelle remembers it for that layout and "
        "monitor setup.";
    static constexpr const char* kResetCorrections = "Reset to Template";
    static constexpr const char* kResetCorrectionsHelp = "Forget every correction; Arrange goes back to its own choices";
    static constexpr const char* kForgetCorrectionSymbol = "xmark.circle";
    static constexpr const char* kForgetCorrectionHelp = "Forget this";
    static constexpr const char* kOpenAppsHeader = "Open apps";
    static constexpr const char* kBuiltInTag = "built-in";
    static constexpr const char* kNoShape = "None";

    // A shape with a width of its own: its slider's range in millimetres.
    struct WidthRow {
        AppShape shape;
        std::string title;
        std::string symbol;
        double minimum = 0, maximum = 0;
        double value = 0;           // the stored width
        std::string valueText;      // "87 mm"
        std::string caption;        // the description, " · ≈ " and the points on every display
        bool operator==(const WidthRow&) const = default;
    };
    struct CorrectionRow {
        CorrectionStore::Entry entry;
        std::string title;     // the application, " → ", the area
        std::string subtitle;  // the grid, " · ", the setup
        bool operator==(const CorrectionRow&) const = default;
    };
    // One running application with a bundle identifier.
    struct ShapeRow {
        RunningApplication app;
        std::string bundleID;
        std::string name;  // the application's own name, else its bundle identifier
        bool builtIn = false;
        std::optional<AppShape> shape;  // what the picker selects
        bool operator==(const ShapeRow&) const = default;
    };
    struct PickerItem {
        std::string title;
        std::optional<AppShape> shape;
    };

    explicit ShapesPane(AppModel& model) : model_(model) {}

    AppModel& model() const { return model_; }

    // The four shapes with a slider, in the order list, document, browser, utility.
    static std::vector<AppShape> widthShapes();
    // "None", then every shape in declaration order.
    static std::vector<PickerItem> pickerItems();

    bool placeOnLaunch() const;
    bool rememberSizes() const;
    bool reopenWhereLast() const;
    // "⌃⌥F and Arrange use … " with the number of remembered application-and-monitor pairs.
    std::string sizesText() const;
    // Fixed texts with their keys as this session names them.
    std::string placeFootnote() const;
    std::string noCorrections() const;
    bool canForgetSizes() const;
    std::vector<WidthRow> widthRows() const;
    WidthRow widthRow(AppShape shape) const;
    std::vector<CorrectionRow> correctionRows() const;
    std::vector<ShapeRow> shapeRows() const;

    void setPlaceOnLaunch(bool on);
    void setRememberSizes(bool on);
    void setReopenWhereLast(bool on);
    void forgetSizes();
    // Stores the nearest whole number of millimetres, halves away from zero.
    void setWidth(AppShape shape, double millimetres);
    void forgetCorrection(const CorrectionStore::Entry& entry);
    void resetCorrections();
    void setShape(const ShapeRow& row, std::optional<AppShape> shape);

    // The zone or range the correction puts the app in; "area" when its grid is gone.
    std::string correctionArea(const CorrectionStore::Entry& entry) const;
    // The grid's name; its identifier when the grid is gone.
    std::string correctionGridName(const CorrectionStore::Entry& entry) const;
    // The name the installed application shows, without ".app"; else the bundle identifier.
    std::string applicationName(const std::string& bundleID) const;

private:
    AppModel& model_;
};

} // namespace qb
