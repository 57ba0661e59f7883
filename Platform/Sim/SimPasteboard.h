#pragma once
// The simulated desktop's pasteboard: one text, with a count of how often it was cleared.
#include "Platform/Pasteboard.h"

namespace qb {

class SimPasteboard : public Pasteboard {
public:
    void clearContents() override {
        text_.reset();
        ++clearCount;
    }
    void setString(const std::string& text) override { text_ = text; }
    std::optional<std::string> string() override { return text_; }

    int clearCount = 0;

private:
    std::optional<std::string> text_;
};

} // namespace qb
