#pragma once
// The X server's own answers, read in the plainest way, for tests to compare the
// program's services with; and synthetic key presses through XTest.
#include "Platform/Types.h"

#include <xcb/xcb.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qb::test {

class RawX {
public:
    explicit RawX(const std::string& display);
    ~RawX();
    xcb_connection_t* c() const { return c_; }
    xcb_window_t root() const { return root_; }
    xcb_atom_t atom(const char* name);
    std::vector<uint32_t> cardinals(xcb_window_t window, const char* property);
    // The client area in root coordinates.
    std::optional<Rect> clientRect(xcb_window_t window);
    // The outer frame: the client area grown by "_NET_FRAME_EXTENTS".
    std::optional<Rect> outerRect(xcb_window_t window);
    std::optional<xcb_window_t> activeWindow();
    // The window the server has the keyboard focus in.
    xcb_window_t inputFocus();
    // Asks the window manager to activate the window, as a pager would.
    void activate(xcb_window_t window);
    // Asks the window manager to raise the window over the others without the focus, as a
    // pager does.
    void raise(xcb_window_t window);
    // The managed window on top of the stacking order.
    std::optional<xcb_window_t> topmost();
    // The managed client whose title begins with the text; none when there is none.
    xcb_window_t clientTitled(const std::string& prefix);
    // A grey desktop, so that a black box or a dim shows wherever no window lies: the root's
    // own background, and a grey wallpaper named on the root for a compositing manager that
    // paints the desktop from that (xfwm4's: black without one). The picture lives as long as
    // the connection.
    void greyDesktop();
    // Presses and releases the key symbol with the modifier key symbols held, through XTest.
    void pressChord(uint32_t keysym, const std::vector<uint32_t>& modifierKeysyms);
    // Presses the key symbols in order and keeps them down, as a hand holds a chord; and lets
    // them go, the last first.
    void holdKeys(const std::vector<uint32_t>& keysyms);
    void releaseKeys(const std::vector<uint32_t>& keysyms);
    // The first key code that types the key symbol (0 when none does).
    xcb_keycode_t keycode(uint32_t keysym);
    void sync();
    // The key symbols of the key code (the core map's row, trailing NoSymbol kept).
    std::vector<uint32_t> keySymbols(xcb_keycode_t code);
    // Gives the key code these key symbols through the core keyboard map; every client
    // hears of it as a mapping change.
    void setKeySymbols(xcb_keycode_t code, const std::vector<uint32_t>& symbols);
    // A key code that types nothing in the current map (0 when every code has symbols).
    xcb_keycode_t unusedKeycode();

private:
    void askWindowManager(xcb_window_t window, const char* type, uint32_t data2 = 0);

    xcb_connection_t* c_ = nullptr;
    xcb_window_t root_ = 0;
};

// The keyboard focus of one window as the server reports it to a connection of its own:
// how often a keyboard grab (a hot key's, a menu's) took it away and gave it back. A grab
// is known to be active once it took the focus more often than it gave it back. And the
// keys the window was given, as its own program would read them.
class GrabWatch {
public:
    GrabWatch(const std::string& display, xcb_window_t window);
    ~GrabWatch();
    GrabWatch(const GrabWatch&) = delete;
    GrabWatch& operator=(const GrabWatch&) = delete;
    // The counts so far (reading the events that came in).
    int taken();
    int givenBack();
    // The presses of the key code the window was given.
    int presses(xcb_keycode_t code);

private:
    void read();
    xcb_connection_t* c_ = nullptr;
    int taken_ = 0, givenBack_ = 0;
    std::vector<xcb_keycode_t> pressed_;
};

// The key presses the server handles, whichever client they go to (read through RECORD): a
// key held down counts again at each of its repeats.
class KeyPressRecord {
public:
    explicit KeyPressRecord(const std::string& display);
    ~KeyPressRecord();
    KeyPressRecord(const KeyPressRecord&) = delete;
    KeyPressRecord& operator=(const KeyPressRecord&) = delete;
    // The presses of the key code recorded so far.
    int presses(xcb_keycode_t code);

private:
    void read();
    xcb_connection_t *control_ = nullptr, *data_ = nullptr;
    uint32_t context_ = 0;
    unsigned int sequence_ = 0;
    std::vector<xcb_keycode_t> pressed_;
};

inline constexpr uint32_t kControlL = 0xffe3, kAltL = 0xffe9, kSuperL = 0xffeb, kShiftL = 0xffe1, kNumLockKey = 0xff7f;

} // namespace qb::test
