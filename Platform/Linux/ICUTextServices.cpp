#include "Platform/Linux/ICUTextServices.h"

#include <unicode/bytestream.h>
#include <unicode/coll.h>
#include <unicode/datefmt.h>
#include <unicode/normalizer2.h>
#include <unicode/simpletz.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <mutex>

namespace qb {

namespace {

std::weak_ordering fromInt(int r) {
    return r < 0 ? std::weak_ordering::less : r > 0 ? std::weak_ordering::greater : std::weak_ordering::equivalent;
}

bool isValidUTF8(const std::string& text) {
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    const int32_t length = static_cast<int32_t>(text.size());
    if (static_cast<size_t>(length) != text.size()) return false;
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        U8_NEXT(s, i, length, c);
        if (c < 0) return false;
    }
    return true;
}

// A time or, with a date style, a date-and-time format of the locale in the time zone.
std::unique_ptr<icu::DateFormat> makeTimeFormat(const std::string& locale, std::optional<int> utcOffsetSeconds,
                                                icu::DateFormat::EStyle dateStyle = icu::DateFormat::kNone) {
    const icu::Locale where = icu::Locale::createCanonical(locale.c_str());
    std::unique_ptr<icu::DateFormat> format;
    if (dateStyle == icu::DateFormat::kNone) {
        format.reset(icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, where));
    } else if (locale.empty()) {
        // The root locale has no month names ("2026 M12 16"): the C locale gets English
        // month abbreviations with its 24-hour time.
        UErrorCode status = U_ZERO_ERROR;
        format.reset(icu::DateFormat::createInstanceForSkeleton(icu::UnicodeString(u"yMMMdHHmm"),
                                                                icu::Locale("en_US_POSIX"), status));
        if (U_FAILURE(status)) format.reset();
    } else {
        format.reset(icu::DateFormat::createDateTimeInstance(dateStyle, icu::DateFormat::kShort, where));
    }
    if (!format) return nullptr;
    if (utcOffsetSeconds)
        format->adoptTimeZone(new icu::SimpleTimeZone(*utcOffsetSeconds * 1000, icu::UnicodeString(u"Local")));
    else
        format->adoptTimeZone(icu::TimeZone::createDefault());
    return format;
}

} // namespace

struct ICUTextServices::Impl {
    std::unique_ptr<icu::Collator> collator;
    // Formatting is not safe from several threads at once, even through const calls.
    std::mutex timeMutex;
    std::unique_ptr<icu::DateFormat> timeFormat;
    std::unique_ptr<icu::DateFormat> dateTimeFormat;  // abbreviated (medium) date, short time
};

ICUTextServices::ICUTextServices(const std::string& collationLocale, const std::string& timeLocale,
                                 std::optional<int> utcOffsetSeconds)
    : impl_(std::make_unique<Impl>()) {
    UErrorCode status = U_ZERO_ERROR;
    impl_->collator.reset(icu::Collator::createInstance(icu::Locale::createCanonical(collationLocale.c_str()), status));
    if (U_FAILURE(status)) impl_->collator.reset();
    // Secondary strength: letters and accents count, letter case does not.
    if (impl_->collator) impl_->collator->setStrength(icu::Collator::SECONDARY);
    impl_->timeFormat = makeTimeFormat(timeLocale, utcOffsetSeconds);
    impl_->dateTimeFormat = makeTimeFormat(timeLocale, utcOffsetSeconds, icu::DateFormat::kMedium);
}

ICUTextServices::~ICUTextServices() = default;

void ICUTextServices::setTimeStyle(const std::string& timeLocale, std::optional<int> utcOffsetSeconds) {
    auto format = makeTimeFormat(timeLocale, utcOffsetSeconds);
    auto dateTime = makeTimeFormat(timeLocale, utcOffsetSeconds, icu::DateFormat::kMedium);
    std::lock_guard lock(impl_->timeMutex);
    impl_->timeFormat = std::move(format);
    impl_->dateTimeFormat = std::move(dateTime);
}

std::weak_ordering ICUTextServices::localizedCaseInsensitiveCompare(const std::string& a, const std::string& b) {
    // Without collation data, bytes still give a strict weak ordering.
    constexpr size_t maxLength = static_cast<size_t>(INT32_MAX);
    if (!impl_->collator || a.size() > maxLength || b.size() > maxLength) return fromInt(a.compare(b));
    // Ill-formed sequences collate as U+FFFD, so invalid texts keep the order consistent.
    UErrorCode status = U_ZERO_ERROR;
    UCollationResult r = impl_->collator->compareUTF8(icu::StringPiece(a.data(), static_cast<int32_t>(a.size())),
                                                      icu::StringPiece(b.data(), static_cast<int32_t>(b.size())),
                                                      status);
    if (U_FAILURE(status)) return fromInt(a.compare(b));
    return fromInt(static_cast<int>(r));
}

std::string ICUTextServices::normalizedNFC(const std::string& text) {
    if (!isValidUTF8(text)) return text;
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status) || !nfc) return text;
    icu::StringPiece piece(text.data(), static_cast<int32_t>(text.size()));
    if (nfc->isNormalizedUTF8(piece, status) && U_SUCCESS(status)) return text;
    status = U_ZERO_ERROR;
    std::string out;
    icu::StringByteSink<std::string> sink(&out, static_cast<int32_t>(text.size()));
    nfc->normalizeUTF8(0, piece, sink, nullptr, status);
    return U_SUCCESS(status) ? out : text;
}

std::string ICUTextServices::lowercased(const std::string& text) {
    if (!isValidUTF8(text) || text.size() > static_cast<size_t>(INT32_MAX)) return text;
    icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    // The root locale: the same letters lower-case alike whatever the user's language.
    u.toLower(icu::Locale::getRoot());
    std::string out;
    u.toUTF8String(out);
    return out;
}

namespace {

std::string formatDate(std::mutex& mutex, const std::unique_ptr<icu::DateFormat>& format, Date date) {
    icu::UnicodeString formatted;
    {
        std::lock_guard lock(mutex);
        if (!format) return {};
        format->format(static_cast<UDate>(date.secondsSince1970 * 1000.0), formatted);
    }
    std::string out;
    formatted.toUTF8String(out);
    return out;
}

} // namespace

std::string ICUTextServices::shortTime(Date date) { return formatDate(impl_->timeMutex, impl_->timeFormat, date); }

std::string ICUTextServices::abbreviatedDateShortTime(Date date) {
    return formatDate(impl_->timeMutex, impl_->dateTimeFormat, date);
}

} // namespace qb
