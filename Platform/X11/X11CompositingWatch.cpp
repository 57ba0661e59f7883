#include "Platform/X11/X11CompositingWatch.h"

#include <utility>

namespace qb {

X11CompositingWatch::X11CompositingWatch(std::shared_ptr<X11Connection> connection,
                                         std::function<void(bool composited)> changed)
    : changed_(std::move(changed)),
      owner_(std::move(connection), "_NET_WM_CM_S", [this](xcb_window_t owner) {
          // A compositor handing over to another is no change of whether one blends.
          const bool composited = owner != XCB_NONE;
          if (composited == composited_) return;
          composited_ = composited;
          if (changed_) changed_(composited);
      }) {
    composited_ = owner_.owner() != XCB_NONE;
}

} // namespace qb
