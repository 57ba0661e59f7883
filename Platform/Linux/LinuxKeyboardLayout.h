#pragma once
// The keyboard layout on this machine. Without a layout-translation service to ask, keys
// are named by the U.S. layout, which the program's key codes come from.
#include "Platform/KeyboardLayout.h"

namespace qb {

class LinuxKeyboardLayout : public KeyboardLayout {
public:
    std::optional<std::string> character(uint32_t keyCode) override { return usAnsiCharacter(keyCode); }
};

} // namespace qb
