#pragma once
// The general pasteboard (the clipboard), plain text only.
#include <optional>
#include <string>

namespace qb {

class Pasteboard {
public:
    virtual ~Pasteboard() = default;

    // Removes whatever the pasteboard holds.
    virtual void clearContents() = 0;
    // Puts the text on the pasteboard as plain text.
    virtual void setString(const std::string& text) = 0;
    // The plain text on the pasteboard; none when it holds none.
    virtual std::optional<std::string> string() = 0;
};

} // namespace qb
