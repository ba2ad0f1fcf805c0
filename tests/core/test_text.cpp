// Number parsing and formatting with the C library's meaning, and the code page.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>

#include "core/text/CodePage.h"
#include "core/text/Numbers.h"

namespace kestrel {
namespace {

TEST(Numbers, ParsingAsTheCLibraryDoes) {
    struct IntCase {
        const char* text;
        int64_t integer, atol;
    };
    const IntCase ints[] = {
        {"42", 42, 42},
        {"-17x", -17, -17},
        {"+5", 0, 5},
        {"  7", 0, 7},
        {"", 0, 0},
        {"abc", 0, 0},
        {"0x1F", 0, 0},
        {"12;", 12, 12},
        {"4294967296", 4294967296LL, 4294967296LL},
        {"99999999999999999999", 7766279631452241919LL /* wraps */, INT64_MAX /* saturates */},
    };
    for (const IntCase& c : ints) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseInteger(c.text), c.integer);
        EXPECT_EQ(ParseAtol(c.text), c.atol);
    }
    const char* floats[] = {"0.5",     "-40", "1E-007", "  2.5e3x", "+.25", "1e400", "-1e-400",
                            "0x1.8p1", "inf", "nan",    "",         ".",    "-",     "12;"};
    for (const char* text : floats) {
        SCOPED_TRACE(text);
        const double expected = std::atof(text);
        const double parsed = ParseAtof(text);
        if (std::isnan(expected)) {
            EXPECT_TRUE(std::isnan(parsed));
        } else {
            EXPECT_EQ(parsed, expected);
        }
    }
}

TEST(Numbers, FormattingMatchesPrintfAndReadsBack) {
    const double values[] = {0.0,
                             -0.0,
                             0.01,
                             655.35,
                             1e-7,
                             -3276.8,
                             0.0000005,
                             2.5e-7,
                             1e300,
                             -1e-300,
                             123456789.123456789,
                             std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN()};
    for (double value : values) {
        SCOPED_TRACE(value);
        char expected[400];
        std::snprintf(expected, sizeof expected, "%f", value);
        EXPECT_EQ(FormatFixed6(value), expected);
        const std::string roundTrip = FormatDoubleRoundTrip(value);
        if (!std::isnan(value)) {
            EXPECT_EQ(ParseAtof(roundTrip), value) << roundTrip;
        }
    }
    EXPECT_EQ(FormatDoubleRoundTrip(655.35), "655.350000");
    EXPECT_EQ(FormatDoubleRoundTrip(1e-7), "1e-07");
    EXPECT_EQ(FormatInt(-9223372036854775807LL - 1), "-9223372036854775808");
}

TEST(CodePage, EveryByteRoundTrips) {
    std::string all;
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    bool lossless = false;
    EXPECT_EQ(Utf8ToCodePage(CodePageToUtf8(all), &lossless), all);
    EXPECT_TRUE(lossless);
    EXPECT_EQ(Utf16ToCodePage(CodePageToUtf16(all), &lossless), all);
    EXPECT_TRUE(lossless);
    EXPECT_EQ(CodePageToUtf8("\x80\xB0"), "\u20AC\u00B0");  // euro sign, degree sign
    EXPECT_EQ(Utf8ToCodePage("\u4E2D", &lossless), "?");
    EXPECT_FALSE(lossless);
    EXPECT_EQ(Utf8ToCodePage("\xE2\x82", &lossless), "?");  // cut short
    EXPECT_FALSE(lossless);
}

}  // namespace
}  // namespace kestrel
