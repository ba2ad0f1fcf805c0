// Number parsing and formatting with the C library's meaning, and the code page.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "core/text/CodePage.h"
#include "core/text/Numbers.h"

namespace kestrel {
namespace {

// ParseInteger takes only an optional minus and digits, so a leading plus or blank gives 0, while
// ParseAtol skips blanks and takes a plus as atol does; "0x1F" reads as 0 for both because only
// the leading "0" is a digit run.
TEST(Numbers, ParsingAsTheCLibraryDoes) {
    struct IntCase {
        const char* text;
        // integer is what ParseInteger must return and atol what ParseAtol must return for the
        // same text.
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
    // The expected values come from std::atof at run time, so hex floats, infinities, NaN and
    // out-of-range exponents follow whatever the C library gives.
    const char* floats[] = {"0.5",     "-40", "1E-007", "  2.5e3x", "+.25", "1e400", "-1e-400",
                            "0x1.8p1", "inf", "nan",    "",         ".",    "-",     "12;"};
    for (const char* text : floats) {
        SCOPED_TRACE(text);
        const double expected = std::atof(text);
        const double parsed = ParseAtof(text);
        // NaN never compares equal to itself, so EXPECT_EQ would fail even on a correct parse.
        if (std::isnan(expected)) {
            EXPECT_TRUE(std::isnan(parsed));
        } else {
            EXPECT_EQ(parsed, expected);
        }
    }
}

// Plain decimals take a short path; every text reads to the bits the C
// library gives, on both sides of that path's limits (15 digits, a point with
// digits on both sides, nothing else in the text).
TEST(Numbers, DecimalsReadToTheSameBitsAsTheCLibrary) {
    std::vector<std::string> texts = {"0.1",
                                      "0.3",
                                      "2.675",
                                      "-40",
                                      "6513.5",
                                      "-0",
                                      "-0.0",
                                      "+0",
                                      "+7.5",
                                      "007",
                                      "1.",
                                      ".5",
                                      "-.5",
                                      "1.5 ",
                                      " 1.5",
                                      "1.5x",
                                      "1e5",
                                      "1.5E-3",
                                      "1E+400",
                                      "-1E+400",
                                      "1e-400",
                                      "0x1p3",
                                      "0X1.8P1",
                                      "-0x10",
                                      "inf",
                                      "-Infinity",
                                      "",
                                      "-",
                                      "+",
                                      ".",
                                      "1..2",
                                      "1.2.3",
                                      "123456789012345",
                                      "999999999999999",
                                      "9999999999999999",
                                      "9007199254740993",
                                      "1.00000000000001",
                                      "1.000000000000001",
                                      "0.000000000000001",
                                      "0.0000000000000001",
                                      "4.9406564584124654e-324",
                                      "2.2250738585072011e-308",
                                      "1.7976931348623157e308",
                                      "1.7976931348623159e308",
                                      "100000000000000000000000",
                                      "0.30000000000000004",
                                      "123456.789012345",
                                      "-99999999999999.9",
                                      "5e-324",
                                      "-2.5e+3",
                                      "1,5"};
    // Every shape around the limits, from a fixed seed.
    uint64_t seed = 0x9E3779B97F4A7C15u;
    // An xorshift step on the seed captured by reference: each call advances the shared state, and
    // the fixed seed makes every run build the same 20000 texts.
    auto next = [&seed] {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        return seed;
    };
    // Each text has a minus one time in four, then 0 to 16 whole digits and 0 to 16 fraction
    // digits, so digit counts fall on both sides of the 15-digit limit; with neither part, the
    // text is "" or "-".
    for (int n = 0; n < 20000; ++n) {
        std::string text = next() % 4 == 0 ? "-" : "";
        const int whole = static_cast<int>(next() % 17);
        const int fraction = static_cast<int>(next() % 17);
        for (int i = 0; i < whole; ++i) text += static_cast<char>('0' + next() % 10);
        // With fraction digits the point is always added; with none, one case in eight gets a bare
        // trailing point such as "12." or ".". Short-circuiting means next() is drawn here only
        // when fraction is 0.
        if (fraction > 0 || next() % 8 == 0) text += '.';
        for (int i = 0; i < fraction; ++i) text += static_cast<char>('0' + next() % 10);
        texts.push_back(text);
    }
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        // Comparing bit patterns rather than values keeps -0 apart from +0 and allows no
        // difference even in the last bit.
        const double expected = std::strtod(text.c_str(), nullptr);
        EXPECT_EQ(std::bit_cast<uint64_t>(ParseAtof(text)), std::bit_cast<uint64_t>(expected));
    }
}

// Whole numbers are read without overflow checks up to 18 digits; from 19 on
// they saturate (atol) or wrap (ParseInteger) as before.
TEST(Numbers, WholeNumbersAroundTheirDigitLimit) {
    struct Case {
        const char* text;
        int64_t atol;
        // wideBits is the 64-bit pattern ParseAtolWide returns, and wideUnsigned says whether that
        // pattern is meant as an unsigned value.
        int64_t wideBits;
        bool wideUnsigned;
    };
    // "9223372036854775808" is INT64_MAX + 1: atol saturates to INT64_MAX, while the wide read
    // returns the bits of 2^63 (INT64_MIN) flagged unsigned; past 2^64 - 1 the wide read stays at
    // all bits set (-1) flagged unsigned.
    const Case cases[] = {
        {"999999999999999999", 999999999999999999LL, 999999999999999999LL, false},
        {"-999999999999999999", -999999999999999999LL, -999999999999999999LL, false},
        {"9223372036854775807", INT64_MAX, INT64_MAX, false},
        {"9223372036854775808", INT64_MAX, INT64_MIN, true},
        {"-9223372036854775808", INT64_MIN, INT64_MIN, false},
        {"-9223372036854775809", INT64_MIN, INT64_MIN, false},
        {"18446744073709551615", INT64_MAX, -1, true},
        {"18446744073709551616", INT64_MAX, -1, true},
        {"0000000000000000000000042", 42, 42, false},
        {"  +000123456789012345678x", 123456789012345678LL, 123456789012345678LL, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseAtol(c.text), c.atol);
        bool isUnsigned = false;
        EXPECT_EQ(ParseAtolWide(c.text, &isUnsigned), c.wideBits);
        EXPECT_EQ(isUnsigned, c.wideUnsigned);
    }
}

// FormatFixed6 must match printf "%f" character for character, and FormatDoubleRoundTrip must give
// text that ParseAtof reads back to the same double.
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
        // "%f" of 1e300 prints every integer digit, over 300 characters plus ".000000", so the
        // buffer must be that large.
        char expected[400];
        std::snprintf(expected, sizeof expected, "%f", value);
        EXPECT_EQ(FormatFixed6(value), expected);
        const std::string roundTrip = FormatDoubleRoundTrip(value);
        // NaN is skipped because it never equals itself.
        if (!std::isnan(value)) {
            EXPECT_EQ(ParseAtof(roundTrip), value) << roundTrip;
        }
    }
    // 655.35 reads back from its "%f" text, but "%f" of 1e-7 is "0.000000", which reads as 0, so
    // the exponent form "1e-07" is expected instead.
    EXPECT_EQ(FormatDoubleRoundTrip(655.35), "655.350000");
    EXPECT_EQ(FormatDoubleRoundTrip(1e-7), "1e-07");
    // This is INT64_MIN; written as -MAX - 1 because 9223372036854775808 has no int64 literal.
    EXPECT_EQ(FormatInt(-9223372036854775807LL - 1), "-9223372036854775808");
}

// Every nonzero byte must pass through UTF-8 and UTF-16 and come back unchanged, with the lossless
// flag set.
TEST(CodePage, EveryByteRoundTrips) {
    std::string all;
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    // lossless starts false, so the checks after each call show that the call itself set it to
    // true.
    bool lossless = false;
    EXPECT_EQ(Utf8ToCodePage(CodePageToUtf8(all), &lossless), all);
    EXPECT_TRUE(lossless);
    EXPECT_EQ(Utf16ToCodePage(CodePageToUtf16(all), &lossless), all);
    EXPECT_TRUE(lossless);
    EXPECT_EQ(CodePageToUtf8("\x80\xB0"), "\u20AC\u00B0");  // euro sign, degree sign
    // A character with no byte in the code page becomes "?" and clears the flag; a UTF-8 sequence
    // cut short does the same.
    EXPECT_EQ(Utf8ToCodePage("\u4E2D", &lossless), "?");
    EXPECT_FALSE(lossless);
    EXPECT_EQ(Utf8ToCodePage("\xE2\x82", &lossless), "?");  // cut short
    EXPECT_FALSE(lossless);
}

}  // namespace
}  // namespace kestrel
