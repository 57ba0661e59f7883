#include "WindowCore/WebAddress.h"

#include <unicode/uidna.h>
#include <unicode/uspoof.h>

#include <arpa/inet.h>

#include <cctype>
#include <cstdio>
#include <memory>

namespace qb {

namespace {

bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string lowered(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

int hexValue(char c) {
    if (isDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::string> percentDecoded(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            out += s[i];
            continue;
        }
        if (i + 2 >= s.size()) return std::nullopt;
        int hi = hexValue(s[i + 1]), lo = hexValue(s[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return out;
}

// The host and port parts of an address with an authority ("//…"); the host keeps its
// brackets. None without an authority.
struct Authority {
    std::string host;
    std::string port;  // what follows the host, ":" included; empty without a port
};

std::optional<Authority> authorityOf(const std::string& address) {
    const auto slashes = address.find("//");
    if (slashes == std::string::npos) return std::nullopt;
    const auto end = address.find_first_of("/?#", slashes + 2);
    std::string authority = address.substr(slashes + 2, end == std::string::npos ? std::string::npos : end - slashes - 2);
    if (auto at = authority.rfind('@'); at != std::string::npos) authority = authority.substr(at + 1);
    const auto hostEnd = !authority.empty() && authority[0] == '[' ? authority.find(']') + 1 : authority.find(':');
    if (hostEnd == std::string::npos || hostEnd > authority.size()) return Authority{authority, ""};
    return Authority{authority.substr(0, hostEnd), authority.substr(hostEnd)};
}

// Empty (the scheme's own port) or ":" and a number from 1 to 65535.
bool validPort(const std::string& port) {
    if (port.empty() || port == ":") return true;
    if (port[0] != ':' || port.size() > 6) return false;
    for (size_t i = 1; i < port.size(); ++i)
        if (!isDigit(port[i])) return false;
    const int value = std::stoi(port.substr(1));
    return value >= 1 && value <= 65535;
}

// An IP address, or a name whose labels are letters, digits and inner hyphens once in
// ASCII form (international names pass through their "xn--" form).
bool validHost(const std::string& written, const std::string& decoded) {
    if (!written.empty() && written[0] == '[') {
        in6_addr v6;
        return inet_pton(AF_INET6, decoded.c_str(), &v6) == 1;
    }
    in_addr v4;
    if (inet_pton(AF_INET, decoded.c_str(), &v4) == 1) return true;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UIDNA, decltype(&uidna_close)> idna(
        uidna_openUTS46(UIDNA_USE_STD3_RULES | UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII,
                        &status),
        &uidna_close);
    if (U_FAILURE(status)) return false;
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    std::string out(decoded.size() * 4 + 64, '\0');
    const auto n = uidna_nameToASCII_UTF8(idna.get(), decoded.data(), int32_t(decoded.size()), out.data(),
                                          int32_t(out.size()), &info, &status);
    return U_SUCCESS(status) && info.errors == 0 && n > 0;
}

} // namespace

std::optional<WebAddress> WebAddress::parse(const std::string& text) {
    for (char c : text) {
        auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7F) return std::nullopt;
    }
    auto colon = text.find(':');
    if (colon == std::string::npos || colon == 0 || !isAlpha(text[0])) return std::nullopt;
    for (size_t i = 1; i < colon; ++i) {
        char c = text[i];
        if (!isAlpha(c) && !isDigit(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
    }
    WebAddress out;
    out.scheme = text.substr(0, colon);
    std::string rest = text.substr(colon + 1);
    if (rest.rfind("//", 0) == 0) {
        std::string authority = rest.substr(2, rest.find_first_of("/?#", 2) == std::string::npos
                                                   ? std::string::npos
                                                   : rest.find_first_of("/?#", 2) - 2);
        if (auto at = authority.rfind('@'); at != std::string::npos) authority = authority.substr(at + 1);
        std::string host;
        if (!authority.empty() && authority[0] == '[') {
            auto close = authority.find(']');
            if (close == std::string::npos) return std::nullopt;
            host = authority.substr(1, close - 1);
        } else {
            host = authority.substr(0, authority.find(':'));
        }
        auto decoded = percentDecoded(host);
        if (!decoded) return std::nullopt;
        if (!decoded->empty()) out.host = *decoded;
    }
    return out;
}

WebAddress::PageCheck WebAddress::checkPage(const std::string& typed) {
    std::string cleaned;
    for (char c : typed)
        if (c != '\t' && c != '\n' && c != '\r') cleaned += c;
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
    size_t first = 0, end = cleaned.size();
    while (first < end && blank(cleaned[first])) ++first;
    while (end > first && blank(cleaned[end - 1])) --end;
    cleaned = cleaned.substr(first, end - first);
    auto isWeb = [](const WebAddress& a) {
        const std::string scheme = lowered(a.scheme);
        return scheme == "http" || scheme == "https";
    };
    auto address = parse(cleaned);
    if (!address) {
        // Blanks inside are the fault when the address reads as a web page without them.
        std::string solid;
        for (char c : cleaned)
            if (!blank(c) && c != 0x7F) solid += c;
        const auto withoutBlanks = parse(solid);
        const bool blanksAreTheFault = withoutBlanks && isWeb(*withoutBlanks);
        return {std::nullopt, blanksAreTheFault ? PageProblem::blanks : PageProblem::notAnAddress};
    }
    if (!isWeb(*address)) return {std::nullopt, PageProblem::notWeb};
    if (!address->host) return {std::nullopt, PageProblem::noHost};
    const auto authority = authorityOf(cleaned);
    if (authority && !validPort(authority->port)) return {std::nullopt, PageProblem::badPort};
    if (!validHost(authority ? authority->host : *address->host, *address->host))
        return {std::nullopt, PageProblem::badHost};
    return {cleaned, PageProblem::none};
}

std::string WebAddress::shownHost(const std::string& host) {
    bool ascii = true;
    for (char c : host) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii) return host;
    // A host that has no ASCII form resolves nowhere; its other bytes are shown as codes, so that
    // nothing in it is hidden or mistaken.
    auto escaped = [&host] {
        std::string out;
        for (char c : host) {
            const auto u = static_cast<unsigned char>(c);
            if (u < 0x80) {
                out += c;
                continue;
            }
            char code[4];
            std::snprintf(code, sizeof code, "%%%02X", u);
            out += code;
        }
        return out;
    };
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UIDNA, decltype(&uidna_close)> idna(
        uidna_openUTS46(UIDNA_NONTRANSITIONAL_TO_ASCII | UIDNA_NONTRANSITIONAL_TO_UNICODE | UIDNA_CHECK_BIDI, &status),
        &uidna_close);
    if (U_FAILURE(status)) return escaped();
    // Each form answers in a buffer of its own; a name is at most 253 bytes in ASCII.
    auto convert = [&idna](const std::string& from, bool toASCII) -> std::optional<std::string> {
        UErrorCode error = U_ZERO_ERROR;
        UIDNAInfo info = UIDNA_INFO_INITIALIZER;
        std::string out(from.size() * 4 + 64, '\0');
        const auto n = toASCII ? uidna_nameToASCII_UTF8(idna.get(), from.data(), int32_t(from.size()), out.data(),
                                                        int32_t(out.size()), &info, &error)
                               : uidna_nameToUnicodeUTF8(idna.get(), from.data(), int32_t(from.size()), out.data(),
                                                         int32_t(out.size()), &info, &error);
        if (U_FAILURE(error) || info.errors != 0 || n <= 0 || n > int32_t(out.size())) return std::nullopt;
        out.resize(size_t(n));
        return out;
    };
    const auto ace = convert(host, true);
    if (!ace) return escaped();
    // The name as it resolves, read back: what was mapped away (invisible characters, other
    // widths) is no longer in it.
    const auto unicode = convert(*ace, false);
    if (!unicode) return *ace;
    // The browsers' rule: letters of one script read as written, a mix is shown as it resolves.
    std::unique_ptr<USpoofChecker, decltype(&uspoof_close)> checker(uspoof_open(&status), &uspoof_close);
    if (U_FAILURE(status)) return *ace;
    uspoof_setRestrictionLevel(checker.get(), USPOOF_HIGHLY_RESTRICTIVE);
    uspoof_setChecks(checker.get(), USPOOF_RESTRICTION_LEVEL | USPOOF_INVISIBLE | USPOOF_MIXED_NUMBERS, &status);
    const int32_t failed = uspoof_checkUTF8(checker.get(), unicode->data(), int32_t(unicode->size()), nullptr, &status);
    return U_SUCCESS(status) && failed == 0 ? *unicode : *ace;
}

std::optional<std::string> WebAddress::filePath(const std::string& fileURL) {
    auto address = parse(fileURL);
    if (!address) return std::nullopt;
    if (lowered(address->scheme) != "file" || (address->host && *address->host != "localhost")) return std::nullopt;
    std::string rest = fileURL.substr(address->scheme.size() + 1);
    if (rest.rfind("//", 0) == 0) {
        auto slash = rest.find('/', 2);
        rest = slash == std::string::npos ? "" : rest.substr(slash);
    }
    // A query or fragment is no part of the path.
    rest = rest.substr(0, rest.find_first_of("?#"));
    if (rest.empty() || rest[0] != '/') return std::nullopt;
    auto path = percentDecoded(rest);
    // A decoded NUL would cut the path short wherever it is used.
    if (!path || path->find('\0') != std::string::npos) return std::nullopt;
    return path;
}

} // namespace qb
