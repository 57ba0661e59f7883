#include "Platform/X11/X11SelectionWatch.h"

#include "Platform/X11/X11Connection.h"

#include <xcb/xfixes.h>

#include <cstdlib>
#include <string>
#include <utility>

namespace qb {

X11SelectionWatch::X11SelectionWatch(std::shared_ptr<X11Connection> connection, const std::string& name,
                                     std::function<void(xcb_window_t owner)> changed)
    : connection_(std::move(connection)), changed_(std::move(changed)) {
    xcb_connection_t* c = connection_->xcb();
    selection_ = connection_->atom(name + std::to_string(connection_->screenNumber()));
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_xfixes_id);
    if (extension && extension->present) {
        // The server speaks XFixes to a client only once it has said which version it knows.
        std::free(xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, XCB_XFIXES_MAJOR_VERSION,
                                                                              XCB_XFIXES_MINOR_VERSION),
                                                 nullptr));
        firstEvent_ = extension->first_event;
        events_ = connection_->onEvent([this](const xcb_generic_event_t& e) { handle(e); });
        xcb_xfixes_select_selection_input(c, connection_->root(), selection_,
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                              XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                              XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
        connection_->flush();
    }
    // Read after the selection is watched: a change in between is heard of as an event.
    if (auto* reply = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection_), nullptr)) {
        owner_ = reply->owner;
        std::free(reply);
    }
}

X11SelectionWatch::~X11SelectionWatch() = default;

void X11SelectionWatch::handle(const xcb_generic_event_t& event) {
    if (!firstEvent_ || (event.response_type & 0x7f) != firstEvent_ + XCB_XFIXES_SELECTION_NOTIFY) return;
    const auto& notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t&>(event);
    if (notify.selection != selection_) return;
    // A new owner takes over; a window destroyed or a client gone leaves none.
    const xcb_window_t owner =
        notify.subtype == XCB_XFIXES_SELECTION_EVENT_SET_SELECTION_OWNER ? notify.owner : xcb_window_t(XCB_NONE);
    if (owner == owner_) return;
    owner_ = owner;
    if (changed_) changed_(owner);
}

} // namespace qb
