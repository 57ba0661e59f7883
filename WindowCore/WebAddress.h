#pragma once
// The parts of a web address that projects and browsers look at.
#include <optional>
#include <string>

namespace qb {

struct WebAddress {
    std::string scheme;               // as written, e.g. "https"
    std::optional<std::string> host;  // percent-decoded, without port, user or brackets; none when empty

    // An absolute address: a scheme (a letter, then letters, digits, "+", "-" or "."),
    // a colon, and no blanks or control characters anywhere. None for anything else,
    // so an address can never be mistaken for a command-line switch.
    static std::optional<WebAddress> parse(const std::string& text);

    // A web page's address as typed or stored, read the way a browser's address bar reads
    // it: tabs and line breaks dropped anywhere, blanks and control characters dropped at
    // both ends. The cleaned text when it parses and names a host ("javascript:…",
    // "data:…" and "file:///…" do not); none otherwise.
    static std::optional<std::string> pageAddress(const std::string& typed);

    // The path a "file" URL names, percent-decoded ("file:///Users/a/My%20Doc.txt" gives
    // "/Users/a/My Doc.txt"); none for another scheme, a host other than "localhost", or a
    // path that is not absolute or does not decode.
    static std::optional<std::string> filePath(const std::string& fileURL);
};

} // namespace qb
