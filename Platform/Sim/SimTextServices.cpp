#include "Platform/Sim/SimTextServices.h"

#include "Platform/Unicode.h"

#include <cmath>
#include <cstdio>

namespace qb {

namespace {

char32_t simpleLower(char32_t c) {
    if (c >= 'A' && c <= 'Z') return c + 32;
    if (c < 0x80) return c;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
    if (c >= 0x100 && c <= 0x17F) {
        if (c == 0x130 || c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
        if (c == 0x178) return 0xFF;
        bool oddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        if (oddUpper) return (c % 2 == 1) ? c + 1 : c;
        return (c % 2 == 0) ? c + 1 : c;
    }
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 32;
    if (c >= 0x410 && c <= 0x42F) return c + 32;
    if (c >= 0x400 && c <= 0x40F) return c + 80;
    return c;
}

std::u32string folded(std::u32string s) {
    for (auto& c : s) c = simpleLower(c);
    return s;
}

std::weak_ordering compareCodePoints(const std::u32string& a, const std::u32string& b) {
    auto r = a.compare(b);
    return r < 0 ? std::weak_ordering::less : r > 0 ? std::weak_ordering::greater : std::weak_ordering::equivalent;
}

} // namespace

std::weak_ordering SimTextServices::localizedCaseInsensitiveCompare(const std::string& a, const std::string& b) {
    auto ca = unicode::decodeUTF8(a), cb = unicode::decodeUTF8(b);
    if (!ca || !cb) {
        auto r = a.compare(b);
        return r < 0 ? std::weak_ordering::less : r > 0 ? std::weak_ordering::greater : std::weak_ordering::equivalent;
    }
    auto base = [](const std::u32string& s) {
        std::u32string out;
        for (char32_t c : unicode::nfd(s))
            if (unicode::combiningClass(c) == 0 && !(c >= 0x300 && c <= 0x36F)) out.push_back(simpleLower(c));
        return out;
    };
    if (auto r = compareCodePoints(base(*ca), base(*cb)); r != 0) return r;
    return compareCodePoints(folded(unicode::nfc(*ca)), folded(unicode::nfc(*cb)));
}

std::string SimTextServices::normalizedNFC(const std::string& text) { return unicode::nfc(text); }

std::string SimTextServices::shortTime(Date date) {
    long long t = static_cast<long long>(std::floor(date.secondsSince1970)) + utcOffset_;
    long long daySeconds = ((t % 86400) + 86400) % 86400;
    int hour = static_cast<int>(daySeconds / 3600), minute = static_cast<int>(daySeconds % 3600 / 60);
    char buf[32];
    if (uses24Hour_) {
        std::snprintf(buf, sizeof buf, "%02d:%02d", hour, minute);
    } else {
        int h12 = hour % 12 == 0 ? 12 : hour % 12;
        std::snprintf(buf, sizeof buf, "%d:%02d %s", h12, minute, hour < 12 ? "AM" : "PM");
    }
    return buf;
}

} // namespace qb
