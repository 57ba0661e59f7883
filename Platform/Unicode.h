#pragma once
// Canonical Unicode normalisation (NFD and NFC) and UTF-8 coding, shared by the text
// services of the simulated desktop and of this machine. Pure functions, no OS service.
#include "Platform/UnicodeTables.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>

namespace qb::unicode {

// Code points of valid UTF-8 text; none for malformed text (overlong forms, surrogates,
// values past U+10FFFF, truncated sequences).
inline std::optional<std::u32string> decodeUTF8(const std::string& text) {
    std::u32string out;
    out.reserve(text.size());
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        auto b0 = static_cast<unsigned char>(text[i]);
        if (b0 < 0x80) {
            out.push_back(b0);
            ++i;
            continue;
        }
        int len = 0;
        char32_t cp = 0;
        if ((b0 & 0xE0) == 0xC0) { len = 2; cp = b0 & 0x1F; }
        else if ((b0 & 0xF0) == 0xE0) { len = 3; cp = b0 & 0x0F; }
        else if ((b0 & 0xF8) == 0xF0) { len = 4; cp = b0 & 0x07; }
        else return std::nullopt;
        if (i + len > n) return std::nullopt;
        for (int k = 1; k < len; ++k) {
            auto b = static_cast<unsigned char>(text[i + k]);
            if ((b & 0xC0) != 0x80) return std::nullopt;
            cp = (cp << 6) | (b & 0x3F);
        }
        static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
        out.push_back(cp);
        i += len;
    }
    return out;
}

inline std::string encodeUTF8(const std::u32string& cps) {
    std::string out;
    out.reserve(cps.size());
    for (char32_t cp : cps) {
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

inline uint8_t combiningClass(char32_t cp) {
    if (cp < 0x300) return 0;
    const auto& runs = tables::kCombiningRuns;
    auto it = std::upper_bound(std::begin(runs), std::end(runs), cp,
                               [](char32_t v, const tables::CombiningRun& r) { return v < r.first; });
    if (it == std::begin(runs)) return 0;
    --it;
    return cp <= it->last ? it->cls : 0;
}

namespace detail {
inline constexpr char32_t kSBase = 0xAC00, kLBase = 0x1100, kVBase = 0x1161, kTBase = 0x11A7;
inline constexpr char32_t kLCount = 19, kVCount = 21, kTCount = 28;
inline constexpr char32_t kNCount = kVCount * kTCount, kSCount = kLCount * kNCount;

inline void decomposeInto(char32_t cp, std::u32string& out) {
    if (cp >= kSBase && cp < kSBase + kSCount) {
        char32_t s = cp - kSBase;
        out.push_back(kLBase + s / kNCount);
        out.push_back(kVBase + (s % kNCount) / kTCount);
        if (s % kTCount) out.push_back(kTBase + s % kTCount);
        return;
    }
    if (cp >= 0xC0) {
        const auto& table = tables::kDecompositions;
        auto it = std::lower_bound(std::begin(table), std::end(table), cp,
                                   [](const tables::Decomposition& d, char32_t v) { return d.cp < v; });
        if (it != std::end(table) && it->cp == cp) {
            decomposeInto(it->first, out);
            if (it->second) decomposeInto(it->second, out);
            return;
        }
    }
    out.push_back(cp);
}

inline std::optional<char32_t> composePair(char32_t a, char32_t b) {
    if (a >= kLBase && a < kLBase + kLCount && b >= kVBase && b < kVBase + kVCount)
        return kSBase + ((a - kLBase) * kVCount + (b - kVBase)) * kTCount;
    if (a >= kSBase && a < kSBase + kSCount && (a - kSBase) % kTCount == 0 && b > kTBase &&
        b < kTBase + kTCount)
        return a + (b - kTBase);
    const auto& table = tables::kCompositions;
    auto it = std::lower_bound(std::begin(table), std::end(table), std::pair{a, b},
                               [](const tables::Composition& c, std::pair<char32_t, char32_t> v) {
                                   return c.first < v.first || (c.first == v.first && c.second < v.second);
                               });
    if (it != std::end(table) && it->first == a && it->second == b) return it->composite;
    return std::nullopt;
}
} // namespace detail

// Canonical decomposition with canonical ordering of combining marks.
inline std::u32string nfd(const std::u32string& in) {
    std::u32string out;
    out.reserve(in.size() + 4);
    for (char32_t cp : in) detail::decomposeInto(cp, out);
    // Stable insertion sort of each run of non-starters by combining class.
    for (size_t i = 1; i < out.size(); ++i) {
        uint8_t c = combiningClass(out[i]);
        if (c == 0) continue;
        size_t j = i;
        while (j > 0) {
            uint8_t p = combiningClass(out[j - 1]);
            if (p == 0 || p <= c) break;
            std::swap(out[j - 1], out[j]);
            --j;
        }
    }
    return out;
}

// Canonical decomposition followed by canonical composition.
inline std::u32string nfc(const std::u32string& in) {
    std::u32string s = nfd(in);
    if (s.empty()) return s;
    std::u32string out;
    out.reserve(s.size());
    std::optional<size_t> starter;  // index in out of the last starter
    uint8_t lastClass = 0;          // class of the last character appended after the starter
    for (char32_t cp : s) {
        uint8_t c = combiningClass(cp);
        if (starter) {
            bool blocked = out.size() - 1 != *starter && (lastClass == 0 || lastClass >= c);
            if (!blocked) {
                if (auto composite = detail::composePair(out[*starter], cp)) {
                    out[*starter] = *composite;
                    continue;
                }
            }
        }
        if (c == 0) {
            starter = out.size();
            lastClass = 0;
        } else {
            lastClass = c;
        }
        out.push_back(cp);
    }
    return out;
}

// NFC of UTF-8 text; text that is not valid UTF-8 comes back unchanged.
inline std::string nfc(const std::string& text) {
    bool ascii = std::all_of(text.begin(), text.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x80; });
    if (ascii) return text;
    auto cps = decodeUTF8(text);
    if (!cps) return text;
    return encodeUTF8(nfc(*cps));
}

} // namespace qb::unicode
