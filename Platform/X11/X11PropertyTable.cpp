#include "Platform/X11/X11PropertyTable.h"

#include "Platform/Utf8.h"

#include <xcb/xcb_icccm.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>

namespace qb {

namespace {

using Value = std::optional<X11PropertyValue>;

// The value's 32-bit items; none when it is missing or of another format. A length that is
// not a whole number of items loses its last bytes rather than being read past.
std::optional<std::vector<uint32_t>> items(const Value& v) {
    if (!v || v->format != 32) return std::nullopt;
    std::vector<uint32_t> out(v->data.size() / 4);
    if (!out.empty()) std::memcpy(out.data(), v->data.data(), out.size() * 4);  // an empty list has no buffer
    return out;
}

std::optional<uint32_t> first(const Value& v) {
    auto list = items(v);
    if (!list || list->empty()) return std::nullopt;
    return list->front();
}

// The first `count` items, when there are as many.
std::optional<std::vector<uint32_t>> leading(const Value& v, size_t count) {
    auto list = items(v);
    if (!list || list->size() < count) return std::nullopt;
    list->resize(count);
    return list;
}

std::optional<std::string> bytes(const Value& v) {
    if (!v || v->format != 8) return std::nullopt;
    return v->data;
}

// "WM_NAME" in the STRING encoding is Latin-1.
std::string latin1ToUtf8(const std::string& in) {
    std::string out;
    for (unsigned char c : in) {
        if (c < 0x80) {
            out += char(c);
        } else {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// One of the two parts of "WM_CLASS": "instance\0class\0".
std::optional<std::string> classPart(const Value& v, bool instance) {
    auto data = bytes(v);
    if (!data) return std::nullopt;
    size_t split = data->find('\0');
    if (split == std::string::npos) return std::nullopt;
    std::string name = instance ? data->substr(0, split) : data->substr(split + 1);
    if (auto end = name.find('\0'); end != std::string::npos) name.resize(end);
    if (name.empty()) return std::nullopt;
    // Any client names itself: what is kept is valid UTF-8 and short, whatever it sent.
    return utf8::bounded(name);
}

// 4 KiB of a title: the program keeps far less, and a client's huge title is not copied.
constexpr uint32_t kTitleLongs = 1024;
constexpr size_t kTitleBytes = kTitleLongs * 4;
// What the first look at a client reads of each of its usual properties.
constexpr uint32_t kUsualLongs = 1 << 16;
// Lists and texts read on their own.
constexpr uint32_t kListLongs = 1 << 20;

} // namespace

std::optional<X11PropertyValue> X11PropertyValue::of(const xcb_get_property_reply_t* r) {
    if (!r || r->type == XCB_ATOM_NONE) return std::nullopt;
    X11PropertyValue p;
    p.type = r->type;
    p.format = r->format;
    // The value's length in bytes.
    p.data.assign(static_cast<const char*>(xcb_get_property_value(r)),
                  size_t(xcb_get_property_value_length(r)));
    return p;
}

X11PropertyTable::X11PropertyTable(const std::function<xcb_atom_t(const std::string&)>& atomOf) {
    struct WindowTypeAtom {
        xcb_atom_t atom;
        X11WindowType type;
    };
    // In the order a type list is read: the first this program knows wins.
    std::vector<WindowTypeAtom> windowTypes{
        {atomOf("_NET_WM_WINDOW_TYPE_NORMAL"), X11WindowType::normal},
        {atomOf("_NET_WM_WINDOW_TYPE_DIALOG"), X11WindowType::dialog},
        {atomOf("_NET_WM_WINDOW_TYPE_UTILITY"), X11WindowType::utility},
        {atomOf("_NET_WM_WINDOW_TYPE_TOOLBAR"), X11WindowType::utility},
        {atomOf("_NET_WM_WINDOW_TYPE_MENU"), X11WindowType::utility},
        {atomOf("_NET_WM_WINDOW_TYPE_SPLASH"), X11WindowType::splash},
        {atomOf("_NET_WM_WINDOW_TYPE_DOCK"), X11WindowType::dock},
        {atomOf("_NET_WM_WINDOW_TYPE_DESKTOP"), X11WindowType::desktop},
    };

    auto add = [&](X11Property property, const char* name, uint32_t longs, bool usual, Parser parse) {
        Entry& e = entries_[size_t(property)];
        e.atom = atomOf(name);
        e.longs = longs;
        e.usual = usual;
        e.parse = std::move(parse);
        if (e.atom != XCB_ATOM_NONE) byAtom_[e.atom] = property;
    };
    using R = X11WindowRecord;
    const bool usual = true, own = false;

    add(X11Property::pid, "_NET_WM_PID", kUsualLongs, usual, [](R& r, const Value& v) {
        auto n = first(v);
        r.pid = n && *n > 0 && *n <= uint32_t(INT_MAX) ? std::optional<int>(int(*n)) : std::nullopt;
    });
    add(X11Property::windowClass, "WM_CLASS", kUsualLongs, usual, [](R& r, const Value& v) {
        r.instance = classPart(v, true);
        r.windowClass = classPart(v, false);
    });
    add(X11Property::netName, "_NET_WM_NAME", kTitleLongs, own, [](R& r, const Value& v) {
        auto data = bytes(v);
        r.netName = data ? std::optional<std::string>(utf8::bounded(*data, kTitleBytes)) : std::nullopt;
    });
    add(X11Property::name, "WM_NAME", kTitleLongs, own, [](R& r, const Value& v) {
        auto data = bytes(v);
        r.name = data ? std::optional<std::string>(utf8::bounded(v->type == XCB_ATOM_STRING ? latin1ToUtf8(*data) : *data,
                                                                 kTitleBytes))
                      : std::nullopt;
    });
    add(X11Property::windowType, "_NET_WM_WINDOW_TYPE", kUsualLongs, usual, [windowTypes](R& r, const Value& v) {
        r.declaredType.reset();
        auto types = items(v);
        if (!types || types->empty()) return;
        r.declaredType = X11WindowType::other;
        for (uint32_t t : *types) {
            auto known = std::find_if(windowTypes.begin(), windowTypes.end(),
                                      [&](const WindowTypeAtom& w) { return w.atom == t; });
            if (known != windowTypes.end()) {
                r.declaredType = known->type;
                return;
            }
        }
    });
    add(X11Property::transientFor, "WM_TRANSIENT_FOR", kUsualLongs, usual, [](R& r, const Value& v) {
        auto w = first(v);
        r.transientFor = w && *w != XCB_WINDOW_NONE ? w : std::nullopt;
    });
    add(X11Property::state, "_NET_WM_STATE", kUsualLongs, usual,
        [](R& r, const Value& v) { r.states = items(v).value_or(std::vector<uint32_t>{}); });
    add(X11Property::frameExtents, "_NET_FRAME_EXTENTS", kUsualLongs, usual, [](R& r, const Value& v) {
        auto e = leading(v, 4);
        r.frameExtents = e ? std::optional<X11FrameExtents>(parseFrameExtents(e)) : std::nullopt;
    });
    add(X11Property::clientMargins, "_GTK_FRAME_EXTENTS", kUsualLongs, usual, [](R& r, const Value& v) {
        auto e = leading(v, 4);
        r.clientMargins = e ? std::optional<X11FrameExtents>(parseFrameExtents(e)) : std::nullopt;
    });
    add(X11Property::normalHints, "WM_NORMAL_HINTS", kUsualLongs, usual, [](R& r, const Value& v) {
        // flags, x, y, width, height, min, max, increment, two aspects (and base, gravity)
        auto hints = items(v);
        r.sizeLimits = hints && hints->size() >= 15 ? std::optional<X11SizeLimits>(parseSizeLimits(*hints))
                                                    : std::nullopt;
    });
    add(X11Property::hints, "WM_HINTS", kUsualLongs, usual, [](R& r, const Value& v) {
        auto hints = leading(v, 2);
        r.input = hints && ((*hints)[0] & XCB_ICCCM_WM_HINT_INPUT) ? std::optional<bool>((*hints)[1] != 0)
                                                                   : std::nullopt;
    });
    add(X11Property::protocols, "WM_PROTOCOLS", kUsualLongs, usual,
        [](R& r, const Value& v) { r.protocols = items(v).value_or(std::vector<uint32_t>{}); });
    add(X11Property::strutPartial, "_NET_WM_STRUT_PARTIAL", kUsualLongs, usual,
        [](R& r, const Value& v) { r.strutPartial = leading(v, 12); });
    add(X11Property::strut, "_NET_WM_STRUT", kUsualLongs, usual, [](R& r, const Value& v) { r.strut = leading(v, 4); });
    add(X11Property::desktop, "_NET_WM_DESKTOP", kUsualLongs, usual, [](R& r, const Value& v) { r.desktop = first(v); });
    add(X11Property::clientMachine, "WM_CLIENT_MACHINE", kListLongs, own, [](R& r, const Value& v) {
        auto data = bytes(v);
        r.clientMachine = data ? std::optional<std::string>(data->substr(0, data->find('\0'))) : std::nullopt;
    });
    add(X11Property::applicationID, "_GTK_APPLICATION_ID", kListLongs, own, [](R& r, const Value& v) {
        auto data = bytes(v);
        r.applicationID = data && !data->empty() ? std::optional<std::string>(utf8::bounded(*data)) : std::nullopt;
    });
    add(X11Property::clientList, "_NET_CLIENT_LIST", kListLongs, own,
        [](R& r, const Value& v) { r.clientList = items(v); });
    add(X11Property::clientListStacking, "_NET_CLIENT_LIST_STACKING", kListLongs, own,
        [](R& r, const Value& v) { r.clientListStacking = items(v); });
    add(X11Property::activeWindow, "_NET_ACTIVE_WINDOW", kListLongs, own, [](R& r, const Value& v) {
        auto w = first(v);
        r.activeWindow = w && *w != XCB_WINDOW_NONE ? w : std::nullopt;
    });
    add(X11Property::supported, "_NET_SUPPORTED", kListLongs, own,
        [](R& r, const Value& v) { r.supported = items(v).value_or(std::vector<uint32_t>{}); });
    add(X11Property::workArea, "_NET_WORKAREA", kListLongs, own, [](R& r, const Value& v) { r.workAreas = items(v); });
    add(X11Property::currentDesktop, "_NET_CURRENT_DESKTOP", kListLongs, own,
        [](R& r, const Value& v) { r.currentDesktop = first(v); });
}

std::optional<X11Property> X11PropertyTable::propertyOf(xcb_atom_t atom) const {
    auto it = byAtom_.find(atom);
    if (it == byAtom_.end()) return std::nullopt;
    return it->second;
}

void X11PropertyTable::apply(X11WindowRecord& record, X11Property property, const std::optional<X11PropertyValue>& value) const {
    entry(property).parse(record, value);
}

bool X11PropertyTable::apply(X11WindowRecord& record, xcb_atom_t atom, const std::optional<X11PropertyValue>& value) const {
    auto property = propertyOf(atom);
    if (!property) return false;
    apply(record, *property, value);
    return true;
}

} // namespace qb
