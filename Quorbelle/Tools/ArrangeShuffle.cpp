// Shuffle, the watch after an arrangement, learning from the user's corrections, and the
// names of cell ranges.
#include "Quorbelle/AppModel.h"
#include "Quorbelle/Tools/ArrangeController.h"
#include "WindowCore/DragSnap.h"
#include "WindowCore/Format.h"
#include "WindowCore/Geometry.h"
#include "WindowCore/Logger.h"
#include "WindowCore/ShapePlacer.h"
#include "WindowCore/ShownName.h"

#include <algorithm>

namespace qb {

std::optional<Display> ArrangeController::planDisplay() const {
    if (!plan) return std::nullopt;
    for (const auto& d : model.displays.get())
        if (d.monitorID == plan->monitorID) return d;
    return std::nullopt;
}

void ArrangeController::shuffle() {
    auto D = planDisplay();
    if (!model.isTrusted || !plan || !D) {
        model.lastResult = model.words().keysIn("Arrange first (⌃⌥G), then ⌃⌥S shuffles");
        return;
    }
    std::vector<Item> live;
    for (const auto& item : plan->all)
        if (item.window->frame()) live.push_back(item);
    const int X = int(live.size());
    if (X == 0) {
        plan.reset();
        return;
    }
    const int pieceCount = int(plan->pieces.size());
    int k = plan->shown.size() >= 2 ? std::min(int(plan->shown.size()), pieceCount) : (pieceCount > 0 ? 1 : 0);
    const double H = Geometry::primaryHeight(model.displays.get());
    auto currentFrame = [H](const Item& item) {
        auto f = item.window->frame();
        return f ? Geometry::flipped(*f, H) : Rect();
    };

    // The windows of `shown` that are still alive, in their order, with their areas.
    std::vector<Item> rotating;
    std::vector<int> rotatingArea;
    if (k >= X) {
        for (size_t i = 0; i < plan->shown.size(); ++i) {
            const auto& placed = plan->shown[i];
            bool alive = std::any_of(live.begin(), live.end(),
                                     [&](const Item& l) { return l.window->isSame(*placed.window); });
            if (!alive) continue;
            rotating.push_back(placed);
            rotatingArea.push_back(i < plan->area.size() ? plan->area[i] : 0);
        }
        // None of the placed windows is left, yet the others all fit: bring them in rather
        // than rotate nothing.
        if (rotating.empty()) k = std::min(X, pieceCount);
    }

    const bool bringIn = k < X || rotating.empty();
    std::vector<Item> W;
    std::map<int, Rect> frames;
    std::vector<int> newArea;
    int newOffset = plan->offset;
    if (bringIn) {
        newOffset = (plan->offset + k) % X;
        for (int i = 0; i < k; ++i) W.push_back(live[size_t((newOffset + i) % X)]);
        std::vector<LayoutSuggester::WindowInfo> infos;
        for (const auto& item : W) {
            LayoutSuggester::WindowInfo info;
            info.shape = model.shapes().shape(item.bundleID);
            info.frame = currentFrame(item);
            infos.push_back(std::move(info));
        }
        auto assigned = LayoutSuggester::assign(infos, plan->pieces, plan->grid, model.shapes().data.widths,
                                                D->visibleFrame, ShapePlacer::pointsPerMillimetre(*D));
        if (!assigned) return;
        frames = std::move(*assigned);
        // A piece's own frame tells which piece each brought-in window takes.
        std::vector<Rect> pieceFrames;
        for (const auto& piece : plan->pieces) pieceFrames.push_back(GridLayout::frame(piece, plan->grid, D->visibleFrame));
        for (int i = 0; i < int(W.size()); ++i) {
            int a = 0;
            if (auto it = frames.find(i); it != frames.end()) {
                auto match = std::find(pieceFrames.begin(), pieceFrames.end(), it->second);
                if (match != pieceFrames.end()) a = int(match - pieceFrames.begin());
            }
            newArea.push_back(a);
        }
    } else {
        W = rotating;
        const int n = int(W.size());
        std::vector<Rect> cur;
        for (const auto& item : W) cur.push_back(currentFrame(item));
        // Each window takes the place, and so the piece, of the window after it; the last
        // takes the first's. The piece is carried over rather than found again from the
        // frames: a window its application kept from filling its piece still holds it.
        for (int i = 0; i < n; ++i) {
            frames[i] = cur[size_t((i + 1) % n)];
            newArea.push_back(rotatingArea[size_t((i + 1) % n)]);
        }
    }

    auto& workspace = *model.services().workspace;
    for (auto it = W.rbegin(); it != W.rend(); ++it) {
        workspace.activate(it->app.pid);
        it->window->raise();
    }
    std::vector<AppModel::BatchMove> moves;
    for (int i = 0; i < int(W.size()); ++i)
        if (auto it = frames.find(i); it != frames.end()) moves.push_back({W[size_t(i)].window, W[size_t(i)].app, it->second});
    if (!moves.empty() && model.applyMoves(moves, "Shuffle") == 0) {
        // Access was withdrawn: nothing moved, so the plan stays as it was.
        model.onboarding().show();
        return;
    }

    plan->shown = W;
    plan->area = std::move(newArea);
    if (bringIn) plan->offset = newOffset;
    startWatch();

    if (bringIn) {
        std::string names;
        for (const auto& item : W) {
            if (!item.app.localizedName) continue;
            if (!names.empty()) names += ", ";
            names += isolatedName(*item.app.localizedName);
        }
        model.lastResult = "Shuffled in: " + names;
    } else {
        model.lastResult = "Rotated " + std::to_string(W.size()) + " windows";
    }
}

// ---- The watch and learning ------------------------------------------------------------

void ArrangeController::startWatch() {
    auto& loop = *model.services().runLoop;
    watchUntil = loop.now().addingTimeInterval(kWatchDuration);
    if (watchTimer) watchTimer->cancel();
    std::weak_ptr<ArrangeController*> weak = self_;
    watchTimer = loop.scheduleRepeating(kWatchInterval, 0, [weak] {
        if (auto self = weak.lock()) (*self)->watchTick();
    });
}

void ArrangeController::watchTick() {
    if (model.services().runLoop->now() < watchUntil) {
        learnCorrections();
        return;
    }
    if (watchTimer) watchTimer->cancel();
}

void ArrangeController::learnCorrections() {
    if (!plan || plan->area.size() != plan->shown.size()) return;
    auto D = planDisplay();
    if (!D) return;
    // Another monitor combination: the plan's pieces mean nothing there until it returns.
    if (setupKey() != plan->setupKey) return;
    const double H = Geometry::primaryHeight(model.displays.get());
    std::vector<Rect> P;
    for (const auto& piece : plan->pieces) P.push_back(GridLayout::frame(piece, plan->grid, D->visibleFrame));

    std::vector<std::string> learned;
    for (size_t i = 0; i < plan->shown.size(); ++i) {
        const Item& item = plan->shown[i];
        auto frame = item.window->frame();
        if (!frame) continue;
        auto F = DragSnap::frameIndex(P, Geometry::flipped(*frame, H), kLearnTolerance);
        if (!F || int(*F) == plan->area[i]) continue;
        plan->area[i] = int(*F);
        const CellRange& cells = plan->pieces[*F];
        model.corrections().record(plan->setupKey, plan->grid, plan->pieces, item.bundleID, cells);
        learned.push_back(isolatedName(item.app.localizedName.value_or(item.bundleID)) + " → " + isolatedName(areaName(cells, plan->grid)));
    }
    if (learned.empty()) return;
    std::string text = "Learned: ";
    for (size_t i = 0; i < learned.size(); ++i) text += (i ? ", " : "") + learned[i];
    model.lastResult = text;
    log::info("learned: " + quotedList(learned));
    model.changed.notify();
}

std::string areaName(const CellRange& cells, const GridSpec& grid) {
    if (auto number = DragSnap::zoneNumber(cells, grid)) {
        auto zones = grid.zones();
        if (*number >= 1 && size_t(*number) <= zones.size()) return zones[size_t(*number - 1)].name;
    }
    return grid.rangeName(cells);
}

} // namespace qb
