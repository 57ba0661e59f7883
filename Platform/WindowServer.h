#pragma once
// The window server's list of on-screen windows, every process's included.
#include <cstdint>
#include <optional>
#include <vector>

namespace qb {

// One entry of the window list. Fields are optional because the platform's entries are
// loosely typed dictionaries: a key may be missing or hold something else.
struct WindowListEntry {
    std::optional<int64_t> layer;          // 0 for normal application windows
    std::optional<uint32_t> windowNumber;  // the window server's number
    bool operator==(const WindowListEntry&) const = default;
};

class WindowServer {
public:
    virtual ~WindowServer() = default;
    // The on-screen windows without desktop elements, front to back; none when the window
    // server gives no answer or an answer of the wrong shape.
    virtual std::optional<std::vector<WindowListEntry>> onScreenWindows() = 0;
};

} // namespace qb
