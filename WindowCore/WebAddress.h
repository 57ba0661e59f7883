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

    // Why a text is no web page's address.
    enum class PageProblem {
        none,
        notAnAddress,  // no scheme, or blanks inside ("example.org")
        notWeb,        // a scheme other than http and https ("javascript:", "file:", "steam:")
        noHost,        // http or https without a host ("https://")
        blanks,        // a web address but for blanks or control characters inside ("https://exa mple.com")
        badPort,       // a port that is not a number from 1 to 65535 ("https://example.com:99999/")
        badHost,       // a host that is no valid name or IP address ("https://-bad-.com"); IDN names pass
    };
    struct PageCheck {
        std::optional<std::string> address;  // the cleaned text, when it is a web page's address
        PageProblem problem = PageProblem::none;
    };

    // A web page's address as typed or stored, read the way a browser's address bar reads
    // it: tabs and line breaks dropped anywhere, blanks and control characters dropped at
    // both ends. A web page is http or https with a host: any other scheme could run script
    // or reach files and programs through the browser or the desktop's handlers.
    static PageCheck checkPage(const std::string& typed);
    // The cleaned text when `checkPage` accepts it; none otherwise.
    static std::optional<std::string> pageAddress(const std::string& typed) { return checkPage(typed).address; }

    // A host as the user is shown it: as written when it is plain ASCII; otherwise as it
    // resolves, in Unicode when its letters are of one script (with the common digits and
    // punctuation), in its ASCII ("xn--") form when it mixes scripts, as look-alikes of another
    // host do ("аpple.com" with a Cyrillic а reads "xn--pple-43d.com"). A host that has no
    // ASCII form shows its bytes beyond ASCII percent-encoded.
    static std::string shownHost(const std::string& host);

    // The path a "file" URL names, percent-decoded ("file:///Users/a/My%20Doc.txt" gives
    // "/Users/a/My Doc.txt"); none for another scheme, a host other than "localhost", or a
    // path that is not absolute or does not decode.
    static std::optional<std::string> filePath(const std::string& fileURL);
};

} // namespace qb
