#pragma once
// The one place a window property's raw value becomes a field of the window's record: an
// atom → parser table. Each parser empties its field first and fills it only from a value of
// the form it reads, so a missing, short or malformed value from another client leaves the
// field empty. Values come from other programs: names are kept as bounded UTF-8. No server
// is needed (the atoms' numbers are asked for once, through the function given), so tests
// drive it with values of their own.
#include "Platform/X11/X11WindowRecord.h"

#include <xcb/xcb.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace qb {

// The properties the table reads, one field (or one pair of fields) of the record each.
enum class X11Property : uint8_t {
    pid,
    windowClass,
    netName,
    name,
    windowType,
    transientFor,
    state,
    frameExtents,
    clientMargins,
    normalHints,
    hints,
    protocols,
    strutPartial,
    strut,
    desktop,
    clientMachine,
    applicationID,
    clientList,
    clientListStacking,
    activeWindow,
    supported,
    workArea,
    currentDesktop,
};
inline constexpr size_t kX11PropertyCount = size_t(X11Property::currentDesktop) + 1;

// A property's value as the server sent it.
struct X11PropertyValue {
    xcb_atom_t type = XCB_ATOM_NONE;
    uint8_t format = 0;
    std::string data;
    // None when the window has no such property (or no reply came).
    static std::optional<X11PropertyValue> of(const xcb_get_property_reply_t* reply);
};

class X11PropertyTable {
public:
    // `atomOf` gives the number of an atom's name (interning it).
    explicit X11PropertyTable(const std::function<xcb_atom_t(const std::string&)>& atomOf);

    // The property an atom names; none for an atom the table does not read.
    std::optional<X11Property> propertyOf(xcb_atom_t atom) const;
    xcb_atom_t atomOf(X11Property property) const { return entry(property).atom; }
    // At most this many 32-bit units of the value are read.
    uint32_t longs(X11Property property) const { return entry(property).longs; }
    // Read together, in one round trip, when a client is first looked at: what the hot keys,
    // the inventory and the displays read of every window.
    bool usual(X11Property property) const { return entry(property).usual; }

    // Sets the property's field from its value: emptied when the value is none (deleted) or
    // not of the form the parser reads. The other fields stay as they are.
    void apply(X11WindowRecord& record, X11Property property, const std::optional<X11PropertyValue>& value) const;
    // The same by atom; an atom the table does not read changes nothing (false).
    bool apply(X11WindowRecord& record, xcb_atom_t atom, const std::optional<X11PropertyValue>& value) const;

private:
    using Parser = std::function<void(X11WindowRecord&, const std::optional<X11PropertyValue>&)>;
    struct Entry {
        xcb_atom_t atom = XCB_ATOM_NONE;
        uint32_t longs = 0;
        bool usual = false;
        Parser parse;
    };
    const Entry& entry(X11Property property) const { return entries_[size_t(property)]; }

    std::array<Entry, kX11PropertyCount> entries_;
    std::map<xcb_atom_t, X11Property> byAtom_;
};

} // namespace qb
