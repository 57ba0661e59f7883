// Arrange: the screen, the windows collected from it, the suggestion panel with its keys,
// the preview, and applying a card.
#include "Quorbelle/Tools/ArrangeController.h"

#include "Quorbelle/AppModel.h"
#include "Quorbelle/Settings/AppIcon.h"
#include "Quorbelle/Tools/ArrangeLayout.h"
#include "Quorbelle/Tools/DensePanelScale.h"
#include "WindowCore/DragSnap.h"
#include "WindowCore/Format.h"
#include "WindowCore/Geometry.h"
#include "WindowCore/Logger.h"
#include "WindowCore/MonitorRegistry.h"
#include "WindowCore/ShapePlacer.h"
#include "WindowCore/WindowInventory.h"
#include "WindowCore/ShownName.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace qb {

namespace {

constexpr double kDistantPast = -62135596800.0;  // the year 1
// The panel's top lies this share of the screen's height below the screen's top.
constexpr double kPanelTopGap = 0.12;

// Key codes of the panel.
constexpr uint32_t kKey1 = 18, kKey2 = 19, kKey3 = 20, kKey0 = 29, kKeyK = 40;
constexpr uint32_t kPad0 = 82, kPad1 = 83, kPad2 = 84, kPad3 = 85, kPadEnter = 76;
constexpr uint32_t kReturn = 36, kTab = 48, kRight = 124, kLeft = 123, kEscape = 53;

} // namespace

ArrangeController::ArrangeController(AppModel& model)
    : model(model),
      state(std::make_shared<ArrangeState>(model.services().runLoop, model.services().uiPreferences, &model.highlight())),
      watchUntil{kDistantPast},
      self_(std::make_shared<ArrangeController*>(this)) {
    state->hint = model.words().keysIn(ArrangeState::kHint);
}

ArrangeController::~ArrangeController() {
    if (watchTimer) watchTimer->cancel();
    keyMonitor.reset();
    resignObserver_.reset();
}

std::string ArrangeController::setupKey() const { return MonitorConfiguration(model.displays.get()).key(); }

std::string ArrangeController::appName(const Item& item) const { return item.app.localizedName.value_or(""); }

// ---- Arrange ---------------------------------------------------------------------------

void ArrangeController::arrange() {
    if (!model.isTrusted) {
        model.onboarding().show();
        return;
    }
    auto entry = model.focus().current();
    focusedApp = entry ? std::optional<RunningApplication>(entry->app) : std::nullopt;
    const std::vector<Display> displays = model.displays.get();
    const double H = Geometry::primaryHeight(displays);

    std::optional<Display> D;
    if (entry && entry->window) {
        if (auto frame = entry->window->frame()) D = Geometry::display(Geometry::flipped(*frame, H), displays);
    }
    if (!D) {
        const Point pointer = model.services().pointer->location();
        for (const auto& d : displays) {
            if (d.frame.contains(pointer)) {
                D = d;
                break;
            }
        }
    }
    if (!D) return;

    display = D;
    collectWindows(*D, H);
    if (items.empty()) {
        // The open panel's cards index the earlier collection: close it rather than let a
        // pick reach windows that are no longer listed.
        if (keyMonitor || (panel && panel->isVisible())) close();
        model.lastResult = "No windows to arrange on " + isolatedName(model.monitorName(*D));
        return;
    }

    std::vector<LayoutSuggester::WindowInfo> infos;
    infos.reserve(items.size());
    for (const auto& item : items) {
        LayoutSuggester::WindowInfo info;
        info.shape = model.shapes().shape(item.bundleID);
        auto frame = item.window->frame();
        info.frame = frame ? Geometry::flipped(*frame, H) : Rect();
        info.isFocused = entry && entry->window && entry->window->isSame(*item.window);
        info.bundleID = item.bundleID;
        if (model.rememberSizes) info.preferredWidth = model.sizes().preferredWidth(item.bundleID, *D);
        infos.push_back(std::move(info));
    }
    const std::string key = setupKey();
    CorrectionStore& corrections = model.corrections();
    LayoutSuggester::Learned learned = [&corrections, key](const GridSpec& grid, const std::vector<CellRange>& pieces) {
        return corrections.corrections(key, grid, pieces);
    };
    auto suggestions = LayoutSuggester::suggest(infos, model.shapes().data.widths, model.grids().grids(*D),
                                                kSuggestionLimit, learned, D->visibleFrame,
                                                ShapePlacer::pointsPerMillimetre(*D));

    state->suggestions = suggestions;
    std::vector<std::optional<IconReference>> icons;
    std::vector<std::string> names;
    for (const auto& item : items) {
        icons.push_back(AppIcon{item.bundleID}.icon(*model.services().applications));
        names.push_back(shownName(appName(item)));
    }
    state->icons = std::move(icons);
    state->names = std::move(names);
    state->aspect = D->frame.width() / std::max(1.0, D->frame.height());
    state->total = int(items.size());
    state->beyondLimit = beyondLimit;
    state->title = "Arrange windows on " + isolatedName(model.monitorName(*D));
    state->selected = suggestions.empty() ? -1 : 0;
    std::weak_ptr<ArrangeController*> weak = self_;
    state->onPick = [weak](int index) {
        if (auto self = weak.lock()) {
            (*self)->select(index);
            (*self)->apply();
        }
    };
    state->onHover = [weak](int index) {
        if (auto self = weak.lock()) (*self)->select(index);
    };

    showPanel(*D);
    // The panel shows now and the first card's preview a frame later: their first frames are
    // painted in turns of the loop apart, and a key pressed meanwhile waits for neither whole.
    model.services().runLoop->asyncAfter(kPreviewDelay, [weak] {
        if (auto self = weak.lock(); self && (*self)->panel && (*self)->panel->isVisible()) (*self)->preview();
    });

    std::vector<std::string> top;
    for (const auto& s : suggestions) top.push_back(s.grid.name + " (" + format("%.2f", s.score) + ")");
    log::info(format("arrange: %ld windows on %s; top: %s", long(items.size()), model.monitorName(*D).c_str(),
                     quotedList(top).c_str()));
}

void ArrangeController::collectWindows(const Display& target, double H) {
    auto& services = model.services();
    auto apps = WindowInventory::regularApps(*services.workspace);
    auto windows = WindowInventory::windows(services.accessibility, apps);
    auto order = WindowInventory::onScreenOrder(*services.windowServer);

    std::map<uint32_t, size_t> position;
    for (size_t i = 0; i < order.size(); ++i) position.emplace(order[i], i);  // the first stays

    const std::vector<Display> displays = model.displays.get();
    std::vector<const LiveWindow*> kept;
    for (const auto& w : windows) {
        if (w.descriptor.isMinimized || w.descriptor.isFullscreen) continue;
        auto on = Geometry::display(Geometry::flipped(w.descriptor.frame, H), displays);
        if (on && on->monitorID == target.monitorID) kept.push_back(&w);
    }
    auto rank = [&](const LiveWindow* w) {
        if (!w->descriptor.windowNumber) return std::numeric_limits<size_t>::max();
        auto it = position.find(*w->descriptor.windowNumber);
        return it == position.end() ? std::numeric_limits<size_t>::max() : it->second;
    };
    std::stable_sort(kept.begin(), kept.end(), [&](const LiveWindow* a, const LiveWindow* b) { return rank(a) < rank(b); });
    beyondLimit = kept.size() > size_t(kMaxWindows);
    if (beyondLimit) kept.resize(size_t(kMaxWindows));

    std::vector<Item> collected;
    for (const LiveWindow* w : kept) {
        // A window whose application is gone is dropped, not replaced by the next one.
        auto app = services.workspace->application(w->window->pid());
        if (!app) continue;
        collected.push_back({w->window, *app, w->descriptor.bundleID});
    }
    items = std::move(collected);
}

double ArrangeController::panelScale(const Display& d, double interfaceScale) {
    const double dense = densePanelScale(d, interfaceScale);
    // A screen smaller than the layout (a small one at a large scale) gets the panel shrunk
    // to fit below the top gap: cards off the screen could not be seen or clicked.
    const Rect& v = d.visibleFrame;
    if (v.width() <= 0 || v.height() <= 0) return dense;
    return std::min({dense, v.width() / ArrangeLayout::kWidth, v.height() * (1 - kPanelTopGap) / ArrangeLayout::kHeight});
}

Rect ArrangeController::panelFrame(const Display& d, double scale) {
    const double w = ArrangeLayout::kWidth * scale, h = ArrangeLayout::kHeight * scale;
    const Rect& v = d.visibleFrame;
    return {v.midX() - w * 0.5, v.minY() + kPanelTopGap * v.height(), w, h};
}

void ArrangeController::showPanel(const Display& d) {
    // At the scale of the program's own windows on that display, read anew for every showing.
    const double s = panelScale(d, model.services().panels->scaleAt(d.frame));
    if (!panel) {
        panel = model.services().panels->makePanel(PanelSpec::keyable());
        panel->setContent(state);
        std::weak_ptr<ArrangeController*> weak = self_;
        resignObserver_ = panel->observeResignKey([weak] {
            if (auto self = weak.lock()) (*self)->windowDidResignKey();
        });
    }
    panel->setFrame(panelFrame(d, s));
    state->scale = s;
    state->mouseMoved(std::nullopt);  // new cards: the next pointer move over one is an entry
    panel->makeKeyAndOrderFront();
    // An Arrange while the panel is open replaces the monitor: two would both act on keys,
    // and closing removes only the newer one.
    keyMonitor.reset();
    std::weak_ptr<ArrangeController*> weak = self_;
    keyMonitor = model.services().inputEvents->addLocalMonitor(kKeyDownMask, [weak](const InputEvent& event) {
        auto self = weak.lock();
        return self && (*self)->handleKey(event.keyCode);
    });
}

bool ArrangeController::fitsItems(const LayoutSuggester::Suggestion& s) const {
    auto inItems = [&](int w) { return w >= 0 && size_t(w) < items.size(); };
    return std::all_of(s.assignment.begin(), s.assignment.end(), [&](const auto& e) { return inItems(e.first); }) &&
           std::all_of(s.frames.begin(), s.frames.end(), [&](const auto& e) { return inItems(e.first); });
}

const LayoutSuggester::Suggestion* ArrangeController::selectedSuggestion() const {
    const int i = state->selected;
    const auto& suggestions = state->suggestions.get();
    if (i < 0 || size_t(i) >= suggestions.size()) return nullptr;
    return &suggestions[size_t(i)];
}

void ArrangeController::select(int index) {
    if (index < -1 || index == state->selected || index >= int(state->suggestions->size())) return;
    state->selected = index;
    preview();
}

void ArrangeController::preview() {
    if (!display) return;
    const auto* s = selectedSuggestion();
    if (!s || !fitsItems(*s)) {
        model.overlay().hide();
        return;
    }
    std::vector<std::string> labels(s->pieces.size());
    for (const auto& [w, p] : s->assignment)
        if (p >= 0 && size_t(p) < labels.size()) labels[size_t(p)] = shownName(appName(items[size_t(w)]));
    ZoneOverlay::Content content;
    content.spec = s->grid;
    content.style = ZoneOverlay::Style::plan;
    content.pieces = s->pieces;
    content.labels = std::move(labels);
    // A full-height piece's label would lie at the screen's middle, under the panel.
    if (panel) content.labelClearOf = panel->frame();
    model.overlay().show(content, *display);
}

bool ArrangeController::handleKey(uint32_t keyCode) {
    const int n = int(state->suggestions->size());
    auto pick = [&](int index) {
        if (n > index) {
            select(index);
            apply();
        }
        return true;
    };
    switch (keyCode) {
    case kKey1: case kPad1: return pick(0);
    case kKey2: case kPad2: return pick(1);
    case kKey3: case kPad3: return pick(2);
    case kKey0: case kKeyK: case kPad0:
        select(-1);
        apply();
        return true;
    case kReturn: case kPadEnter:
        apply();
        return true;
    case kTab: case kRight:
        select(state->selected + 1 < n ? state->selected + 1 : -1);
        return true;
    case kLeft:
        select(state->selected < 0 ? n - 1 : state->selected - 1);
        return true;
    case kEscape:
        close();
        return true;
    default:
        return false;
    }
}

void ArrangeController::apply() {
    const LayoutSuggester::Suggestion* selected = selectedSuggestion();
    // A copy: closing and moving must not pull the suggestion from under us.
    std::optional<LayoutSuggester::Suggestion> S;
    if (selected) S = *selected;
    close();
    if (!S || !display) return;
    // Cards of an earlier collection never reach windows that are no longer listed.
    if (!fitsItems(*S)) return;
    // A window of the card closed since the panel opened: its piece would stay empty. The pick
    // is refused and the windows left are planned again.
    const bool closed = std::any_of(S->frames.begin(), S->frames.end(), [this](const auto& entry) {
        return items[size_t(entry.first)].window->isClosed();
    });
    if (closed) {
        log::info("arrange: a window closed before the pick; planned again");
        model.lastResult = "Nothing arranged: a window closed · pick again for the windows left";
        arrange();
        return;
    }

    std::vector<AppModel::BatchMove> moves;
    std::vector<Item> shown;
    std::vector<int> area;
    for (const auto& [w, frame] : S->frames) {  // by window index, ascending
        const Item& item = items[size_t(w)];
        moves.push_back({item.window, item.app, frame});
        shown.push_back(item);
        auto it = S->assignment.find(w);
        area.push_back(it == S->assignment.end() ? 0 : it->second);
    }
    if (model.applyMoves(moves, "Arrange") == 0) {
        // Nothing moved (access was withdrawn since the panel opened): no plan, no watch and
        // no report of windows arranged.
        model.onboarding().show();
        return;
    }
    Plan p;
    p.monitorID = display->monitorID;
    p.grid = S->grid;
    p.pieces = S->pieces;
    p.all = items;
    p.offset = 0;
    p.shown = std::move(shown);
    p.setupKey = setupKey();
    p.area = std::move(area);
    const size_t placed = p.shown.size();
    plan = std::move(p);
    startWatch();

    std::string text = "Arranged " + std::to_string(placed) + " windows · " + isolatedName(S->grid.name);
    if (placed < items.size())
        text += beyondLimit ? model.words().keysIn(" · ⌃⌥S shows the rest")
                            : model.words().keysIn(" · ⌃⌥S shows the other ") + std::to_string(items.size() - placed);
    model.lastResult = text;
    if (focusedApp) model.services().workspace->activate(focusedApp->pid);
}

void ArrangeController::close() {
    // Ordering the panel out takes its key status, which would close it again.
    if (closing_) return;
    closing_ = true;
    keyMonitor.reset();
    if (panel) panel->orderOut();
    closing_ = false;
    model.overlay().hide();
    auto& workspace = *model.services().workspace;
    if (workspace.isCurrentApplicationActive() && focusedApp) workspace.activate(focusedApp->pid);
}

void ArrangeController::windowDidResignKey() {
    if (panel && panel->isVisible()) close();
}

// ---- Diagnostic hooks ------------------------------------------------------------------

std::string ArrangeController::describePlacement(int w, const LayoutSuggester::Suggestion& s) const {
    std::string name = "?";
    if (w >= 0 && size_t(w) < items.size() && items[size_t(w)].app.localizedName)
        name = *items[size_t(w)].app.localizedName;
    Rect frame;
    if (auto it = s.frames.find(w); it != s.frames.end()) frame = it->second;
    return name + "→x" + std::to_string(long(std::trunc(frame.minX()))) + " w" +
           std::to_string(long(std::trunc(frame.width())));
}

void ArrangeController::runTest(double delay) {
    arrange();
    const auto& suggestions = state->suggestions.get();
    for (size_t i = 0; i < suggestions.size(); ++i) {
        const auto& s = suggestions[i];
        std::string placements;
        for (const auto& [w, p] : s.assignment) {
            if (!placements.empty()) placements += ", ";
            placements += describePlacement(w, s);
        }
        log::info(format("arrangetest: %ld. %s pieces=%ld | %s", long(i + 1), s.grid.name.c_str(), long(s.pieces.size()),
                         placements.c_str()));
    }
    std::weak_ptr<ArrangeController*> weak = self_;
    model.services().runLoop->asyncAfter(delay, [weak] {
        if (auto self = weak.lock()) (*self)->close();
    });
}

void ArrangeController::snapshotTest(const std::string& folder) {
    arrange();
    std::weak_ptr<ArrangeController*> weak = self_;
    model.services().runLoop->asyncAfter(0.8, [weak, folder] {
        if (auto self = weak.lock()) (*self)->writePanelImage(folder);
    });
}

void ArrangeController::writePanelImage(const std::string& folder) {
    if (!panel || !panel->content()) return;
    panel->writePNG(folder + "/arrange.png");  // failures are ignored
    close();
}

} // namespace qb
