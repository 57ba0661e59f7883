#include "Support/SampleRecord.h"
#include "WindowCore/Json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace qb {
namespace {

using json::Json;

TEST(Json, Base64RoundTripsAndRejectsMalformedText) {
    struct Case {
        std::string bytes, text;
    };
    for (const auto& c : std::vector<Case>{{"", ""},
                                           {"f", "Zg=="},
                                           {"fo", "Zm8="},
                                           {"foo", "Zm9v"},
                                           {"foob", "Zm9vYg=="},
                                           {std::string("\xff\x00\xfe", 3), "/wD+"}}) {
        EXPECT_EQ(json::base64Encode(c.bytes), c.text);
        EXPECT_EQ(json::base64Decode(c.text), c.bytes) << c.text;
    }
    for (const char* bad : {"Zg=", "Zg", "Z===", "Zg==Zg==", "Zm9v!A==", "=Zg="})
        EXPECT_EQ(json::base64Decode(bad), std::nullopt) << bad;
}

TEST(Json, DatesAreWholeSecondsInUTC) {
    EXPECT_EQ(json::iso8601(Date{1714555800}), "2024-05-01T09:30:00Z");
    EXPECT_EQ(json::iso8601(Date{1714555800.999}), "2024-05-01T09:30:00Z");
    EXPECT_EQ(json::iso8601(Date{-0.5}), "1969-12-31T23:59:59Z");
    struct Case {
        const char* text;
        std::optional<double> seconds;
    };
    for (const auto& c : std::vector<Case>{{"2024-05-01T09:30:00Z", 1714555800},
                                           {"2024-05-01T11:30:00+02:00", 1714555800},
                                           {"2024-05-01T04:00:00-05:30", 1714555800},
                                           {"2024-05-01T09:30:00", std::nullopt},
                                           {"2024-05-01 09:30:00Z", std::nullopt},
                                           {"2024-05-01T09:30:00.5Z", std::nullopt},
                                           {"2024-13-01T09:30:00Z", std::nullopt},
                                           {"yesterday", std::nullopt}}) {
        auto d = json::parseISO8601(c.text);
        if (c.seconds) {
            ASSERT_TRUE(d) << c.text;
            EXPECT_EQ(d->secondsSince1970, *c.seconds) << c.text;
        } else {
            EXPECT_EQ(d, std::nullopt) << c.text;
        }
    }
}

TEST(Json, IntegersAreStrict) {
    EXPECT_EQ(json::get<int64_t>(Json(3.0)), 3);
    EXPECT_EQ(json::get<uint32_t>(Json(4294967295u)), 4294967295u);
    EXPECT_EQ(json::get<int64_t>(Json(-9223372036854775807LL - 1)), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(json::get<int64_t>(Json(-9223372036854775808.0)), std::numeric_limits<int64_t>::min());
    // 2^63 and 2^64 are not representable: refused rather than wrapped.
    EXPECT_THROW(json::get<int64_t>(Json(9223372036854775808.0)), json::DecodingError);
    EXPECT_THROW(json::get<uint64_t>(Json(18446744073709551616.0)), json::DecodingError);
    EXPECT_THROW(json::get<int32_t>(Json(2147483648LL)), json::DecodingError);
    EXPECT_THROW(json::get<uint32_t>(Json(-1)), json::DecodingError);
    EXPECT_THROW(json::get<int64_t>(Json(2.5)), json::DecodingError);
    EXPECT_THROW(json::get<int64_t>(Json("3")), json::DecodingError);
    EXPECT_THROW(json::get<int64_t>(Json(true)), json::DecodingError);
    EXPECT_THROW(json::get<bool>(Json(1)), json::DecodingError);
    EXPECT_THROW(json::get<double>(Json(false)), json::DecodingError);
}

TEST(Json, UUIDsAreWrittenUpperCase) {
    auto id = json::get<UUID>(Json("e621e1f8-c36c-495a-93fc-0c247a3e6e5f"));
    EXPECT_EQ(json::encodeValue(id), Json("E621E1F8-C36C-495A-93FC-0C247A3E6E5F"));
    EXPECT_THROW(json::get<UUID>(Json("e621e1f8c36c495a93fc0c247a3e6e5f")), json::DecodingError);
}

TEST(Json, OptionalKeysMayBeMissingOrNullButMustDecodeWhenPresent) {
    Json j = {{"a", nullptr}, {"b", 2}, {"c", "x"}};
    EXPECT_EQ(json::optional<int64_t>(j, "a"), std::nullopt);
    EXPECT_EQ(json::optional<int64_t>(j, "missing"), std::nullopt);
    EXPECT_EQ(json::optional<int64_t>(j, "b"), 2);
    EXPECT_THROW(json::optional<int64_t>(j, "c"), json::DecodingError);
    try {
        json::required<int64_t>(j, "a");
        FAIL();
    } catch (const json::DecodingError& e) {
        EXPECT_TRUE(e.missing);
    }
    try {
        json::required<int64_t>(j, "c");
        FAIL();
    } catch (const json::DecodingError& e) {
        EXPECT_FALSE(e.missing);
    }

    Json out = Json::object();
    json::setOptional<int64_t>(out, "gone", std::nullopt);
    json::setOptional<int64_t>(out, "kept", 5);
    EXPECT_EQ(out, (Json{{"kept", 5}}));
}

TEST(Json, EncodingEscapesSlashesEverywhereAndKeepsOtherText) {
    Json j = {{"a/b", "c/d"}, {"zone", "Left – Right"}, {"quote", "say \"hi\"\n"}};
    auto text = json::encode(j);
    ASSERT_TRUE(text.ok());
    EXPECT_EQ(*text, "{\n  \"a\\/b\": \"c\\/d\",\n  \"quote\": \"say \\\"hi\\\"\\n\",\n  \"zone\": \"Left – Right\"\n}");
    auto back = json::parse(*text);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(*back, j);
    EXPECT_FALSE(json::encode(Json::array({1.0, std::nan("")})).ok());
    EXPECT_FALSE(json::parse("{\"a\": }").ok());
}

// Text that is not UTF-8, in a key or a value, is written with U+FFFD for each stray byte
// rather than failing the whole file.
TEST(Json, TextThatIsNotUTF8IsWrittenWithReplacementCharacters) {
    const std::string replacement = "\xef\xbf\xbd";
    Json j = {{"bad\xff", "v\xc0\xafw"}, {"good", "Café"}};
    auto text = json::encode(j);
    ASSERT_TRUE(text.ok()) << text.error().description;
    auto back = json::parse(*text);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(*back, (Json{{"bad" + replacement, "v" + replacement + replacement + "w"}, {"good", "Café"}}));
}

TEST(Json, RecordRoundTripsThroughText) {
    auto sample = test::makeSample();
    sample.nickname = "Desk";
    sample.accent = test::Shade::dark;
    auto text = json::encode(json::encodeValue(sample));
    ASSERT_TRUE(text.ok());
    auto parsed = json::parse(*text);
    ASSERT_TRUE(parsed.ok());
    EXPECT_EQ(json::get<test::Sample>(*parsed), sample);
}

} // namespace
} // namespace qb
