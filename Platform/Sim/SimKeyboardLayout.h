#pragma once
// A keyboard layout for tests and the simulated desktop: the U.S. layout by default, with
// keys that can be remapped or made silent, or no layout at all.
#include "Platform/KeyboardLayout.h"

#include <map>

namespace qb {

class SimKeyboardLayout : public KeyboardLayout {
public:
    std::optional<std::string> character(uint32_t keyCode) override {
        if (!hasLayout_) return std::nullopt;
        if (auto it = overrides_.find(keyCode); it != overrides_.end()) return it->second;
        return usAnsiCharacter(keyCode);
    }
    // A different character for a key, or none so that the key types nothing.
    void setCharacter(uint32_t keyCode, std::optional<std::string> text) { overrides_[keyCode] = std::move(text); }
    // No current input source at all.
    void setHasLayout(bool has) { hasLayout_ = has; }

private:
    bool hasLayout_ = true;
    std::map<uint32_t, std::optional<std::string>> overrides_;
};

} // namespace qb
