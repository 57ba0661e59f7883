#include "WindowCore/WebAddress.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace qb {
namespace {

TEST(WebAddress, FilePathOfAFileURL) {
    struct Case {
        const char* url;
        std::optional<std::string> path;
    } cases[] = {
        {"file:///Users/ann/Report.pages", "/Users/ann/Report.pages"},
        {"file:///Users/ann/My%20Notes%20%E2%80%94%20Draft.txt", "/Users/ann/My Notes — Draft.txt"},
        {"FILE:///tmp/a.txt", "/tmp/a.txt"},
        {"file://localhost/tmp/a.txt", "/tmp/a.txt"},
        {"file:///tmp/folder/", "/tmp/folder/"},
        {"file:///tmp/a.txt?x=1#top", "/tmp/a.txt"},
        {"file:/tmp/a.txt", "/tmp/a.txt"},
        {"file://server/share/a.txt", std::nullopt},  // another machine's file
        {"https://example.com/a.txt", std::nullopt},
        {"file://", std::nullopt},
        {"file:relative/a.txt", std::nullopt},
        {"file:///tmp/bad%2", std::nullopt},
        {"file:///tmp/a%00b", std::nullopt},           // a NUL would cut the path short
        {"file:///tmp/with space", std::nullopt},      // a blank is no part of a URL
    };
    for (const auto& c : cases) EXPECT_EQ(WebAddress::filePath(c.url), c.path) << c.url;
}

TEST(WebAddress, APageAddressIsTheCleanedTextOfAnHttpOrHttpsAddressWithAHost) {
    struct Case {
        const char* typed;
        std::optional<std::string> address;
    } cases[] = {
        {"https://example.com", "https://example.com"},
        {" \thttps://example.com/a?b=c\t ", "https://example.com/a?b=c"},
        {"https://example.com/a\n", "https://example.com/a"},  // pasted with its line ending
        {"\r\nhttps://exam\nple.com/\r\n", "https://example.com/"},
        {"\x01https://example.com\x7f", std::nullopt},  // only blanks and control bytes up to the space go
        {"http://[::1]:8080/", "http://[::1]:8080/"},
        {"https://exa mple.com", std::nullopt},
        {"https://", std::nullopt},
        {"example.com", std::nullopt},
        {"javascript:alert(1)", std::nullopt},
        {"file:///etc/passwd", std::nullopt},
        {"data:text/html,<b>x</b>", std::nullopt},
        {"", std::nullopt},
        {"HTTPS://Example.com", "HTTPS://Example.com"},
    };
    for (const auto& c : cases) EXPECT_EQ(WebAddress::pageAddress(c.typed), c.address) << c.typed;
}

// Only the web's two schemes open as a page: a host is no proof that a browser or the
// desktop's handlers treat the address as a page.
TEST(WebAddress, EachRefusedAddressNamesWhy) {
    using P = WebAddress::PageProblem;
    struct Case {
        const char* typed;
        P problem;
    } cases[] = {
        {"https://example.com/", P::none},
        {"http://example.com", P::none},
        {"javascript://example.com/%0Aalert(1)", P::notWeb},
        {"file://localhost/etc/passwd", P::notWeb},
        {"steam://rungameid/1", P::notWeb},
        {"ftp://example.com/a", P::notWeb},
        {"javascript:alert(1)", P::notWeb},
        {"example.org", P::notAnAddress},
        {"exa mple://x", P::notAnAddress},
        {"https://", P::noHost},
        {"http:example.com", P::noHost},
        {"https://exa mple.com", P::blanks},
        {"https://example.com/a b", P::blanks},
        {"https://example.com:99999/", P::badPort},
        {"https://example.com:0/", P::badPort},
        {"https://example.com:8x/", P::badPort},
        {"https://example.com:65535/", P::none},
        {"https://example.com:/", P::none},
        {"https://user:pw@example.com:8080/", P::none},
        {"https://-bad-.com", P::badHost},
        {"https://bad-.com", P::badHost},
        {"https://a..com/", P::badHost},
        {"https://exa_mple.com/", P::badHost},
        {"https://[::1x]/", P::badHost},
        {"https://bücher.de/", P::none},
        {"https://xn--bcher-kva.de/", P::none},
        {"http://192.168.0.1:8080/", P::none},
        {"http://[::1]/", P::none},
        {"http://localhost:3000/", P::none},
    };
    for (const auto& c : cases) {
        const auto check = WebAddress::checkPage(c.typed);
        EXPECT_EQ(check.problem, c.problem) << c.typed;
        EXPECT_EQ(check.address.has_value(), c.problem == P::none) << c.typed;
    }
}

// A host that mixes scripts, or hides an invisible character, shows in the form it resolves
// to (or, without one, with its bytes as codes), so that a look-alike never reads as the host
// it imitates; one script reads as written.
TEST(WebAddress, ShownHostsAreAsWrittenUnlessTheyMixScripts) {
    struct Case {
        const char* host;
        const char* shown;
    } cases[] = {
        {"example.com", "example.com"},
        {"\xd0\xb0pple.com", "xn--pple-43d.com"},                // Cyrillic а among Latin letters
        {"p\xce\xb1ypal.com", "xn--pypal-d9d.com"},              // Greek α
        {"app\xe2\x80\x8ble.com", "apple.com"},                 // a zero-width space resolves away
        {"ex\xef\xbf\xbd" "ample.com", "ex%EF%BF%BDample.com"},  // no ASCII form
        {"M\xc3\xbcnchen.DE", "m\xc3\xbcnchen.de"},            // read back as it resolves
        {"m\xc3\xbcnchen.de", "m\xc3\xbcnchen.de"},            // Latin only
        {"\xd0\xbf\xd1\x80\xd0\xb8\xd0\xbc\xd0\xb5\xd1\x80.\xd1\x80\xd1\x84", "\xd0\xbf\xd1\x80\xd0\xb8\xd0\xbc\xd0\xb5\xd1\x80.\xd1\x80\xd1\x84"},  // пример.рф
    };
    for (const auto& c : cases) EXPECT_EQ(WebAddress::shownHost(c.host), c.shown) << c.host;
}

} // namespace
} // namespace qb
