#pragma once
// Reading and writing UTF-8 one code point at a time, for text that comes from outside (names in files,
// log arguments) and may not be valid.
#include <algorithm>
#include <cstddef>
#include <string>

namespace qb::utf8 {

// The length of the valid UTF-8 sequence at `i`, with its code point in `code`, or 0 when the
// bytes there are not one (overlong forms, surrogates and values past U+10FFFF included).
inline size_t decode(const std::string& s, size_t i, char32_t& code) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b = byte(i);
    size_t n;
    char32_t min;
    if (b < 0x80) {
        code = b;
        return 1;
    } else if ((b & 0xE0) == 0xC0) {
        n = 2, code = b & 0x1F, min = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
        n = 3, code = b & 0x0F, min = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
        n = 4, code = b & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return n;
}

// Appends the UTF-8 form of a code point.
inline void append(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

// What the program keeps of a name another program chose (a window's class and instance, a
// monitor's name, an application's name from its desktop entry): enough to tell them apart,
// and little enough that one client's name cannot crowd out everything else in a store.
inline constexpr size_t kMaxOutsideNameBytes = 256;

// The text as valid UTF-8 (each byte that does not begin a valid sequence becomes U+FFFD),
// cut after the last whole character within `maxBytes`.
inline std::string bounded(const std::string& text, size_t maxBytes = kMaxOutsideNameBytes) {
    std::string out;
    out.reserve(std::min(text.size(), maxBytes));
    for (size_t i = 0; i < text.size();) {
        char32_t code = 0;
        size_t n = decode(text, i, code);
        if (n == 0) code = 0xFFFD, n = 1;
        const size_t before = out.size();
        append(out, code);
        if (out.size() > maxBytes) {
            out.resize(before);
            break;
        }
        i += n;
    }
    return out;
}

} // namespace qb::utf8
