#pragma once
// Where the pointer is on an X session, asked of the server, in screen coordinates.
#include "Platform/Pointer.h"
#include "Platform/X11/X11Displays.h"

#include <memory>

namespace qb {

class X11Pointer : public Pointer {
public:
    X11Pointer(std::shared_ptr<X11Connection> connection, std::shared_ptr<X11Displays> displays)
        : conn_(std::move(connection)), displays_(std::move(displays)) {}
    // The last place known stays when the server cannot tell (a broken connection).
    Point location() override;

private:
    std::shared_ptr<X11Connection> conn_;
    std::shared_ptr<X11Displays> displays_;
    Point last_;
};

} // namespace qb
