#pragma once
// The clipboard of the Qt application as the general pasteboard. Needs a QGuiApplication.
#include "Platform/Pasteboard.h"

namespace qb {

class QtPasteboard : public Pasteboard {
public:
    void clearContents() override;
    void setString(const std::string& text) override;
    std::optional<std::string> string() override;
};

} // namespace qb
