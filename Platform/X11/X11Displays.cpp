#include "Platform/X11/X11Displays.h"

#include "Platform/Utf8.h"

#include <xcb/randr.h>
#include <xcb/xinerama.h>

#include <uuid/uuid.h>

#include <algorithm>
#include <cstdlib>

namespace qb {

namespace {

// The namespace of this program's monitor UUIDs.
const uuid_t kMonitorNamespace = {0x5b, 0x1e, 0x0c, 0x3a, 0x8f, 0x24, 0x4d, 0x61,
                                  0x9a, 0x7e, 0x42, 0xd0, 0x19, 0xc3, 0x6b, 0x58};
} // namespace

EdidNumbers parseEdid(const std::string& edid) {
    static const unsigned char header[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    if (edid.size() < 128 || !std::equal(header, header + 8, reinterpret_cast<const unsigned char*>(edid.data())))
        return {};
    auto b = [&](size_t i) { return uint32_t(static_cast<unsigned char>(edid[i])); };
    EdidNumbers n;
    n.vendor = (b(8) << 8) | b(9);  // the manufacturer's three letters, packed big-endian
    n.model = b(10) | (b(11) << 8);
    n.serial = b(12) | (b(13) << 8) | (b(14) << 16) | (b(15) << 24);
    return n;
}

std::string monitorUUID(const std::string& edid, const std::string& name) {
    std::string source = edid.empty() ? "output:" + name : edid;
    uuid_t out;
    uuid_generate_sha1(out, kMonitorNamespace, source.data(), source.size());
    char text[37];
    uuid_unparse_upper(out, text);
    return text;
}

bool isBuiltinOutputName(const std::string& name) {
    for (const char* prefix : {"eDP", "LVDS", "DSI"})
        if (name.rfind(prefix, 0) == 0) return true;
    return false;
}

X11Displays::X11Displays(std::shared_ptr<X11Clients> clients)
    : clients_(std::move(clients)), conn_(clients_->connection()) {
    xcb_connection_t* c = conn_.xcb();
    const xcb_query_extension_reply_t* randr = xcb_get_extension_data(c, &xcb_randr_id);
    if (randr && randr->present) {
        auto version = owned(xcb_randr_query_version_reply(c, xcb_randr_query_version(c, 1, 5), nullptr));
        if (version) {
            randrEventBase_ = randr->first_event;
            randr15_ = version->major_version > 1 || (version->major_version == 1 && version->minor_version >= 5);
            xcb_randr_select_input(c, conn_.root(),
                                   XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE | XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE |
                                       XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE);
        }
    }
    // The root's own changes of size (a server without RandR tells only these), and the
    // top-level windows that come and go, some of which reserve a strip of the screen.
    conn_.selectInput(conn_.root(), XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY |
                                        XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY);
    eventToken_ = conn_.onEvent([this](const xcb_generic_event_t& e) { handle(e); });
    watchToken_ = conn_.onEventRead([this](const xcb_generic_event_t& e) { watch(e); });
    struts_ = std::make_shared<X11Struts>(clients_);
    strutsToken_ = struts_->observe([this] {
        {
            std::lock_guard lock(mutex_);
            valid_ = false;
            ++generation_;
        }
        announceIfChanged();
    });
    conn_.flush();
    announced_ = screens();
}

X11Displays::~X11Displays() = default;

bool X11Displays::announceIfChanged() {
    // The server also reports settings that change nothing (a client selecting the events
    // hears of the last change at once): only a new arrangement is news.
    auto now = screens();
    auto same = [](const ScreenInfo& a, const ScreenInfo& b) {
        return a.screenNumber == b.screenNumber && a.localizedName == b.localizedName && a.frame == b.frame &&
               a.visibleFrame == b.visibleFrame;
    };
    if (now.size() == announced_.size() && std::equal(now.begin(), now.end(), announced_.begin(), same)) return false;
    announced_ = std::move(now);
    observers_.post();
    return true;
}

std::vector<X11Monitor> X11Displays::readRandrMonitors() {
    std::vector<X11Monitor> out;
    if (!randr15_) return out;
    xcb_connection_t* c = conn_.xcb();
    auto monitors = owned(xcb_randr_get_monitors_reply(c, xcb_randr_get_monitors(c, conn_.root(), 1), nullptr));
    if (!monitors) return out;
    auto resources = owned(xcb_randr_get_screen_resources_current_reply(
        c, xcb_randr_get_screen_resources_current(c, conn_.root()), nullptr));
    xcb_atom_t edidAtom = conn_.atom("EDID");
    for (auto it = xcb_randr_get_monitors_monitors_iterator(monitors.get()); it.rem; xcb_randr_monitor_info_next(&it)) {
        const xcb_randr_monitor_info_t* m = it.data;
        X11Monitor monitor;
        monitor.rootFrame = Rect(m->x, m->y, m->width, m->height);
        monitor.primary = m->primary;
        monitor.millimetres = Size{double(m->width_in_millimeters), double(m->height_in_millimeters)};
        auto atomName = owned(xcb_get_atom_name_reply(c, xcb_get_atom_name(c, m->name), nullptr));
        // Any client can name a monitor (RandR's SetMonitor): kept valid UTF-8 and short.
        if (atomName)
            monitor.name = utf8::bounded(
                std::string(xcb_get_atom_name_name(atomName.get()), size_t(xcb_get_atom_name_name_length(atomName.get()))));
        const xcb_randr_output_t* outputs = xcb_randr_monitor_info_outputs(m);
        int outputCount = xcb_randr_monitor_info_outputs_length(m);
        // A monitor the user made up of no output is numbered after its name atom.
        monitor.id = outputCount > 0 ? outputs[0] : m->name;
        if (outputCount > 0 && resources) {
            auto info = owned(xcb_randr_get_output_info_reply(
                c, xcb_randr_get_output_info(c, outputs[0], resources->config_timestamp), nullptr));
            if (info) {
                monitor.name = utf8::bounded(std::string(reinterpret_cast<const char*>(xcb_randr_get_output_info_name(info.get())),
                                                         size_t(xcb_randr_get_output_info_name_length(info.get()))));
                if (monitor.millimetres.width <= 0 && info->mm_width > 0)
                    monitor.millimetres = Size{double(info->mm_width), double(info->mm_height)};
                const xcb_randr_mode_t* modeIDs = xcb_randr_get_output_info_modes(info.get());
                int modeCount = xcb_randr_get_output_info_modes_length(info.get());
                const xcb_randr_mode_info_t* modes = xcb_randr_get_screen_resources_current_modes(resources.get());
                int allModes = xcb_randr_get_screen_resources_current_modes_length(resources.get());
                for (int i = 0; i < modeCount; ++i) {
                    for (int k = 0; k < allModes; ++k) {
                        if (modes[k].id != modeIDs[i]) continue;
                        // The output's preferred modes come first: they are its native ones.
                        monitor.modes.push_back({i < info->num_preferred ? kDisplayModeNativeFlag : 0u,
                                                 int64_t(modes[k].width), int64_t(modes[k].height)});
                        break;
                    }
                }
            }
            auto edid = owned(xcb_randr_get_output_property_reply(
                c, xcb_randr_get_output_property(c, outputs[0], edidAtom, XCB_ATOM_ANY, 0, 256, 0, 0), nullptr));
            if (edid && edid->format == 8)
                monitor.edid.assign(reinterpret_cast<const char*>(xcb_randr_get_output_property_data(edid.get())),
                                    size_t(xcb_randr_get_output_property_data_length(edid.get())));
        }
        out.push_back(std::move(monitor));
    }
    return out;
}

std::vector<Rect> X11Displays::readXineramaHeads() {
    std::vector<Rect> out;
    xcb_connection_t* c = conn_.xcb();
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_xinerama_id);
    if (!ext || !ext->present) return out;
    auto active = owned(xcb_xinerama_is_active_reply(c, xcb_xinerama_is_active(c), nullptr));
    if (!active || !active->state) return out;
    auto screens = owned(xcb_xinerama_query_screens_reply(c, xcb_xinerama_query_screens(c), nullptr));
    if (!screens) return out;
    for (auto it = xcb_xinerama_query_screens_screen_info_iterator(screens.get()); it.rem;
         xcb_xinerama_screen_info_next(&it))
        out.emplace_back(it.data->x_org, it.data->y_org, it.data->width, it.data->height);
    return out;
}

Size X11Displays::rootSize() {
    // The setup's size is the one at connection time; the server may have resized since.
    auto geometry = conn_.rootGeometry(conn_.root());
    if (geometry) return geometry->size;
    return Size{double(conn_.screen()->width_in_pixels), double(conn_.screen()->height_in_pixels)};
}

void X11Displays::applyStruts(std::vector<X11Monitor>& monitors, Size root) {
    std::vector<Rect> heads;
    for (const auto& m : monitors) heads.push_back(m.rootFrame);
    const auto reservations = struts_->reservations();
    // The root's properties come from its record: a hot key asks the server nothing.
    const auto area = clients_->workArea();
    for (auto& m : monitors) m.rootVisibleFrame = headVisibleFrame(m.rootFrame, heads, reservations, area, root);
}

std::vector<X11Monitor> X11Displays::monitors() {
    // Kept until the server announces a change: a hot key must not read every output.
    conn_.pump();
    uint64_t generation, rawGeneration;
    bool haveRaw;
    std::vector<X11Monitor> monitors;
    Size root;
    {
        std::lock_guard lock(mutex_);
        if (valid_) return cache_;
        generation = generation_;
        rawGeneration = rawGeneration_;
        haveRaw = rawValid_;
        if (haveRaw) {
            monitors = raw_;
            root = rawRoot_;
        }
    }
    if (!haveRaw) {
        root = rootSize();
        monitors = readMonitors();
    }
    std::vector<X11Monitor> raw = monitors;
    applyStruts(monitors, root);
    conn_.pump();
    std::lock_guard lock(mutex_);
    if (!haveRaw) {
        raw_ = std::move(raw);
        rawRoot_ = root;
        rawValid_ = rawGeneration == rawGeneration_;
    }
    cache_ = monitors;
    valid_ = generation == generation_;
    return monitors;
}

std::vector<X11Monitor> X11Displays::readMonitors() {
    ++readings_;
    std::vector<X11Monitor> monitors = readRandrMonitors();
    std::vector<Rect> heads = readXineramaHeads();
    if (heads.size() > monitors.size()) {
        // The server knows more heads than monitors: take the heads, each with the data of a
        // monitor at the same place where there is one.
        std::vector<X11Monitor> fromHeads;
        for (size_t i = 0; i < heads.size(); ++i) {
            auto same = std::find_if(monitors.begin(), monitors.end(),
                                     [&](const X11Monitor& m) { return m.rootFrame == heads[i]; });
            X11Monitor m;
            if (same != monitors.end()) {
                m = *same;
            } else {
                m.id = uint32_t(i + 1);
                m.name = "Head " + std::to_string(i + 1);
                m.rootFrame = heads[i];
            }
            fromHeads.push_back(std::move(m));
        }
        monitors = std::move(fromHeads);
    }
    if (monitors.empty()) {
        X11Monitor whole;
        whole.id = 1;
        whole.name = "Screen";
        whole.rootFrame = Rect(Point{0, 0}, rootSize());
        whole.millimetres = Size{double(conn_.screen()->width_in_millimeters),
                                 double(conn_.screen()->height_in_millimeters)};
        monitors.push_back(std::move(whole));
    }
    // The origin display first, the others in the server's order.
    auto primary = std::find_if(monitors.begin(), monitors.end(), [](const X11Monitor& m) { return m.primary; });
    if (primary == monitors.end()) primary = monitors.begin();
    std::rotate(monitors.begin(), primary, primary + 1);
    for (size_t i = 0; i < monitors.size(); ++i) monitors[i].primary = i == 0;
    return monitors;
}

Rect X11Displays::cachedOriginFrame() {
    {
        std::lock_guard lock(mutex_);
        if (!cache_.empty()) return cache_.front().rootFrame;
    }
    return monitors().front().rootFrame;
}

Point X11Displays::cachedScreenPoint(Point root) {
    const Rect origin = cachedOriginFrame();
    return {root.x - origin.x(), origin.maxY() - root.y};
}

Point X11Displays::rootOrigin() {
    auto list = monitors();
    return list.front().rootFrame.origin;
}

void X11Displays::watch(const xcb_generic_event_t& event) {
    uint8_t type = event.response_type & 0x7f;
    // A change of the screens: the monitors are read again.
    bool screens = randrEventBase_ && (type == *randrEventBase_ + XCB_RANDR_SCREEN_CHANGE_NOTIFY ||
                                       type == *randrEventBase_ + XCB_RANDR_NOTIFY);
    if (type == XCB_CONFIGURE_NOTIFY)
        screens = reinterpret_cast<const xcb_configure_notify_event_t&>(event).window == conn_.root();
    // A change of the visible frames only: worked out again from what is kept. (The struts'
    // own changes are told by `X11Struts` once it has read them.)
    bool frames = screens;
    if (type == XCB_PROPERTY_NOTIFY) {
        const auto& e = reinterpret_cast<const xcb_property_notify_event_t&>(event);
        auto* ewmh = conn_.ewmh();
        frames = e.window == conn_.root() && (e.atom == ewmh->_NET_WORKAREA || e.atom == ewmh->_NET_CURRENT_DESKTOP);
    }
    if (!frames) return;
    std::lock_guard lock(mutex_);
    valid_ = false;
    ++generation_;
    if (screens) {
        rawValid_ = false;
        ++rawGeneration_;
    }
}

Point X11Displays::screenPoint(Point root) {
    const Rect origin = monitors().front().rootFrame;
    return {root.x - origin.x(), origin.maxY() - root.y};
}

std::vector<ScreenInfo> X11Displays::screens() {
    auto list = monitors();
    const Rect origin = list.front().rootFrame;
    // Root coordinates (y down) to screen coordinates (y up from the origin display's bottom).
    auto toScreen = [&](const Rect& r) {
        return Rect(r.x() - origin.x(), origin.maxY() - r.maxY(), r.width(), r.height());
    };
    std::vector<ScreenInfo> out;
    for (const auto& m : list) {
        ScreenInfo s;
        s.screenNumber = m.id;
        s.localizedName = m.name;
        s.frame = toScreen(m.rootFrame);
        s.visibleFrame = toScreen(m.rootVisibleFrame);
        out.push_back(s);
    }
    return out;
}

std::optional<X11Monitor> X11Displays::find(uint32_t displayID) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        {
            std::lock_guard lock(mutex_);
            for (const auto& m : cache_)
                if (m.id == displayID) return m;
        }
        if (attempt == 0) monitors();
    }
    return std::nullopt;
}

std::optional<std::string> X11Displays::displayUUID(uint32_t id) {
    auto m = find(id);
    if (!m) return std::nullopt;
    return monitorUUID(m->edid, m->name);
}
uint32_t X11Displays::vendorNumber(uint32_t id) {
    auto m = find(id);
    return m ? parseEdid(m->edid).vendor : 0;
}
uint32_t X11Displays::modelNumber(uint32_t id) {
    auto m = find(id);
    return m ? parseEdid(m->edid).model : 0;
}
uint32_t X11Displays::serialNumber(uint32_t id) {
    auto m = find(id);
    return m ? parseEdid(m->edid).serial : 0;
}
Size X11Displays::screenSizeMillimetres(uint32_t id) {
    auto m = find(id);
    return m ? m->millimetres : Size{};
}
bool X11Displays::isBuiltin(uint32_t id) {
    auto m = find(id);
    return m && isBuiltinOutputName(m->name);
}
std::optional<std::vector<DisplayMode>> X11Displays::allDisplayModes(uint32_t id) {
    auto m = find(id);
    if (!m) return std::nullopt;
    return m->modes;
}
int64_t X11Displays::pixelsWide(uint32_t id) {
    auto m = find(id);
    return m ? int64_t(m->rootFrame.width()) : 0;
}
int64_t X11Displays::pixelsHigh(uint32_t id) {
    auto m = find(id);
    return m ? int64_t(m->rootFrame.height()) : 0;
}

double X11Displays::backingScaleFactor(uint32_t id) { return find(id) ? 1.0 : 0.0; }

SubscriptionToken X11Displays::observeScreenParameters(std::function<void()> handler) {
    return observers_.add(std::move(handler));
}

void X11Displays::handle(const xcb_generic_event_t& event) {
    uint8_t type = event.response_type & 0x7f;
    if (randrEventBase_ && (type == *randrEventBase_ + XCB_RANDR_SCREEN_CHANGE_NOTIFY ||
                            type == *randrEventBase_ + XCB_RANDR_NOTIFY)) {
        announceIfChanged();
        return;
    }
    // A new work area or desktop changes the visible frames, and a new size of the root the
    // screens. (A panel that reserves or frees a strip is told by `X11Struts`.)
    auto* ewmh = conn_.ewmh();
    if (type == XCB_PROPERTY_NOTIFY) {
        const auto& e = reinterpret_cast<const xcb_property_notify_event_t&>(event);
        if (e.window == conn_.root() && (e.atom == ewmh->_NET_WORKAREA || e.atom == ewmh->_NET_CURRENT_DESKTOP))
            announceIfChanged();
    } else if (type == XCB_CONFIGURE_NOTIFY) {
        if (reinterpret_cast<const xcb_configure_notify_event_t&>(event).window == conn_.root()) announceIfChanged();
    }
}

} // namespace qb
