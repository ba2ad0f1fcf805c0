// What typed text reads as, and how values are shown, for the dialogs, the
// property grid and the edit commands alike.

#include <gtest/gtest.h>

#include <QString>
#include <cstdint>
#include <limits>
#include <string>

#include "core/model/EditRules.h"
#include "ui/platform/TypedInput.h"

namespace kestrel::ui::test {
namespace {

// The extreme int64_t bounds let the cases check reading at the very edges of the 64-bit signed
// range.
constexpr int64_t kMin64 = std::numeric_limits<int64_t>::min();
constexpr int64_t kMax64 = std::numeric_limits<int64_t>::max();

// ReadInteger trims surrounding spaces and accepts a leading plus sign. It returns kOutOfRange
// only for well-formed digits outside [min, max], so one past kMax64 is out of range rather than
// not a number. Empty text, a lone sign, a doubled sign, trailing letters and fractions all give
// kNotNumber.
TEST(TypedInputTest, IntegersByBounds) {
    const struct {
        const char* text;
        int64_t min, max;
        ERead read;
        int64_t value;
    } cases[] = {
        {" 42 ", 0, 63, ERead::kOk, 42},
        {"+7", 0, 63, ERead::kOk, 7},
        {"64", 0, 63, ERead::kOutOfRange, 0},
        {"-1", 0, 63, ERead::kOutOfRange, 0},
        {"-9223372036854775808", kMin64, kMax64, ERead::kOk, kMin64},
        {"9223372036854775808", kMin64, kMax64, ERead::kOutOfRange, 0},
        {"12abc", 0, 63, ERead::kNotNumber, 0},
        {"", 0, 63, ERead::kNotNumber, 0},
        {"-", 0, 63, ERead::kNotNumber, 0},
        {"+-5", kMin64, kMax64, ERead::kNotNumber, 0},
        {"2.5", 0, 63, ERead::kNotNumber, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        int64_t value = 0;
        EXPECT_EQ(ReadInteger(QString::fromLatin1(c.text), c.min, c.max, &value), c.read);
        // The output value is compared only on success, because a refused read promises nothing
        // about it.
        if (c.read == ERead::kOk) {
            EXPECT_EQ(value, c.value);
        }
    }
}

// One rule for the dialog and the grid: a typed identifier keeps the frame
// extended unless the message was standard.
TEST(TypedInputTest, MessageIdentifiersReadAndKeepTheExtendedFlag) {
    // Each case gives the id the message had before, in previous. A typed id within the standard
    // range inherits the extended bit from previous: "26" with previous 0x80000100 gives
    // 0x8000001A. A typed id that already carries the bit keeps it, even when previous was the
    // standard id 100.
    const struct {
        const char* text;
        uint64_t previous;
        ERead read;
        uint64_t id;
    } cases[] = {
        {"2047", 100, ERead::kOk, 2047},
        {"0x7ff", 100, ERead::kOk, 0x7FF},
        {"0X18FEF100", 100, ERead::kOk, 0x18FEF100},
        {"0x1A", 0x8000001Au, ERead::kOk, 0x8000001Au},
        {"26", 0x80000100u, ERead::kOk, 0x8000001Au},
        {"0x8000001A", 0x80000100u, ERead::kOk, 0x8000001Au},
        {"0x8000001A", 100, ERead::kOk, 0x8000001Au},
        {"-1", 100, ERead::kOutOfRange, 0},
        {"99999999999999999999999", 100, ERead::kOutOfRange, 0},
        {"0x", 100, ERead::kNotNumber, 0},
        {"12abc", 100, ERead::kNotNumber, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        uint64_t typed = 0;
        // Reading and merging are separate steps. ReadMessageId only parses decimal or 0x/0X hex
        // text, and TypedMessageId applies the previous id afterwards.
        EXPECT_EQ(ReadMessageId(QString::fromLatin1(c.text), &typed), c.read);
        if (c.read == ERead::kOk) {
            EXPECT_EQ(TypedMessageId(typed, c.previous), c.id);
        }
    }
    // MessageIdText shows the standard id 2047 in decimal and the extended id 0x8000001A in
    // uppercase hex. MessageIdHexText always uses hex but writes zero as a bare "0".
    EXPECT_EQ(MessageIdText(2047), QStringLiteral("2047"));
    EXPECT_EQ(MessageIdText(0x8000001Au), QStringLiteral("0x8000001A"));
    EXPECT_EQ(MessageIdHexText(0), QStringLiteral("0"));
    EXPECT_EQ(MessageIdHexText(100), QStringLiteral("0x64"));
}

// Casting plain ints stands in for the kinds. Kind 0 becomes kind 1 when the text has a fraction
// or an exponent, kind 2 keeps its kind for "2.5", and kind 1 stores even "7" as a double. Whole
// numbers read from -2^63 up to 2^64-1, one step past either end is out of range, and a double
// overflow such as "1e999" or "nan" is not a number.
TEST(TypedInputTest, SignalNumbersStayAsTypedAndFractionsMakeWholeNumbersFractional) {
    using N = kestrel::CSigNumber;
    const struct {
        const char* text;
        int kind;
        ERead read;
        int kindAfter;
        N value;
    } cases[] = {
        {"-40", 0, ERead::kOk, 0, N::FromInt(-40)},
        {"18446744073709551615", 0, ERead::kOk, 0, N::FromUnsigned(UINT64_MAX)},
        {"2.5", 0, ERead::kOk, 1, N::FromDouble(2.5)},
        {"1e-3", 0, ERead::kOk, 1, N::FromDouble(1e-3)},
        {"2.5", 2, ERead::kOk, 2, N::FromDouble(2.5)},
        {"7", 1, ERead::kOk, 1, N::FromDouble(7)},
        {"18446744073709551616", 0, ERead::kOutOfRange, 0, N()},
        {"-9223372036854775809", 0, ERead::kOutOfRange, 0, N()},
        {"12abc", 0, ERead::kNotNumber, 0, N()},
        {"", 1, ERead::kNotNumber, 1, N()},
        {"1e999", 1, ERead::kNotNumber, 1, N()},
        {"nan", 1, ERead::kNotNumber, 1, N()},
        {"+-5", 1, ERead::kNotNumber, 1, N()},
    };
    for (const auto& c : cases) {
        // The trace carries both the text and the starting kind, because the same text appears
        // with different kinds.
        SCOPED_TRACE(std::string(c.text) + " kind " + std::to_string(c.kind));
        const CTypedNumber typed = ReadSignalNumber(QString::fromLatin1(c.text),
                                                    static_cast<kestrel::ENumberKind>(c.kind));
        EXPECT_EQ(typed.m_read, c.read);
        if (c.read == ERead::kOk) {
            EXPECT_EQ(static_cast<int>(typed.m_nNumberKind), c.kindAfter);
            EXPECT_EQ(typed.m_value, c.value);
        }
    }
    // The out-of-range refusal must name the largest accepted value, 2^64-1, so the user sees the
    // limit.
    EXPECT_EQ(SignalNumberRefusal(ERead::kNotNumber), QStringLiteral("Enter a number."));
    EXPECT_TRUE(
        SignalNumberRefusal(ERead::kOutOfRange).contains(QStringLiteral("18446744073709551615")));
    // Display text uses a fixed six decimals, while edit text gives the shortest form that reads
    // back, so 0.1 shows as "0.100000" but edits as "0.1".
    EXPECT_EQ(SignalNumberText(N::FromDouble(0.1), kestrel::ENumberKind::Float),
              QStringLiteral("0.100000"));
    EXPECT_EQ(SignalNumberEditText(N::FromDouble(0.1), kestrel::ENumberKind::Float),
              QStringLiteral("0.1"));
    EXPECT_EQ(SignalNumberEditText(N::FromInt(-40), kestrel::ENumberKind::Integer),
              QStringLiteral("-40"));
}

// Refusals of a signal's place say what is wrong and what is allowed, never
// the reader's "try re-open" text.
TEST(TypedInputTest, PlacementRefusalsNameTheBounds) {
    // An empty expected text means the place is accepted. Byte order 1 is worded Intel and 0
    // Motorola. In Intel order, start bit 56 leaves 64 - 56 = 8 bits and start bit 63 leaves 1,
    // while Motorola from start bit 56 leaves 1 bit.
    const struct {
        int64_t startBit, length;
        int byteOrder;
        const char* text;
    } cases[] = {
        {0, 64, 1, ""},
        {7, 64, 0, ""},
        {64, 1, 1, "The start bit must lie between 0 and 63."},
        {-1, 1, 1, "The start bit must lie between 0 and 63."},
        {0, 0, 1, "The signal length must lie between 1 and 64 bits."},
        {0, 65, 1, "The signal length must lie between 1 and 64 bits."},
        {56, 9, 1,
         "The signal runs past the end of the frame: from start bit 56 in Intel byte order there "
         "is room for 8 bits, not 9."},
        {63, 16, 1,
         "The signal runs past the end of the frame: from start bit 63 in Intel byte order there "
         "is room for 1 bit, not 16."},
        {56, 2, 0,
         "The signal runs past the end of the frame: from start bit 56 in Motorola byte order "
         "there is room for 1 bit, not 2."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QString refusal = SignalPlacementRefusal(
            c.startBit, c.length, static_cast<kestrel::EByteOrder>(c.byteOrder));
        EXPECT_EQ(refusal, QString::fromLatin1(c.text));
        // Every refusal, accepted or not, is checked against the reader's wording.
        EXPECT_FALSE(refusal.contains(QStringLiteral("re-open")));
    }
}

// The edit boxes and the reader word one rule: over every place of a one-
// and a 64-byte frame, a place the boxes take is one the reader reads, and
// one they refuse for the frame the reader refuses too (the boxes also refuse
// lengths past 64 bits, which the reader reads).
TEST(TypedInputTest, BoxesAndReaderJudgeEveryPlaceAlike) {
    // The sweep runs over 8- and 64-byte frames.
    for (const int frameBytes : {8, 64}) {
        for (const kestrel::EByteOrder byteOrder :
             {kestrel::EByteOrder::Motorola, kestrel::EByteOrder::Intel}) {
            // Start bits run from -1 to one past the last bit and lengths from 0 to 65, so each
            // bound is tested one step outside on both sides.
            for (int64_t startBit = -1; startBit <= 8 * frameBytes; ++startBit) {
                for (int64_t length = 0; length <= 65; ++length) {
                    const bool boxes =
                        SignalPlacementRefusal(startBit, length, byteOrder, frameBytes).isEmpty();
                    // The reader's check takes a signal name and returns a std::string, where
                    // empty means accepted.
                    const bool reader = kestrel::SignalPlacementRefusal(
                                            "S", static_cast<int32_t>(startBit),
                                            static_cast<int>(length), byteOrder, frameBytes)
                                            .empty();
                    // ASSERT stops at the first mismatch instead of reporting thousands of
                    // follow-on failures from the nested loops.
                    ASSERT_EQ(boxes, reader && length <= kMaxTypedSignalLength)
                        << frameBytes << " bytes, start " << startBit << ", length " << length
                        << ", order " << static_cast<int>(byteOrder);
                }
            }
        }
    }
}

// UnitText drops the surrounding quotes for display, and UnitFromText quotes the typed text again.
// Clearing a unit that had a value still writes an empty quoted unit.
TEST(TypedInputTest, UnitsKeepTheirQuotes) {
    EXPECT_EQ(UnitText("\"km/h\""), QStringLiteral("km/h"));
    EXPECT_EQ(UnitText("rpm"), QStringLiteral("rpm"));
    EXPECT_EQ(UnitFromText(QStringLiteral("km/h"), ""), "\"km/h\"");
    EXPECT_EQ(UnitFromText(QStringLiteral("km/h"), "\"m\""), "\"km/h\"");
    EXPECT_EQ(UnitFromText(QString(), "\"m\""), "\"\"");
    EXPECT_EQ(UnitFromText(QString(), ""), "");  // a unit the file left out stays out
}

}  // namespace
}  // namespace kestrel::ui::test
