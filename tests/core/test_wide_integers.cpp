// Whole numbers from -2^63 to 2^64 - 1, as files write them for signal scaling
// and range and for INT and HEX attributes: read, shown, written back unchanged.

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "core/document/DocumentCore.h"
#include "core/text/Numbers.h"
#include "core/writer/DbcWriter.h"

namespace kestrel {
namespace {

using test::Lines;

// Each case goes through both parsers and back out through FormatWideInt. ParseIntegerWide wraps:
// "18446744073709551616" (2^64) comes back as 0, and "-9223372036854775809" as
// 9223372036854775807. ParseAtolWide saturates: 2^64 gives 18446744073709551615, and anything
// below -2^63 gives -9223372036854775808. "12;" shows that both parsers stop at the first
// character that is not a digit.
TEST(WideIntegers, ParsedAndFormattedOverTheWholeRange) {
    struct Case {
        const char* text;
        const char* integer;  // ParseIntegerWide, shown: wraps past the range
        const char* atol;     // ParseAtolWide, shown: saturates at the ends
    };
    const Case cases[] = {
        {"0", "0", "0"},
        {"-1", "-1", "-1"},
        {"9223372036854775807", "9223372036854775807", "9223372036854775807"},
        {"9223372036854775808", "9223372036854775808", "9223372036854775808"},
        {"18446744073709551615", "18446744073709551615", "18446744073709551615"},
        {"18446744073709551616", "0", "18446744073709551615"},
        {"-9223372036854775808", "-9223372036854775808", "-9223372036854775808"},
        {"-9223372036854775809", "9223372036854775807", "-9223372036854775808"},
        {"12;", "12", "12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The flag starts true, so for "0" or "-1" the parser itself must clear it. Otherwise the
        // check on the flag would fail.
        bool isUnsigned = true;
        // bits holds the raw 64-bit pattern. For "9223372036854775808" it is INT64_MIN with the
        // flag set, and FormatWideInt then prints it as the unsigned 9223372036854775808.
        int64_t bits = ParseIntegerWide(c.text, &isUnsigned);
        EXPECT_EQ(FormatWideInt(bits, isUnsigned), c.integer);
        // The flag marks the values above INT64_MAX only; the rest read as int64_t.
        EXPECT_EQ(isUnsigned, bits < 0 && c.integer[0] != '-');
        // The same flag is reused, so ParseAtolWide must also set it for each text for the
        // formatted result to match.
        bits = ParseAtolWide(c.text, &isUnsigned);
        EXPECT_EQ(FormatWideInt(bits, isUnsigned), c.atol);
    }
    // The narrow forms keep the C library's meaning.
    EXPECT_EQ(ParseAtol("18446744073709551615"), INT64_MAX);
}

// Reads the text, writes it, reads the written text and writes it again.
struct CTrip {
    // first is read from the test text and written is its output. second is read back from written
    // and rewritten is its output, so written == rewritten shows the writer's text is stable.
    CDBCFileOperate first, second;
    std::string written, rewritten;
};

// The same sink serves both opens. EXPECT_EQ does not stop the trip, so if an open fails the
// writer still runs on whatever that database holds.
std::unique_ptr<CTrip> RoundTrip(const std::string& text) {
    auto trip = std::make_unique<CTrip>();
    test::CRecordingSink sink;
    EXPECT_EQ(OpenDatabaseBytes(text, trip->first, sink), EOpenResult::kOpened);
    BuildDbcText(trip->first, trip->written);
    EXPECT_EQ(OpenDatabaseBytes(trip->written, trip->second, sink), EOpenResult::kOpened);
    BuildDbcText(trip->second, trip->rewritten);
    return trip;
}

// All four numbers of a 64-bit signal stay integers and keep every digit, while Maximum() gives a
// double. 18446744073709551615 rounds to 0x1p64, 9223372036854775808 is exactly 0x1p63, and the
// literal 9223372036854775807.0 rounds to that same 2^63.
TEST(WideIntegers, SignalNumbersKeepTheirDigits) {
    struct Case {
        const char* scaling;  // as written and as the writer writes it back
        const char* shown[4];
        double maximum;
    };
    const Case cases[] = {
        {"(1,0) [0|18446744073709551615]", {"1", "0", "0", "18446744073709551615"}, 0x1p64},
        {"(1,0) [0|9223372036854775808]", {"1", "0", "0", "9223372036854775808"}, 0x1p63},
        {"(1,0) [-9223372036854775808|9223372036854775807]",
         {"1", "0", "-9223372036854775808", "9223372036854775807"},
         9223372036854775807.0},
        {"(18446744073709551615,-9223372036854775808) [-1|1]",
         {"18446744073709551615", "-9223372036854775808", "-1", "1"},
         1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scaling);
        // The signal line is built with its leading blank so it reads as a signal of the preceding
        // BO_ line.
        const std::string line = std::string(" SG_ M : 0|64@1+ ") + c.scaling + " \"\" Vector__XXX";
        auto trip = RoundTrip(Lines({"BU_: E1", "BO_ 1 Msg: 8 E1", line}));
        // This assumes message 1 was read. FindMessageById's result is used without a null check.
        const CSIGData& signal = *trip->first.FindMessageById(1)->m_arrSignals[0];
        // ASSERT_EQ returns from the whole test, so a failure here skips the remaining cases too.
        ASSERT_EQ(signal.m_nNumberKind, ENumberKind::Integer);
        // This order (factor, offset, minimum, maximum) matches the order of the shown[] strings.
        const CSigNumber* numbers[4] = {&signal.m_factor, &signal.m_offset, &signal.m_minimum,
                                        &signal.m_maximum};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(FormatSigNumber(*numbers[i], ENumberKind::Integer), c.shown[i]);
        EXPECT_EQ(signal.Maximum(), c.maximum);
        // The leading blank is dropped, so the match needs only the text from "SG_" on.
        EXPECT_NE(trip->written.find(line.substr(1)), std::string::npos) << trip->written;
        EXPECT_EQ(trip->rewritten, trip->written);
        // What a pane reads back from the shown text is the number it showed.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(ParseSigNumber(c.shown[i], ENumberKind::Integer), *numbers[i]);
    }
}

// INT and HEX limits, defaults and values span both signed and unsigned 64-bit ranges. The last
// HEX case has a value of -1 inside a range running from -2^63 to 2^64 - 1.
TEST(WideIntegers, IntAndHexAttributesKeepTheirDigits) {
    struct Case {
        const char* type;
        const char* minimum;
        const char* maximum;
        const char* value;
    };
    const Case cases[] = {
        {"INT", "0", "18446744073709551615", "18446744073709551614"},
        {"INT", "-9223372036854775808", "9223372036854775807", "-9223372036854775808"},
        {"HEX", "0", "18446744073709551615", "9223372036854775808"},
        {"HEX", "-9223372036854775808", "18446744073709551615", "-1"},
    };
    for (const Case& c : cases) {
        // The definition is read with two blanks after BO_. The written text is only searched for
        // the part from the type name on, so that spacing is not compared.
        const std::string definition =
            std::string("BA_DEF_ BO_  \"Big\" ") + c.type + " " + c.minimum + " " + c.maximum + ";";
        SCOPED_TRACE(definition);
        auto trip = RoundTrip(Lines({"BU_: E1", "BO_ 1 Msg: 8 E1", definition,
                                     std::string("BA_DEF_DEF_  \"Big\" ") + c.maximum + ";",
                                     std::string("BA_ \"Big\" BO_ 1 ") + c.value + ";"}));
        // at(0) throws if no message attribute definition was read, which fails the test.
        const CAttrRecord& def = trip->first.m_vecMessageAttrDefs.at(0);
        EXPECT_EQ(FormatRange(def), std::string("Min:") + c.minimum + " ~ Max:" + c.maximum);
        EXPECT_EQ(FormatDefault(def), c.maximum);
        EXPECT_EQ(FormatValue(trip->first.FindMessageById(1)->m_vecAttrValues.at(0)), c.value);
        // Definition and default lines are written with a blank before the semicolon, while value
        // lines have none.
        for (const std::string& part :
             {std::string(c.type) + " " + c.minimum + " " + c.maximum + " ;",
              std::string("\"Big\" ") + c.maximum + " ;", std::string("BO_ 1 ") + c.value + ";"}) {
            EXPECT_NE(trip->written.find(part), std::string::npos) << part << "\n" << trip->written;
        }
        EXPECT_EQ(trip->rewritten, trip->written);
    }
}

}  // namespace
}  // namespace kestrel
