#include "Platform/X11/X11CompositingWatch.h"

#include "Platform/X11/X11Connection.h"

#include <xcb/composite.h>

#include <cstdlib>
#include <utility>

namespace qb {

X11CompositingWatch::X11CompositingWatch(std::shared_ptr<X11Connection> connection, std::shared_ptr<RunLoop> runLoop,
                                         std::function<void(bool composited)> changed)
    : connection_(std::move(connection)),
      runLoop_(std::move(runLoop)),
      changed_(std::move(changed)),
      owner_(connection_, "_NET_WM_CM_S", [this](xcb_window_t owner) { follow(owner); }) {
    xcb_connection_t* c = connection_->xcb();
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_composite_id);
    if (extension && extension->present) {
        // Naming a window's pixmap wants version 0.2; the server hears which one we speak first.
        if (auto* version = xcb_composite_query_version_reply(c, xcb_composite_query_version(c, 0, 4), nullptr)) {
            hasComposite_ = version->major_version > 0 || version->minor_version >= 2;
            std::free(version);
        }
    }
    // Quietly: no one is told of the state found at the start.
    const auto told = std::exchange(changed_, nullptr);
    follow(owner_.owner());
    changed_ = told;
}

X11CompositingWatch::~X11CompositingWatch() { stopProbing(); }

void X11CompositingWatch::follow(xcb_window_t owner) {
    if (owner == XCB_NONE) {
        // The server draws the windows itself again at once: so is it told.
        stopProbing();
        set(false);
        return;
    }
    // A compositor handing over to another is no change of whether one blends.
    if (composited_ || probeTimer_) return;
    probe(runLoop_ ? runLoop_->monotonic() : 0);
}

void X11CompositingWatch::probe(double since) {
    probeTimer_.reset();
    const bool waitedEnough = !runLoop_ || runLoop_->monotonic() - since >= kProbeLimit - 1e-9;
    if (redirected() || waitedEnough) {
        stopProbing();
        set(true);
        return;
    }
    probeTimer_ = runLoop_->asyncAfter(kProbeInterval, [this, since] { probe(since); });
}

bool X11CompositingWatch::redirected() {
    // Without the extension (a server of its own kind) the owner's word is all there is.
    if (!hasComposite_) return true;
    xcb_connection_t* c = connection_->xcb();
    if (probeWindow_ == XCB_NONE) {
        // A pixel of our own, mapped off the screen: redirection takes every window of the
        // root, and only a viewable one has a pixmap to name.
        probeWindow_ = xcb_generate_id(c);
        const uint32_t values[] = {1};
        xcb_create_window(c, XCB_COPY_FROM_PARENT, probeWindow_, connection_->root(), -100, -100, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT, values);
        xcb_map_window(c, probeWindow_);
    }
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    xcb_generic_error_t* error = xcb_request_check(c, xcb_composite_name_window_pixmap_checked(c, probeWindow_, pixmap));
    if (error) {
        std::free(error);  // not redirected (BadMatch)
        return false;
    }
    xcb_free_pixmap(c, pixmap);
    connection_->flush();
    return true;
}

void X11CompositingWatch::stopProbing() {
    if (probeTimer_) probeTimer_->cancel();
    probeTimer_.reset();
    if (probeWindow_ != XCB_NONE) {
        xcb_destroy_window(connection_->xcb(), probeWindow_);
        connection_->flush();
        probeWindow_ = XCB_NONE;
    }
}

void X11CompositingWatch::set(bool composited) {
    if (composited == composited_) return;
    composited_ = composited;
    if (changed_) changed_(composited);
}

} // namespace qb
