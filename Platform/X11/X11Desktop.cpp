#include "Platform/X11/X11Desktop.h"

#include <unistd.h>

namespace qb {

Result<std::shared_ptr<X11Desktop>> X11Desktop::open(const std::string& displayName) {
    auto connection = X11Connection::open(displayName);
    if (!connection) return connection.error();
    auto wm = (*connection)->windowManagerName();
    if (!wm)
        return Error{"no EWMH window manager runs on the X display " + (*connection)->displayName() +
                     ": start one (for example openbox) first"};
    auto d = std::make_shared<X11Desktop>();
    int self = int(::getpid());
    d->connection = *connection;
    d->windowManager = *wm;
    d->clients = std::make_shared<X11Clients>(d->connection);
    d->displays = std::make_shared<X11Displays>(d->clients);
    d->workspace = std::make_shared<X11Workspace>(d->clients, self);
    d->accessibility = std::make_shared<X11Accessibility>(d->clients, d->displays, self);
    d->windowServer = std::make_shared<X11WindowServer>(d->clients);
    d->observers = std::make_shared<X11AccessibilityObservers>(d->clients);
    d->hotKeys = std::make_shared<X11GlobalHotKeys>(d->connection);
    d->keyboardLayout = std::make_shared<X11KeyboardLayout>(d->connection);
    d->inputEvents = std::make_shared<X11InputEvents>(d->clients, d->displays, self);
    d->pointer = std::make_shared<X11Pointer>(d->connection, d->displays);
    d->syntheticInput = std::make_shared<X11SyntheticInput>(d->connection, d->displays);
    return d;
}

} // namespace qb
