#include "WindowCore/WebAddress.h"

#include <unicode/uidna.h>
#include <unicode/uspoof.h>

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
    auto address = parse(cleaned);
    if (!address) return {std::nullopt, PageProblem::notAnAddress};
    const std::string scheme = lowered(address->scheme);
    if (scheme != "http" && scheme != "https") return {std::nullopt, PageProblem::notWeb};
    if (!address->host) return {std::nullopt, PageProblem::noHost};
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
