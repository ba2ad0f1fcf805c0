/*
 * Reads typed text into numbers and formats numbers back for editors. The readers return kOk,
 * kNotNumber or kOutOfRange, and ReadSignalNumber chooses between the whole-number readers and
 * ReadFloating by the signal's number kind. The place checks build refusal texts from the model's
 * placement and fit judgements, checking start bit first, then length, then room. Units are kept
 * quoted in the model and shown without their quotes.
 */
#include "ui/platform/TypedInput.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "core/model/EditRules.h"
#include "core/model/Element.h"
#include "core/model/SignalPlace.h"
#include "core/text/Numbers.h"
#include "ui/platform/CoreText.h"

namespace kestrel::ui {

namespace {

// Leading and trailing whitespace is removed, and the text is converted to UTF-8.
std::string Trimmed(const QString& text) {
    return text.trimmed().toStdString();
}

bool AllDigits(std::string_view s) {
    // An empty string is refused here, so "", "+" and "-" all read as not a number.
    return !s.empty() && kestrel::IsAllDigits(s);
}

}  // namespace

// ---------------------------------------------------------------- integers

ERead ReadUnsigned(const QString& text, uint64_t* value) {
    std::string s = Trimmed(text);
    // from_chars refuses a plus sign, so one leading plus is removed, while "-5" fails the digit
    // check and reads as not a number.
    if (!s.empty() && s.front() == '+') {
        s.erase(0, 1);
    }
    if (!AllDigits(s)) {
        return ERead::kNotNumber;
    }
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), *value);
    // Only digits that overflow are left here, for example "18446744073709551616" gives
    // kOutOfRange.
    return error == std::errc() && end == s.data() + s.size() ? ERead::kOk : ERead::kOutOfRange;
}

ERead ReadInteger(const QString& text, int64_t min, int64_t max, int64_t* value) {
    std::string s = Trimmed(text);
    const bool plus = !s.empty() && s.front() == '+';
    if (plus) {
        s.erase(0, 1);
    }
    // A minus is allowed only without a plus, so "+-5" is not a number. The digit check skips the
    // minus, but from_chars still reads it from s.
    const std::string_view digits = !plus && !s.empty() && s.front() == '-'
                                        ? std::string_view(s).substr(1)
                                        : std::string_view(s);
    if (!AllDigits(digits)) {
        return ERead::kNotNumber;
    }
    int64_t v = 0;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), v);
    // For example, "300" with a range of 0 to 255 gives kOutOfRange, and value is left unchanged.
    if (error != std::errc() || end != s.data() + s.size() || v < min || v > max) {
        return ERead::kOutOfRange;
    }
    *value = v;
    return ERead::kOk;
}

// ---------------------------------------------------------------- identifiers

ERead ReadMessageId(const QString& text, uint64_t* id) {
    std::string s = Trimmed(text);
    int base = 10;
    // A "0x" or "0X" prefix switches to hex. A negative decimal such as "-5" is out of range
    // rather than not a number, while "0x" alone becomes empty and is not a number.
    if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        s.erase(0, 2);
        base = 16;
    } else if (s.size() > 1 && s.front() == '-' && AllDigits(std::string_view(s).substr(1))) {
        return ERead::kOutOfRange;
    }
    if (s.empty()) {
        return ERead::kNotNumber;
    }
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), *id, base);
    // Trailing characters such as the G in "0x1G", or a sign after the prefix, make the text not a
    // number; only overflow is out of range.
    if (end != s.data() + s.size() || error == std::errc::invalid_argument) {
        return ERead::kNotNumber;
    }
    return error == std::errc() ? ERead::kOk : ERead::kOutOfRange;
}

uint64_t TypedMessageId(uint64_t typed, uint64_t previousId) {
    // The extended flag is taken from the previous id, so typing a plain number for an extended
    // message keeps it extended.
    return (previousId & kestrel::kExtendedIdFlag) != 0 ? typed | kestrel::kExtendedIdFlag : typed;
}

QString MessageIdText(uint64_t id) {
    // Ids without the extended flag are shown in decimal. Flagged ids are shown in upper-case hex
    // with the flag bit included in the digits.
    if ((id & kestrel::kExtendedIdFlag) == 0) {
        return QString::number(id);
    }
    return QStringLiteral("0x") + QString::number(id, 16).toUpper();
}

QString MessageIdHexText(uint64_t id) {
    // Zero is shown as a plain "0" and any other id in lower-case hex.
    return id == 0 ? QStringLiteral("0") : QStringLiteral("0x") + QString::number(id, 16);
}

// ---------------------------------------------------------------- a signal's numbers

bool ReadFloating(const QString& text, double* value) {
    std::string s = Trimmed(text);
    if (!s.empty() && s.front() == '+') {
        s.erase(0, 1);  // from_chars takes a minus only
        // Once the plus is removed, a following minus would be accepted by from_chars, so "+-1" is
        // refused here.
        if (!s.empty() && s.front() == '-') {
            return false;
        }
    }
    double v = 0;
    const auto [end, error] =
        std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
    // Trailing text, overflow and values that parse as infinity or NaN are all refused.
    if (error != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) {
        return false;
    }
    *value = v;
    return true;
}

CTypedNumber ReadSignalNumber(const QString& text, kestrel::ENumberKind numberKind) {
    CTypedNumber typed;
    typed.m_nNumberKind = numberKind;
    // The sign picks the reader: "-1" goes to ReadInteger over the full int64 range, and
    // "18446744073709551615" goes to ReadUnsigned. A text like "1.5" is not a whole number and
    // falls through to the floating read below.
    if (numberKind == kestrel::ENumberKind::Integer) {
        // A whole number stays whole, over -2^63 .. 2^64 - 1.
        const std::string s = Trimmed(text);
        int64_t signedValue = 0;
        uint64_t unsignedValue = 0;
        const bool negative = !s.empty() && s.front() == '-';
        const ERead whole = negative
                                ? ReadInteger(text, std::numeric_limits<int64_t>::min(),
                                              std::numeric_limits<int64_t>::max(), &signedValue)
                                : ReadUnsigned(text, &unsignedValue);
        if (whole == ERead::kOk) {
            typed.m_read = ERead::kOk;
            typed.m_value = kestrel::ParseSigNumber(s, kestrel::ENumberKind::Integer);
            return typed;
        }
        // A whole number too large, such as "99999999999999999999", is refused instead of being
        // read as a fraction.
        if (whole == ERead::kOutOfRange) {
            typed.m_read = ERead::kOutOfRange;
            return typed;
        }
    }
    double value = 0;
    if (!ReadFloating(text, &value)) {
        typed.m_read = ERead::kNotNumber;
        return typed;
    }
    typed.m_read = ERead::kOk;
    typed.m_value = kestrel::CSigNumber::FromDouble(value);
    // A fractional value typed for an integer signal switches the kind to Float.
    if (numberKind == kestrel::ENumberKind::Integer) {
        typed.m_nNumberKind = kestrel::ENumberKind::Float;  // the numbers become fractional
    }
    return typed;
}

QString SignalNumberRefusal(ERead read) {
    if (read == ERead::kOutOfRange) {
        // The bounds are those of the int64 and uint64 reads in ReadSignalNumber.
        return QStringLiteral(
            "A whole number must lie between -9223372036854775808 and 18446744073709551615; "
            "type a point to store it as a fraction.");
    }
    return QStringLiteral("Enter a number.");
}

QString SignalNumberText(const kestrel::CSigNumber& number, kestrel::ENumberKind numberKind) {
    return QString::fromStdString(kestrel::FormatSigNumber(number, numberKind));
}

QString SignalNumberEditText(const kestrel::CSigNumber& number, kestrel::ENumberKind numberKind) {
    // Integer values are shown exactly, and other kinds by the shortest text of their double
    // value.
    return QString::fromStdString(numberKind == kestrel::ENumberKind::Integer
                                      ? kestrel::FormatSigNumber(number, numberKind)
                                      : kestrel::FormatDoubleShortest(number.AsDouble()));
}

// ---------------------------------------------------------------- a signal's place

QString StartBitRangeText(int frameBytes) {
    // For example, an 8-byte frame allows start bits 0 to 63.
    return QStringLiteral("The start bit must lie between 0 and %1.").arg(8 * frameBytes - 1);
}

QString LengthRangeText() {
    return QStringLiteral("The signal length must lie between 1 and 64 bits.");
}

QString SignalPlacementRefusal(int64_t startBit, int64_t length, kestrel::EByteOrder byteOrder,
                               int frameBytes) {
    const kestrel::CPlacementJudgement judgement =
        kestrel::JudgePlacement(startBit, length, byteOrder, frameBytes);
    // The first failing check gives the text, in the order start bit, length (missing or above
    // kMaxTypedSignalLength), then room; the result is empty when all checks pass.
    if (!judgement.m_bStartInFrame) {
        return StartBitRangeText(frameBytes);
    }
    if (!judgement.m_bHasLength || length > kMaxTypedSignalLength) {
        return LengthRangeText();
    }
    const int room = judgement.m_nRoom;
    if (!judgement.m_bFits) {
        return QStringLiteral(
                   "The signal runs past the end of the frame: from start bit %1 in %2 byte "
                   "order there is room for %3, not %4.")
            .arg(startBit)
            .arg(byteOrder == kestrel::EByteOrder::Intel ? QStringLiteral("Intel")
                                                         : QStringLiteral("Motorola"))
            .arg(room == 1 ? QStringLiteral("1 bit") : QStringLiteral("%1 bits").arg(room))
            .arg(length);
    }
    return {};
}

QString SignalMoveRefusal(const kestrel::CMSGData* message, std::string_view name, int64_t startBit,
                          int64_t length, kestrel::EByteOrder byteOrder) {
    // Without a message an 8-byte frame is assumed and only the placement is judged. With a
    // message, the model's fit check runs only after the placement passes, and its text is
    // converted from the code page.
    const int frameBytes = message != nullptr ? kestrel::FrameBytes(*message) : 8;
    QString refusal = SignalPlacementRefusal(startBit, length, byteOrder, frameBytes);
    if (refusal.isEmpty() && message != nullptr) {
        refusal = FromCore(kestrel::SignalFitRefusal(*message, name, static_cast<int32_t>(startBit),
                                                     static_cast<int>(length), byteOrder));
    }
    return refusal;
}

// ---------------------------------------------------------------- units

std::string_view UnquotedUnit(std::string_view unit) {
    // Only a quote at both ends is removed, so a lone quote character stays as typed.
    if (unit.size() >= 2 && unit.front() == '"' && unit.back() == '"') {
        return unit.substr(1, unit.size() - 2);
    }
    return unit;
}

QString UnitText(std::string_view modelUnit) {
    return FromCore(UnquotedUnit(modelUnit));
}

std::string UnitFromText(const QString& typed, std::string_view previousUnit) {
    const std::string unit = ToCore(typed);
    const bool previousQuoted =
        previousUnit.size() >= 2 && previousUnit.front() == '"' && previousUnit.back() == '"';
    // An empty typed unit stays empty unless the previous unit was quoted, in which case it
    // becomes an empty quoted pair. Any other text is always quoted, with characters the code page
    // lacks becoming '?'.
    if (unit.empty() && !previousQuoted) {
        return {};
    }
    return '"' + unit + '"';
}

}  // namespace kestrel::ui
