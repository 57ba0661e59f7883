// What the X11 services compute without a server: EDID numbers, monitor UUIDs, struts, frames,
// work areas, desktops, position corrections, key symbols, "Exec" lines, and what a window's
// properties say.
#include "Platform/X11/X11Accessibility.h"
#include "Platform/X11/X11ClientList.h"
#include "Platform/X11/X11Displays.h"
#include "Platform/X11/X11InputEvents.h"
#include "Platform/X11/X11Keys.h"
#include "Platform/X11/X11PropertyTable.h"
#include "Platform/X11/X11Stacking.h"
#include "Platform/X11/X11Struts.h"
#include "Support/GeometryPrinters.h"

#include <gtest/gtest.h>
#include <xcb/xcb_icccm.h>

#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qb {
namespace {

std::string edidBlock(uint16_t vendorBigEndian, uint16_t product, uint32_t serial) {
    std::string e(128, '\0');
    const unsigned char header[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    for (int i = 0; i < 8; ++i) e[size_t(i)] = char(header[i]);
    e[8] = char(vendorBigEndian >> 8);
    e[9] = char(vendorBigEndian & 0xFF);
    e[10] = char(product & 0xFF);
    e[11] = char(product >> 8);
    for (int i = 0; i < 4; ++i) e[size_t(12 + i)] = char((serial >> (8 * i)) & 0xFF);
    return e;
}

TEST(X11ValuesTests, EdidNumbersAreReadFromAnEdidBlockOnly) {
    auto n = parseEdid(edidBlock(0x10AC, 0xA0C5, 0x4C4D3030));
    EXPECT_EQ(n.vendor, 0x10ACu);
    EXPECT_EQ(n.model, 0xA0C5u);
    EXPECT_EQ(n.serial, 0x4C4D3030u);
    std::string broken = edidBlock(0x10AC, 1, 2);
    broken[0] = 1;
    EXPECT_EQ(parseEdid(broken).vendor, 0u) << "not an EDID header";
    EXPECT_EQ(parseEdid(edidBlock(0x10AC, 1, 2).substr(0, 100)).vendor, 0u) << "too short";
}

TEST(X11ValuesTests, MonitorUUIDsFollowTheEdidElseTheOutputName) {
    std::string edid = edidBlock(0x10AC, 0xA0C5, 7);
    EXPECT_EQ(monitorUUID(edid, "DP-1"), monitorUUID(edid, "HDMI-2")) << "the same monitor on another port";
    EXPECT_NE(monitorUUID(edid, "DP-1"), monitorUUID(edidBlock(0x10AC, 0xA0C5, 8), "DP-1"));
    EXPECT_EQ(monitorUUID("", "DP-1"), monitorUUID("", "DP-1"));
    EXPECT_NE(monitorUUID("", "DP-1"), monitorUUID("", "DP-2"));
    std::string text = monitorUUID("", "eDP-1");
    ASSERT_EQ(text.size(), 36u);
    EXPECT_EQ(text[14], '5') << "a name-based UUID";
    for (char c : text) EXPECT_FALSE(c >= 'a' && c <= 'f') << "upper case";
    EXPECT_TRUE(isBuiltinOutputName("eDP-1"));
    EXPECT_TRUE(isBuiltinOutputName("LVDS1"));
    EXPECT_TRUE(isBuiltinOutputName("DSI-1"));
    EXPECT_FALSE(isBuiltinOutputName("DP-1"));
}

TEST(X11ValuesTests, StrutsCutOnlyTheMonitorsTheyLieOn) {
    const Size root{3360, 1080};
    const Rect left(0, 0, 1920, 1080), right(1920, 180, 1440, 900);
    struct Case {
        const char* what;
        std::vector<uint32_t> strut;
        Rect leftVisible, rightVisible;
    };
    const Case cases[] = {
        {"a top panel over the left monitor", {0, 0, 30, 0, 0, 0, 0, 0, 0, 1919, 0, 0}, {0, 30, 1920, 1050}, right},
        {"a top panel over the right monitor, below the root's top", {0, 0, 210, 0, 0, 0, 0, 0, 1920, 3359, 0, 0},
         left, {1920, 210, 1440, 870}},
        {"a bottom dock across both", {0, 0, 0, 48, 0, 0, 0, 0, 0, 0, 0, 3359}, {0, 0, 1920, 1032}, {1920, 180, 1440, 852}},
        {"a left bar", {64, 0, 0, 0, 0, 1079, 0, 0, 0, 0, 0, 0}, {64, 0, 1856, 1080}, right},
        {"a right bar on the right monitor's height", {0, 40, 0, 0, 0, 0, 200, 1000, 0, 0, 0, 0}, left,
         {1920, 180, 1400, 900}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(subtractStruts(left, {c.strut}, root), c.leftVisible);
        EXPECT_EQ(subtractStruts(right, {c.strut}, root), c.rightVisible);
    }
    EXPECT_EQ(subtractStruts(left, {{0, 0, 2000, 0, 0, 0, 0, 0, 0, 1919, 0, 0}}, root), left)
        << "a strut that would leave nothing is ignored";
}

// Two heads of different heights: a strut's numbers are measured from the root's edges, so a
// panel on the shorter head may name a strip of the taller one. The place a dock covers at
// a head's edge says which head loses what.
TEST(X11ValuesTests, AHeadLosesWhatADockCoversAtItsEdgeWhereTheNumbersSayOtherwise) {
    const Size root{3360, 1080};
    const Rect tall(0, 0, 1920, 1080), shorter(1920, 0, 1440, 900);
    const std::vector<Rect> heads{tall, shorter};
    using Numbers = std::optional<std::vector<uint32_t>>;
    const Numbers bottom26 = std::vector<uint32_t>{0, 0, 0, 26};
    struct Case {
        const char* what;
        X11Reservation reservation;
        Rect tallVisible, shorterVisible;
    };
    const Case cases[] = {
        {"a taskbar on the shorter head, its strut measured from the taller root",
         {std::nullopt, bottom26, Rect(1920, 874, 1440, 26)}, tall, {1920, 0, 1440, 874}},
        {"the same strut where the place is not known: the numbers as they stand",
         {std::nullopt, bottom26, std::nullopt}, {0, 0, 1920, 1054}, shorter},
        {"a dock away from every head's edge: the numbers as they stand",
         {std::nullopt, bottom26, Rect(500, 500, 300, 26)}, {0, 0, 1920, 1054}, shorter},
        {"a dock whose numbers and place agree",
         {std::vector<uint32_t>{0, 0, 0, 40, 0, 0, 0, 0, 0, 0, 0, 1919}, std::nullopt, Rect(0, 1040, 1920, 40)},
         {0, 0, 1920, 1040}, shorter},
        {"a dock on the shorter head whose numbers are measured rightly from the root",
         {std::vector<uint32_t>{0, 0, 0, 1080 - 900 + 26, 0, 0, 0, 0, 0, 0, 1920, 3359}, std::nullopt,
          Rect(1920, 874, 1440, 26)},
         tall, {1920, 0, 1440, 874}},
        {"a dock that draws more than it reserves (room for its zoom)",
         {std::vector<uint32_t>{0, 0, 0, 40, 0, 0, 0, 0, 0, 0, 0, 1919}, std::nullopt, Rect(0, 1000, 1920, 80)},
         {0, 0, 1920, 1040}, shorter},
        {"a panel along both heads' tops", {std::nullopt, std::vector<uint32_t>{0, 0, 30, 0}, Rect(0, 0, 3360, 30)},
         {0, 30, 1920, 1050}, {1920, 30, 1440, 870}},
        {"a bar at the shorter head's right edge", {std::nullopt, std::vector<uint32_t>{0, 64, 0, 0}, Rect(3296, 0, 64, 900)},
         tall, {1920, 0, 1376, 900}},
        {"a bar at the taller head's left edge", {std::nullopt, std::vector<uint32_t>{64, 0, 0, 0}, Rect(0, 0, 64, 1080)},
         {64, 0, 1856, 1080}, shorter},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(headVisibleFrame(tall, heads, {c.reservation}, std::nullopt, root), c.tallVisible);
        EXPECT_EQ(headVisibleFrame(shorter, heads, {c.reservation}, std::nullopt, root), c.shorterVisible);
    }
    // Without any reservation the work area is the only word; with one it is not.
    const Rect area(0, 0, 3360, 1050);
    EXPECT_EQ(headVisibleFrame(tall, heads, {}, area, root), Rect(0, 0, 1920, 1050));
    EXPECT_EQ(headVisibleFrame(tall, heads, {cases[0].reservation}, area, root), tall);
}

TEST(X11ValuesTests, VirtualKeyCodesHaveTheirKeySymbols) {
    struct Case {
        uint32_t keyCode;
        std::optional<xcb_keysym_t> keysym;
        std::optional<std::string> text;
    };
    const Case cases[] = {
        {0, 'a', "a"},       {18, '1', "1"},        {23, '5', "5"},           {10, 0xa7, "§"},
        {50, '`', "`"},      {42, '\\', "\\"},      {36, 0xff0d, std::nullopt}, {49, ' ', " "},
        {123, 0xff51, std::nullopt}, {126, 0xff52, std::nullopt}, {122, 0xffbe, std::nullopt},
        {90, 0xffd1, std::nullopt},  {83, 0xffb1, "1"}, {67, 0xffaa, "*"},     {52, std::nullopt, std::nullopt},
        {200, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keyCode);
        EXPECT_EQ(keysymForKeyCode(c.keyCode), c.keysym);
        if (c.keysym) {
            EXPECT_EQ(keysymText(*c.keysym), c.text);
        }
    }
    EXPECT_EQ(keysymText(0x010020AC), "€") << "a Unicode key symbol";
    EXPECT_EQ(keysymText(0xe9), "é");
}

TEST(X11ValuesTests, KeySymbolsAndModifierMasksTurnIntoTheProgramsCodesAndFlags) {
    EXPECT_EQ(keyCodeForKeysym('a'), 0u);
    EXPECT_EQ(keyCodeForKeysym('A'), 0u) << "either case";
    EXPECT_EQ(keyCodeForKeysym('1'), 18u);
    EXPECT_EQ(keyCodeForKeysym(0xff0d), 36u);  // Return
    EXPECT_EQ(keyCodeForKeysym(0xff51), 123u);  // Left
    EXPECT_EQ(keyCodeForKeysym(0xffe3), 59u);  // Control_L
    EXPECT_EQ(keyCodeForKeysym(0xffec), 54u);  // Super_R
    EXPECT_EQ(keyCodeForKeysym(0x1000), std::nullopt);
    for (uint32_t code = 0; code < 128; ++code) {
        if (auto sym = keysymForKeyCode(code)) {
            EXPECT_EQ(keyCodeForKeysym(*sym), code) << code;
        }
    }
    EXPECT_EQ(eventFlags(XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_4 | XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2),
              kEventFlagShift | kEventFlagCommand);
    EXPECT_EQ(eventFlags(XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1), kEventFlagControl | kEventFlagOption);
}

} // namespace
} // namespace qb

namespace qb {
namespace {

TEST(X11ValuesTests, TheSizeAWindowAcceptsFollowsItsLimitsAndSteps) {
    struct Case {
        const char* name;
        X11SizeLimits limits;
        Size wanted, accepted;
    } cases[] = {
        {"free", {}, {640.4, 480.6}, {640, 481}},
        {"steps from the base", {std::nullopt, std::nullopt, Size{7, 13}, Size{4, 4}}, {960, 1000}, {956, 992}},
        {"steps from the minimum without a base", {Size{10, 10}, std::nullopt, Size{6, 6}, std::nullopt},
         {103, 103}, {100, 100}},
        {"below the minimum", {Size{300, 200}, std::nullopt, std::nullopt, std::nullopt}, {100, 100}, {300, 200}},
        {"above the maximum", {std::nullopt, Size{500, 400}, std::nullopt, std::nullopt}, {900, 900}, {500, 400}},
        {"steps never below the minimum", {Size{100, 100}, std::nullopt, Size{30, 30}, Size{5, 5}}, {110, 110},
         {125, 125}},
    };
    for (const Case& c : cases) EXPECT_EQ(c.limits.acceptable(c.wanted), c.accepted) << c.name;
}

} // namespace
} // namespace qb

namespace qb {
namespace {

TEST(X11ValuesTests, TheVisibleFrameIsTheClientWithTheWindowManagersFrameLessTheClientsOwnMargins) {
    const Rect client(100, 200, 600, 400);
    struct Case {
        const char* what;
        std::optional<std::vector<uint32_t>> frame, margins;
        Rect visible;
    };
    const Case cases[] = {
        {"decorated by the window manager", std::vector<uint32_t>{1, 1, 22, 4}, std::nullopt, {99, 178, 602, 426}},
        {"decorated by itself, with shadows", std::vector<uint32_t>{0, 0, 0, 0}, std::vector<uint32_t>{61, 61, 55, 67},
         {161, 255, 478, 278}},
        {"neither told", std::nullopt, std::nullopt, client},
        {"a short value is none", std::vector<uint32_t>{5, 5}, std::vector<uint32_t>{9}, client},
        {"both", std::vector<uint32_t>{2, 2, 2, 2}, std::vector<uint32_t>{10, 10, 10, 10}, {108, 208, 584, 384}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(grownBy(client, visibleExtents(parseFrameExtents(c.frame), parseFrameExtents(c.margins))), c.visible);
    }
}

TEST(X11ValuesTests, AStrutIsThePartialOneElseTheOlderOneAlongWholeEdges) {
    const Size root{3360, 1080};
    const std::vector<uint32_t> partial{0, 0, 30, 0, 0, 0, 0, 0, 1920, 3359, 0, 0};
    EXPECT_EQ(parseStrut(partial, std::vector<uint32_t>{0, 0, 0, 26}, root), partial) << "the partial one wins";
    EXPECT_EQ(parseStrut(std::nullopt, std::vector<uint32_t>{0, 0, 0, 26}, root),
              (std::vector<uint32_t>{0, 0, 0, 26, 0, 1079, 0, 1079, 0, 3359, 0, 3359}));
    EXPECT_EQ(parseStrut(std::vector<uint32_t>{1, 2, 3}, std::nullopt, root), std::nullopt) << "too short";
    EXPECT_EQ(parseStrut(std::nullopt, std::nullopt, root), std::nullopt);
}

TEST(X11ValuesTests, TheWorkAreaCountsWhereNoWindowReservesAnythingByAStrut) {
    const Size root{3360, 1080};
    const Rect left(0, 0, 1920, 1080), right(1920, 0, 1440, 900);
    const Rect area(0, 0, 3360, 1054);
    const std::vector<uint32_t> bottomOfLeft{0, 0, 0, 26, 0, 0, 0, 0, 0, 0, 0, 1919};
    struct Case {
        const char* what;
        std::vector<std::vector<uint32_t>> struts;
        std::optional<Rect> area;
        Rect leftUsable, rightUsable;
    };
    const Case cases[] = {
        {"the work area alone", {}, area, {0, 0, 1920, 1054}, right},
        {"struts say where: the one rectangle does not", {bottomOfLeft}, Rect(0, 0, 3360, 800), {0, 0, 1920, 1054},
         right},
        {"no work area", {}, std::nullopt, left, right},
        {"a work area beside the monitor changes nothing", {}, Rect(4000, 0, 100, 100), left, right},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(usableFrame(left, c.struts, c.area, root), c.leftUsable);
        EXPECT_EQ(usableFrame(right, c.struts, c.area, root), c.rightUsable);
    }
    // Four numbers a desktop: the current one's.
    const std::vector<uint32_t> areas{0, 0, 100, 100, 0, 30, 3360, 1050};
    EXPECT_EQ(workAreaOf(areas, std::vector<uint32_t>{1}), Rect(0, 30, 3360, 1050));
    EXPECT_EQ(workAreaOf(areas, std::nullopt), Rect(0, 0, 100, 100));
    EXPECT_EQ(workAreaOf(std::vector<uint32_t>{0, 0, 0, 0}, std::nullopt), std::nullopt) << "an empty area is none";
    EXPECT_EQ(workAreaOf(std::nullopt, std::vector<uint32_t>{0}), std::nullopt);
}

TEST(X11ValuesTests, AWindowIsOnTheCurrentDesktopOnAllOrWhereDesktopsAreNotTold) {
    using V = std::optional<std::vector<uint32_t>>;
    struct Case {
        V window, current;
        bool shown;
    };
    const Case cases[] = {
        {V{{1}}, V{{1}}, true},          {V{{2}}, V{{1}}, false},   {V{{0xFFFFFFFFu}}, V{{3}}, true},
        {std::nullopt, V{{1}}, true},    {V{{2}}, std::nullopt, true}, {V{std::vector<uint32_t>{}}, V{{1}}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(onDesktop(c.window, c.current), c.shown)
            << ::testing::PrintToString(c.window) << " on " << ::testing::PrintToString(c.current);
}

TEST(X11ValuesTests, APositionCorrectionIsLearntForEachWindowAndDroppedWhenItStopsHolding) {
    X11PositionCorrections corrections;
    const xcb_window_t a = 0x400001, b = 0x600001;
    const Rect asked(100, 100, 400, 300);
    // A lands two pixels right and one down: corrected from then on, for A alone.
    EXPECT_TRUE(corrections.landed(a, asked, Rect(102, 101, 400, 300)));
    EXPECT_EQ(corrections.offset(a), (Point{-2, -1}));
    EXPECT_EQ(corrections.offset(b), (Point{0, 0}));
    corrections.retried(a, asked, asked);
    EXPECT_EQ(corrections.offset(a), (Point{-2, -1})) << "it held";
    // Not a constant few pixels: nothing learnt.
    EXPECT_FALSE(corrections.landed(b, asked, Rect(110, 100, 400, 300)));
    EXPECT_FALSE(corrections.landed(b, asked, Rect(101, 100, 380, 300))) << "another size";
    EXPECT_FALSE(corrections.landed(b, asked, asked));
    EXPECT_EQ(corrections.offset(b), (Point{0, 0}));
    // The window manager stops putting A off: the correction now puts it off the other way,
    // and is mended away.
    EXPECT_TRUE(corrections.landed(a, asked, Rect(98, 99, 400, 300)));
    EXPECT_EQ(corrections.offset(a), (Point{0, 0}));
    // A correction after which the request sent again is off still is dropped.
    EXPECT_TRUE(corrections.landed(b, asked, Rect(103, 100, 400, 300)));
    corrections.retried(b, asked, Rect(140, 100, 400, 300));
    EXPECT_EQ(corrections.offset(b), (Point{0, 0}));
}

} // namespace
} // namespace qb

namespace qb {
namespace {

// Atom numbers of the test's own, each name its number as first asked for.
struct TableAtoms {
    std::map<std::string, xcb_atom_t> numbers;
    xcb_atom_t operator()(const std::string& name) {
        return numbers.try_emplace(name, xcb_atom_t(500 + numbers.size())).first->second;
    }
};

X11PropertyValue cardinalValue(const std::vector<uint32_t>& items, xcb_atom_t type = XCB_ATOM_CARDINAL) {
    X11PropertyValue v{type, 32, std::string(items.size() * 4, '\0')};
    if (!items.empty()) std::memcpy(v.data.data(), items.data(), v.data.size());
    return v;
}

X11PropertyValue textValue(const std::string& text, xcb_atom_t type = XCB_ATOM_STRING) {
    return X11PropertyValue{type, 8, text};
}

struct PropertyTableFixture {
    TableAtoms atoms;
    X11PropertyTable table{[this](const std::string& name) { return atoms(name); }};
    xcb_atom_t operator[](const std::string& name) { return atoms(name); }
};

using PropRecord = X11WindowRecord;

TEST(X11ValuesTests, EachPropertyFillsOnlyItsOwnFieldAndAMissingOrMalformedValueEmptiesIt) {
    PropertyTableFixture f;
    const xcb_atom_t dialog = f["_NET_WM_WINDOW_TYPE_DIALOG"], fullscreen = f["_NET_WM_STATE_FULLSCREEN"],
                     above = f["_NET_WM_STATE_ABOVE"], takeFocus = f["WM_TAKE_FOCUS"];
    const std::vector<uint32_t> hints{XCB_ICCCM_SIZE_HINT_P_MIN_SIZE, 0, 0, 0, 0, 365, 496, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const std::vector<uint32_t> partial{0, 0, 0, 26, 0, 0, 0, 0, 0, 0, 0, 1365};

    // What every value below says, each in its own field.
    PropRecord every;
    every.pid = 4242;
    every.instance = "xterm";
    every.windowClass = "XTerm";
    every.netName = "Notes — draft";
    every.name = "Caf\xC3\xA9";  // sent as Latin-1
    every.declaredType = X11WindowType::dialog;
    every.transientFor = 0x600001;
    every.states = {fullscreen, above};
    every.frameExtents = X11FrameExtents{1, 2, 22, 4};
    every.clientMargins = X11FrameExtents{61, 61, 55, 67};
    every.sizeLimits = X11SizeLimits{Size{365, 496}, std::nullopt, std::nullopt, std::nullopt};
    every.input = false;
    every.protocols = {takeFocus};
    every.strutPartial = partial;
    every.strut = std::vector<uint32_t>{0, 0, 0, 26};
    every.desktop = 2;
    every.clientMachine = "workstation";
    every.applicationID = "org.example.Notes";
    every.clientList = std::vector<xcb_window_t>{0x400001, 0x600001};
    every.clientListStacking = std::vector<xcb_window_t>{0x600001, 0x400001};
    every.activeWindow = 0x400001;
    every.supported = {fullscreen, dialog};
    every.workAreas = std::vector<uint32_t>{0, 0, 1366, 742};
    every.currentDesktop = 1;

    struct Case {
        const char* atom;
        X11PropertyValue value;
        std::function<void(PropRecord& to, const PropRecord& from)> field;  // copies the property's field(s)
        std::vector<X11PropertyValue> malformed;
    };
    const auto text32 = cardinalValue({0x41424344});  // a text property sent as numbers
    const std::vector<Case> cases{
        {"_NET_WM_PID", cardinalValue({4242}), [](PropRecord& t, const PropRecord& s) { t.pid = s.pid; },
         {cardinalValue({}), cardinalValue({0}), cardinalValue({0x80000000u}), textValue("4242")}},
        {"WM_CLASS", textValue(std::string("xterm\0XTerm\0", 12)),
         [](PropRecord& t, const PropRecord& s) { t.instance = s.instance, t.windowClass = s.windowClass; },
         {textValue("xterm"), textValue(std::string("\0\0", 2)), text32}},
        {"_NET_WM_NAME", textValue("Notes — draft", 600), [](PropRecord& t, const PropRecord& s) { t.netName = s.netName; },
         {text32}},
        {"WM_NAME", textValue("Caf\xE9"), [](PropRecord& t, const PropRecord& s) { t.name = s.name; }, {text32}},
        {"_NET_WM_WINDOW_TYPE", cardinalValue({12345, dialog}, XCB_ATOM_ATOM),
         [](PropRecord& t, const PropRecord& s) { t.declaredType = s.declaredType; },
         {cardinalValue({}, XCB_ATOM_ATOM), textValue("dialog")}},
        {"WM_TRANSIENT_FOR", cardinalValue({0x600001}, XCB_ATOM_WINDOW),
         [](PropRecord& t, const PropRecord& s) { t.transientFor = s.transientFor; },
         {cardinalValue({0}, XCB_ATOM_WINDOW), cardinalValue({}, XCB_ATOM_WINDOW)}},
        {"_NET_WM_STATE", cardinalValue({fullscreen, above}, XCB_ATOM_ATOM),
         [](PropRecord& t, const PropRecord& s) { t.states = s.states; }, {textValue("fullscreen")}},
        {"_NET_FRAME_EXTENTS", cardinalValue({1, 2, 22, 4}),
         [](PropRecord& t, const PropRecord& s) { t.frameExtents = s.frameExtents; }, {cardinalValue({1, 2, 22}), text32}},
        {"_GTK_FRAME_EXTENTS", cardinalValue({61, 61, 55, 67}),
         [](PropRecord& t, const PropRecord& s) { t.clientMargins = s.clientMargins; }, {cardinalValue({61})}},
        {"WM_NORMAL_HINTS", cardinalValue(hints), [](PropRecord& t, const PropRecord& s) { t.sizeLimits = s.sizeLimits; },
         {cardinalValue(std::vector<uint32_t>(hints.begin(), hints.begin() + 14)), textValue("hints")}},
        {"WM_HINTS", cardinalValue({XCB_ICCCM_WM_HINT_INPUT, 0}), [](PropRecord& t, const PropRecord& s) { t.input = s.input; },
         {cardinalValue({XCB_ICCCM_WM_HINT_INPUT}), cardinalValue({0, 0})}},
        {"WM_PROTOCOLS", cardinalValue({takeFocus}, XCB_ATOM_ATOM),
         [](PropRecord& t, const PropRecord& s) { t.protocols = s.protocols; }, {textValue("WM_TAKE_FOCUS")}},
        {"_NET_WM_STRUT_PARTIAL", cardinalValue(partial),
         [](PropRecord& t, const PropRecord& s) { t.strutPartial = s.strutPartial; },
         {cardinalValue(std::vector<uint32_t>(partial.begin(), partial.begin() + 11))}},
        {"_NET_WM_STRUT", cardinalValue({0, 0, 0, 26}), [](PropRecord& t, const PropRecord& s) { t.strut = s.strut; },
         {cardinalValue({0, 0, 26})}},
        {"_NET_WM_DESKTOP", cardinalValue({2}), [](PropRecord& t, const PropRecord& s) { t.desktop = s.desktop; },
         {cardinalValue({})}},
        {"WM_CLIENT_MACHINE", textValue(std::string("workstation\0", 12)),
         [](PropRecord& t, const PropRecord& s) { t.clientMachine = s.clientMachine; }, {text32}},
        {"_GTK_APPLICATION_ID", textValue("org.example.Notes", 600),
         [](PropRecord& t, const PropRecord& s) { t.applicationID = s.applicationID; }, {textValue("", 600), text32}},
        {"_NET_CLIENT_LIST", cardinalValue({0x400001, 0x600001}, XCB_ATOM_WINDOW),
         [](PropRecord& t, const PropRecord& s) { t.clientList = s.clientList; }, {textValue("list")}},
        {"_NET_CLIENT_LIST_STACKING", cardinalValue({0x600001, 0x400001}, XCB_ATOM_WINDOW),
         [](PropRecord& t, const PropRecord& s) { t.clientListStacking = s.clientListStacking; }, {textValue("list")}},
        {"_NET_ACTIVE_WINDOW", cardinalValue({0x400001}, XCB_ATOM_WINDOW),
         [](PropRecord& t, const PropRecord& s) { t.activeWindow = s.activeWindow; },
         {cardinalValue({0}, XCB_ATOM_WINDOW), cardinalValue({}, XCB_ATOM_WINDOW)}},
        {"_NET_SUPPORTED", cardinalValue({fullscreen, dialog}, XCB_ATOM_ATOM),
         [](PropRecord& t, const PropRecord& s) { t.supported = s.supported; }, {textValue("supported")}},
        {"_NET_WORKAREA", cardinalValue({0, 0, 1366, 742}), [](PropRecord& t, const PropRecord& s) { t.workAreas = s.workAreas; },
         {textValue("area")}},
        {"_NET_CURRENT_DESKTOP", cardinalValue({1}), [](PropRecord& t, const PropRecord& s) { t.currentDesktop = s.currentDesktop; },
         {cardinalValue({})}},
    };
    ASSERT_EQ(cases.size(), kX11PropertyCount) << "every property the table reads has its case";

    PropRecord all;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.atom);
        ASSERT_TRUE(f.table.propertyOf(f[c.atom])) << "read by the table";
        PropRecord alone, want;
        EXPECT_TRUE(f.table.apply(alone, f[c.atom], c.value));
        c.field(want, every);
        EXPECT_TRUE(alone == want) << "the value fills its own field and no other";
        f.table.apply(all, f[c.atom], c.value);
    }
    ASSERT_TRUE(all == every);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.atom);
        PropRecord emptied = every;
        c.field(emptied, PropRecord{});
        PropRecord deleted = all;
        f.table.apply(deleted, f[c.atom], std::nullopt);
        EXPECT_TRUE(deleted == emptied) << "a deleted property empties its field alone";
        for (size_t i = 0; i < c.malformed.size(); ++i) {
            SCOPED_TRACE("malformed value " + std::to_string(i));
            PropRecord bad = all;
            f.table.apply(bad, f[c.atom], c.malformed[i]);
            EXPECT_TRUE(bad == emptied) << "what the parser cannot read leaves the field empty";
        }
        f.table.apply(deleted, f[c.atom], c.value);
        EXPECT_TRUE(deleted == every) << "read again, it is back";
    }

    // An atom the table does not read changes nothing.
    PropRecord untouched = all;
    EXPECT_FALSE(f.table.apply(untouched, f["QB_SOMETHING_ELSE"], cardinalValue({1, 2, 3, 4})));
    EXPECT_FALSE(f.table.apply(untouched, xcb_atom_t(XCB_ATOM_NONE), std::nullopt));
    EXPECT_TRUE(untouched == all);
}

TEST(X11ValuesTests, TheTableKeepsOtherClientsTextsBoundedAndReadsNoFurtherThanAValueGoes) {
    PropertyTableFixture f;
    PropRecord r;
    // Texts: valid UTF-8, and 4 KiB of a title, 256 bytes of a class.
    f.table.apply(r, f["_NET_WM_NAME"], textValue(std::string(5000, 'a'), 600));
    EXPECT_EQ(r.netName, std::string(4096, 'a'));
    f.table.apply(r, f["WM_NAME"], textValue("ok\xFF", 600));
    EXPECT_EQ(r.name, "ok\xEF\xBF\xBD") << "not Latin-1: a byte that starts nothing is replaced";
    f.table.apply(r, f["WM_CLASS"], textValue(std::string("i\0", 2) + std::string(300, 'C'), 31));
    EXPECT_EQ(r.windowClass, std::string(256, 'C'));
    // A 32-bit value whose length is no whole number of items: the last bytes are left.
    X11PropertyValue ragged = cardinalValue({7, 8});
    ragged.data.resize(7);
    f.table.apply(r, f["_NET_WM_STATE"], ragged);
    EXPECT_EQ(r.states, std::vector<xcb_atom_t>{7});
    f.table.apply(r, f["_NET_FRAME_EXTENTS"], [] {
        X11PropertyValue v = cardinalValue({1, 2, 3, 4});
        v.data.resize(15);
        return v;
    }());
    EXPECT_EQ(r.frameExtents, std::nullopt) << "three whole numbers are too few";
    // A longer strut than its twelve numbers keeps those.
    std::vector<uint32_t> thirteen(13, 5);
    f.table.apply(r, f["_NET_WM_STRUT_PARTIAL"], cardinalValue(thirteen));
    EXPECT_EQ(r.strutPartial, std::vector<uint32_t>(12, 5));
    // The window types: the first this program knows wins; one it knows none of is `other`.
    struct TypeCase {
        std::vector<std::string> types;
        X11WindowType type;
    };
    const TypeCase types[] = {
        {{"_KDE_NET_WM_WINDOW_TYPE_OVERRIDE", "_NET_WM_WINDOW_TYPE_DOCK", "_NET_WM_WINDOW_TYPE_NORMAL"}, X11WindowType::dock},
        {{"_NET_WM_WINDOW_TYPE_TOOLBAR"}, X11WindowType::utility},
        {{"_NET_WM_WINDOW_TYPE_DESKTOP"}, X11WindowType::desktop},
        {{"_NET_WM_WINDOW_TYPE_SPLASH", "_NET_WM_WINDOW_TYPE_DIALOG"}, X11WindowType::splash},
        {{"_KDE_NET_WM_WINDOW_TYPE_OVERRIDE"}, X11WindowType::other},
    };
    for (const auto& c : types) {
        std::vector<uint32_t> atoms;
        for (const auto& name : c.types) atoms.push_back(f[name]);
        f.table.apply(r, f["_NET_WM_WINDOW_TYPE"], cardinalValue(atoms, XCB_ATOM_ATOM));
        EXPECT_EQ(r.declaredType, c.type) << c.types.front();
    }
}

// The window manager lists its clients again after each change: what came is told in the new
// list's order, what went in the old one's; a list merely reordered changes nothing.
TEST(X11ValuesTests, AClientListReadAgainTellsTheWindowsThatCameAndWent) {
    using L = std::vector<xcb_window_t>;
    X11ClientList list;
    struct Step {
        L now, added, removed;
    };
    const Step steps[] = {
        {{0x400001, 0x600001}, {0x400001, 0x600001}, {}},
        {{0x600001, 0x400001}, {}, {}},
        {{0x600001, 0x800001, 0x400001, 0xa00001}, {0x800001, 0xa00001}, {}},
        {{0xa00001, 0xc00001}, {0xc00001}, {0x600001, 0x800001, 0x400001}},
        {{}, {}, {0xa00001, 0xc00001}},
    };
    for (const Step& step : steps) {
        const X11ClientList::Change change = list.update(step.now);
        EXPECT_EQ(change.added, step.added) << ::testing::PrintToString(step.now);
        EXPECT_EQ(change.removed, step.removed) << ::testing::PrintToString(step.now);
        EXPECT_EQ(change.empty(), step.added.empty() && step.removed.empty());
        EXPECT_EQ(list.known(), step.now);
    }
}

// The clients stack as their frames do among the root's children, whatever the window
// manager's list says; one whose frame is not there goes below, and two of one frame keep the
// list's order.
TEST(X11ValuesTests, TheClientsStackAsTheServerStacksTheirFrames) {
    using L = std::vector<xcb_window_t>;
    const std::map<xcb_window_t, xcb_window_t> frames{{0xa1, 0xf1}, {0xa2, 0xf2}, {0xa3, 0xf3}, {0xa4, 0xf3}};
    auto frameOf = [&](xcb_window_t w) -> std::optional<xcb_window_t> {
        auto it = frames.find(w);
        return it == frames.end() ? std::nullopt : std::optional<xcb_window_t>(it->second);
    };
    struct Case {
        L listed, children, expected;
    };
    const Case cases[] = {
        {{0xa1, 0xa2}, {0x10, 0xf1, 0xf2, 0x11}, {0xa1, 0xa2}},
        {{0xa1, 0xa2}, {0xf2, 0x10, 0xf1}, {0xa2, 0xa1}},  // the list is behind a raise
        {{0xa1, 0xa5, 0xa2}, {0xf2, 0xf1}, {0xa5, 0xa2, 0xa1}},
        {{0xa4, 0xa1, 0xa3}, {0xf3, 0xf1}, {0xa4, 0xa3, 0xa1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(stackedByFrames(c.listed, c.children, frameOf), c.expected) << ::testing::PrintToString(c.children);
}

// Only an event that puts a client's frame elsewhere in the stacking order has the order read
// again: not a move or a resize in place, nor a restack of a window that is no client's frame;
// the latter are followed all the same, so that a later restack of a frame is told.
TEST(X11ValuesTests, OnlyARestackOfAClientsFrameAsksForTheOrderAgain) {
    using L = std::vector<xcb_window_t>;
    const xcb_window_t none = XCB_WINDOW_NONE, f1 = 0xf1, f2 = 0xf2, f3 = 0xf3, menu = 0x10;
    X11RootStacking stacking;
    stacking.reset({f1, menu, f2, f3}, {f1, f2, f3});
    struct Step {
        const char* what;
        std::function<bool()> event;
        bool restacked;
        L children;
    };
    const Step steps[] = {
        {"a frame moved in place", [&] { return stacking.configured(f2, menu); }, false, {f1, menu, f2, f3}},
        {"the bottom frame resized", [&] { return stacking.configured(f1, none); }, false, {f1, menu, f2, f3}},
        {"a menu raised", [&] { return stacking.configured(menu, f3); }, false, {f1, f2, f3, menu}},
        // Right above the menu, as it was when first read, but over the third frame now.
        {"a frame raised over the menu", [&] { return stacking.configured(f2, menu); }, true, {f1, f3, menu, f2}},
        {"a frame lowered to the bottom", [&] { return stacking.configured(f3, none); }, true, {f3, f1, menu, f2}},
        {"a window created", [&] { stacking.added(0x20); return false; }, false, {f3, f1, menu, f2, 0x20}},
        {"the menu destroyed", [&] { stacking.removed(menu); return false; }, false, {f3, f1, f2, 0x20}},
        {"a frame circulated to the top", [&] { return stacking.circulated(f1, true); }, true, {f3, f2, 0x20, f1}},
        {"a window circulated to the bottom", [&] { return stacking.circulated(0x20, false); }, false, {0x20, f3, f2, f1}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        EXPECT_EQ(step.event(), step.restacked);
        EXPECT_EQ(stacking.children(), step.children);
    }
}

} // namespace
} // namespace qb
