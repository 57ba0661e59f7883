#include "Platform/Linux/LinuxTextServices.h"

#include "Platform/Unicode.h"

#include <langinfo.h>
#include <wchar.h>
#include <wctype.h>

#include <cmath>
#include <ctime>
#include <string>

namespace qb {

namespace {

std::weak_ordering fromInt(int r) {
    return r < 0 ? std::weak_ordering::less : r > 0 ? std::weak_ordering::greater : std::weak_ordering::equivalent;
}

// The locale's short time: its time format without the seconds.
std::string shortFormat(locale_t loc) {
    std::string f = loc ? nl_langinfo_l(T_FMT, loc) : "%H:%M";
    if (f == "%T" || f.empty()) return "%H:%M";
    if (f == "%r") return "%I:%M %p";
    for (const char* sec : {":%S", ".%S", "%S"}) {
        if (auto pos = f.find(sec); pos != std::string::npos) {
            f.erase(pos, std::char_traits<char>::length(sec));
            break;
        }
    }
    return f;
}

} // namespace

LinuxTextServices::LinuxTextServices() {
    locale_ = newlocale(LC_COLLATE_MASK | LC_CTYPE_MASK | LC_TIME_MASK, "", nullptr);
    if (!locale_) locale_ = newlocale(LC_COLLATE_MASK | LC_CTYPE_MASK | LC_TIME_MASK, "C.UTF-8", nullptr);
}

LinuxTextServices::~LinuxTextServices() {
    if (locale_) freelocale(locale_);
}

std::weak_ordering LinuxTextServices::localizedCaseInsensitiveCompare(const std::string& a, const std::string& b) {
    auto ca = unicode::decodeUTF8(a), cb = unicode::decodeUTF8(b);
    if (!ca || !cb || !locale_) return fromInt(a.compare(b));
    auto wide = [&](const std::u32string& s) {
        std::wstring w;
        for (char32_t c : unicode::nfc(s)) w.push_back(towlower_l(static_cast<wint_t>(c), locale_));
        return w;
    };
    auto wa = wide(*ca), wb = wide(*cb);
    if (int r = wcscoll_l(wa.c_str(), wb.c_str(), locale_); r != 0) return fromInt(r);
    // Collation may call distinct texts equal; fall back to code points so the order is total.
    return fromInt(wa.compare(wb));
}

std::string LinuxTextServices::normalizedNFC(const std::string& text) { return unicode::nfc(text); }

std::string LinuxTextServices::shortTime(Date date) {
    std::time_t t = static_cast<std::time_t>(std::floor(date.secondsSince1970));
    std::tm tm{};
    localtime_r(&t, &tm);
    std::string fmt = shortFormat(locale_);
    char buf[64];
    size_t n = locale_ ? strftime_l(buf, sizeof buf, fmt.c_str(), &tm, locale_) : std::strftime(buf, sizeof buf, fmt.c_str(), &tm);
    return std::string(buf, n);
}

} // namespace qb
