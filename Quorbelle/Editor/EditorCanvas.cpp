#include "Quorbelle/Editor/EditorCanvas.h"

#include "Quorbelle/GridPicture.h"

#include <algorithm>
#include <cmath>

namespace qb {

namespace {

double clampFraction(double f) {
    if (!(f > 0)) return 0;
    return std::min(f, 0.9999);
}

double distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

} // namespace

// ---- Geometry -------------------------------------------------------------------------

Rect EditorCanvas::Geometry::frame(const CellRange& range) const {
    return GridPicture::frame(range, shown, canvas.size);
}

Block EditorCanvas::Geometry::blockAt(Point p) const {
    const double m = shown.margin, w = canvas.width(), h = canvas.height();
    const double fx = clampFraction((p.x - m) / std::max(1.0, w - 2 * m));
    const double fy = clampFraction((p.y - m) / std::max(1.0, h - 2 * m));
    auto [col, row] = shown.cellAt(fx, fy);
    return {col, row};
}

double EditorCanvas::Geometry::dividerPosition(bool column, Point p) const {
    const double m = shown.margin;
    return column ? (p.x - m) / std::max(1.0, canvas.width() - 2 * m)
                  : (p.y - m) / std::max(1.0, canvas.height() - 2 * m);
}

std::vector<EditorCanvas::Handle> EditorCanvas::Geometry::dividerHandles() const {
    std::vector<Handle> result;
    if (!GridPicture::drawsCells(shown)) return result;
    const double w = canvas.width(), h = canvas.height();
    // Each handle sits in the middle of the gap between its two columns (rows).
    const auto edges = GridPicture::edges(shown, canvas.size);
    for (size_t i = 0; i + 1 < edges.columns.size(); ++i)
        result.push_back({"c" + std::to_string(i), true, int64_t(i),
                          {(edges.columns[i].end + edges.columns[i + 1].start) / 2, h / 2}, false});
    for (size_t i = 0; i + 1 < edges.rows.size(); ++i)
        result.push_back({"r" + std::to_string(i), false, int64_t(i),
                          {w / 2, (edges.rows[i].end + edges.rows[i + 1].start) / 2}, false});
    return result;
}

namespace {

// Whether a column and a row handle on their dividers would cover each other; a handle
// grown while dragged, with its shadow, counts.
bool covers(const EditorCanvas::Handle& column, const EditorCanvas::Handle& row) {
    const double reach = EditorCanvas::kHandleSide * EditorCanvas::kActiveHandleScale + 3;
    return std::fabs(column.centre.x - row.centre.x) < reach && std::fabs(column.centre.y - row.centre.y) < reach;
}

} // namespace

std::vector<EditorCanvas::Handle> EditorCanvas::Geometry::handles() const {
    const auto onDividers = dividerHandles();
    auto result = onDividers;
    // Where a column and a row divider cross under their handles (even × even grids), each
    // handle steps aside along its own divider, so both show and the crossing itself stays
    // free for a drag in either direction.
    for (size_t c = 0; c < onDividers.size(); ++c)
        for (size_t r = 0; r < onDividers.size(); ++r)
            if (onDividers[c].column && !onDividers[r].column && covers(onDividers[c], onDividers[r])) {
                result[c].centre.y -= kHandleStepAside;
                result[r].centre.x += kHandleStepAside;
            }
    return result;
}

std::optional<std::pair<EditorCanvas::Handle, EditorCanvas::Handle>> EditorCanvas::Geometry::crossingAt(Point p) const {
    const auto onDividers = dividerHandles();
    for (const auto& column : onDividers)
        for (const auto& row : onDividers)
            if (column.column && !row.column && covers(column, row) &&
                std::fabs(p.x - column.centre.x) <= kHandleSide / 2 && std::fabs(p.y - row.centre.y) <= kHandleSide / 2)
                return std::pair{column, row};
    return std::nullopt;
}

std::optional<EditorCanvas::Handle> EditorCanvas::Geometry::handleAt(Point p) const {
    // The topmost handle under the point: rows are drawn after columns.
    auto all = handles();
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (std::fabs(p.x - it->centre.x) <= kHandleSide / 2 && std::fabs(p.y - it->centre.y) <= kHandleSide / 2)
            return *it;
    return std::nullopt;
}

// ---- Canvas ---------------------------------------------------------------------------

EditorCanvas::EditorCanvas(Mode mode, Bindings bindings, double aspect, double screenWidth)
    : mode_(mode), bindings_(std::move(bindings)), aspect_(aspect), screenWidth_(screenWidth) {}

void EditorCanvas::setProportions(double aspect, double screenWidth) {
    aspect_ = aspect;
    screenWidth_ = screenWidth;
}

EditorCanvas::Geometry EditorCanvas::geometry(Size offered) const {
    Geometry g;
    const double aspect = aspect_ > 0 && std::isfinite(aspect_) ? aspect_ : 1;
    const double w = std::max(0.0, std::min(offered.height * aspect, offered.width));
    const double h = w / aspect;
    g.canvas = Rect((offered.width - w) / 2, (offered.height - h) / 2, w, h);
    g.scale = w / std::max(1.0, screenWidth_);
    g.shown = bindings_.spec();
    g.shown.gap = std::max(g.shown.gap * g.scale * kSpacingMagnification, kMinGap);
    g.shown.margin = std::max(g.shown.margin * g.scale * kSpacingMagnification, kMinMargin);
    return g;
}

std::string EditorCanvas::sizeLabel(const GridSpec& grid, const Block& block) {
    const auto columns = grid.columnPercents();
    const auto rows = grid.rowPercents();
    auto percent = [](const std::vector<int64_t>& list, int64_t i) {
        return i >= 0 && size_t(i) < list.size() ? std::to_string(list[size_t(i)]) : std::string("0");
    };
    std::string label = percent(columns, block.col);
    if (grid.rowCount() > 1) label += " % × " + percent(rows, block.row);
    return label + " %";
}

EditorCanvas::Scene EditorCanvas::scene(Size offered) const {
    Scene s;
    s.geometry = geometry(offered);
    const Geometry& g = s.geometry;
    const std::set<Block> blocks = mode_ == Mode::zones ? bindings_.blocks() : std::set<Block>{};
    if (mode_ == Mode::split) {
        s.handles = g.handles();
        for (auto& handle : s.handles) {
            handle.active = activeDivider_ == handle.id;
            handle.focused = focusedHandle_ == handle.id;
        }
    }
    // A label never lies under a handle, even one grown while dragged.
    std::vector<Rect> handleAreas;
    for (const auto& handle : s.handles) {
        const double side = kHandleSide * kActiveHandleScale + 2;
        handleAreas.push_back(Rect(handle.centre.x - side / 2, handle.centre.y - side / 2, side, side));
    }
    for (const auto& cell : GridPicture::cellFrames(g.shown, g.canvas.size)) {
        Tile tile{cell.block, cell.frame, blocks.count(cell.block) > 0, {}, {}, std::nullopt, false};
        if (mode_ == Mode::split) {
            tile.label = sizeLabel(g.shown, cell.block);
            placeLabel(tile, handleAreas);
        } else {
            tile.check = tile.selected;
        }
        s.tiles.push_back(std::move(tile));
    }
    if (mode_ == Mode::zones) {
        if (!blocks.empty() && !Block::formsRectangle(blocks)) s.selectionOutline = g.frame(*CellRange::bounding(blocks));
        if (selectedZone_) {
            const auto zones = g.shown.zones();
            if (*selectedZone_ < zones.size())
                s.zone = ZoneMark{g.frame(zones[*selectedZone_].cells), "Zone " + std::to_string(*selectedZone_ + 1)};
        }
    }
    return s;
}

void EditorCanvas::placeLabel(Tile& tile, const std::vector<Rect>& handleAreas) const {
    const auto measure = labelMeasure_ ? labelMeasure_
                                       : [](const std::string& t) { return labelplacement::estimate(t, kLabelFontSize); };
    // One line where it fits, else the width over the height; the first that finds room.
    std::vector<std::vector<std::string>> forms = {{tile.label}};
    const std::string times = " × ";
    if (auto at = tile.label.find(times); at != std::string::npos)
        forms.push_back({tile.label.substr(0, at), tile.label.substr(at + 1)});
    const Rect inside = tile.frame.insetBy(kLabelPadding, kLabelPadding);
    for (const auto& lines : forms) {
        Size box{0, 0};
        for (const auto& line : lines) {
            const Size size = measure(line);
            box.width = std::max(box.width, std::ceil(size.width));
            box.height += std::ceil(size.height);
        }
        if (auto frame = labelplacement::place(box, inside, handleAreas)) {
            tile.labelLines = lines;
            tile.labelFrame = frame;
            return;
        }
    }
}

// ---- Pointer --------------------------------------------------------------------------

void EditorCanvas::press(Point p, Size offered) {
    Press next{p, std::nullopt, std::nullopt, false};
    if (mode_ == Mode::split) {
        const Geometry g = geometry(offered);
        next.handle = g.handleAt(p);
        if (!next.handle) next.crossing = g.crossingAt(p);
    }
    press_ = next;
}

void EditorCanvas::move(Point p, Size offered, bool extend) {
    if (!press_) return;
    const bool onDivider = press_->handle || press_->crossing;
    const double threshold = onDivider ? kHandleDragDistance : kClickTolerance;
    if (!press_->dragging && distance(p, press_->start) < threshold) return;
    // At a crossing the first movement tells which divider the hand means.
    if (!press_->handle && press_->crossing)
        press_->handle = std::fabs(p.x - press_->start.x) >= std::fabs(p.y - press_->start.y) ? press_->crossing->first
                                                                                               : press_->crossing->second;
    press_->dragging = true;
    const Geometry g = geometry(offered);
    if (press_->handle) dragDivider(g, *press_->handle, p);
    else if (mode_ == Mode::zones) dragBlocks(g, p, extend);
}

void EditorCanvas::release(Point p, Size offered, bool extend) {
    if (!press_) return;
    move(p, offered, extend);
    const Press ended = *press_;
    press_.reset();
    if (ended.handle) {
        if (ended.dragging) activeDivider_.reset();
        return;
    }
    if (ended.dragging) dragBase_.clear();
    else if (mode_ == Mode::zones) click(geometry(offered), p, extend);
}

void EditorCanvas::click(const Geometry& g, Point p, bool extend) {
    const Block block = g.blockAt(p);
    std::set<Block> blocks = bindings_.blocks();
    if (extend) {
        if (!blocks.erase(block)) blocks.insert(block);
    } else if (blocks == std::set<Block>{block}) {
        blocks.clear();
    } else {
        blocks = {block};
    }
    bindings_.setBlocks(std::move(blocks));
}

void EditorCanvas::dragBlocks(const Geometry& g, Point p, bool extend) {
    if (dragBase_.empty()) dragBase_ = extend ? bindings_.blocks() : std::set<Block>{};
    const Block a = g.blockAt(press_->start), b = g.blockAt(p);
    const CellRange rect{std::min(a.col, b.col), std::min(a.row, b.row), std::abs(a.col - b.col) + 1,
                         std::abs(a.row - b.row) + 1};
    std::set<Block> blocks = dragBase_;
    for (const auto& block : rect.blocks()) blocks.insert(block);
    bindings_.setBlocks(std::move(blocks));
}

bool EditorCanvas::focusNextHandle(bool forward, Size offered) {
    const auto handles = mode_ == Mode::split ? geometry(offered).handles() : std::vector<Handle>{};
    auto at = std::find_if(handles.begin(), handles.end(), [&](const Handle& h) { return h.id == focusedHandle_; });
    long next = 0;
    if (at == handles.end()) next = forward ? 0 : long(handles.size()) - 1;
    else next = long(at - handles.begin()) + (forward ? 1 : -1);
    if (next < 0 || next >= long(handles.size())) {
        focusedHandle_.reset();
        return false;
    }
    focusedHandle_ = handles[size_t(next)].id;
    return true;
}

std::optional<std::string> EditorCanvas::focusedHandle(Size offered) const {
    if (!focusedHandle_ || mode_ != Mode::split) return std::nullopt;
    for (const auto& handle : geometry(offered).handles())
        if (handle.id == focusedHandle_) return focusedHandle_;
    return std::nullopt;
}

bool EditorCanvas::arrow(Arrow key, bool large, Size offered) {
    if (!focusedHandle(offered)) return false;
    std::optional<Handle> handle;
    for (const auto& h : geometry(offered).handles())
        if (h.id == focusedHandle_) handle = h;
    const bool across = key == Arrow::left || key == Arrow::right;
    if (handle->column != across) return false;
    // Row 0 is at the top: ↓ moves a row divider down, toward the end of the list.
    const double step = (large ? kLargeKeyStep : kKeyStep) * (key == Arrow::left || key == Arrow::up ? -1 : 1);
    GridSpec spec = bindings_.spec();
    const auto dividers = handle->column ? spec.columnDividers() : spec.rowDividers();
    if (handle->index < 0 || size_t(handle->index) >= dividers.size()) return false;
    const double position = dividers[size_t(handle->index)] + step;
    if (handle->column) spec.moveColumnDivider(handle->index, position);
    else spec.moveRowDivider(handle->index, position);
    bindings_.setSpec(std::move(spec));
    return true;
}

void EditorCanvas::dragDivider(const Geometry& g, const Handle& handle, Point p) {
    activeDivider_ = handle.id;
    GridSpec spec = bindings_.spec();
    const double position = g.dividerPosition(handle.column, p);
    if (handle.column) spec.moveColumnDivider(handle.index, position);
    else spec.moveRowDivider(handle.index, position);
    bindings_.setSpec(std::move(spec));
}

} // namespace qb
