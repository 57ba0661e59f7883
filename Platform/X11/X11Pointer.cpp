#include "Platform/X11/X11Pointer.h"

#include <cstdlib>

namespace qb {

Point X11Pointer::location() {
    xcb_connection_t* c = conn_->xcb();
    auto* r = xcb_query_pointer_reply(c, xcb_query_pointer(c, conn_->root()), nullptr);
    if (!r) return last_;
    last_ = displays_->screenPoint(Point{double(r->root_x), double(r->root_y)});
    std::free(r);
    return last_;
}

} // namespace qb
