/*
 * Parses and formats numbers the way the C library's atol, atof and printf("%f") do, working on
 * string views and using from_chars and to_chars. The integer readers share digit loops that
 * return a magnitude and a sign, and Signed folds these into an int64_t; the Wide variants also
 * flag a value from 2^63 to 2^64 - 1 held in the same bits. ParseAtof tries an exact fast path
 * before from_chars and falls back to strtod only for hexadecimal and out-of-range text. The
 * formatters choose between fixed six-decimal text and the shortest round-trip text by reading the
 * fixed text back with ParseAtof.
 */
#include "core/text/Numbers.h"

#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

namespace kestrel {

namespace {

bool IsSpace(char c) {
    // These are the six characters isspace accepts in the C locale, and atol and atof skip them.
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

constexpr uint64_t kInt64Limit = uint64_t{1} << 63;  // -INT64_MIN

// ParseInteger's digits: the magnitude modulo 2^64 and the sign.
uint64_t ParseIntegerDigits(std::string_view text, bool* negative) {
    size_t i = 0;
    *negative = false;
    // Neither blanks nor '+' are accepted here, so " 5" and "+5" both give 0.
    if (i < text.size() && text[i] == '-') {
        *negative = true;
        ++i;
    }
    uint64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // The unsigned arithmetic wraps modulo 2^64, so the digits of 2^64 + 1 read as 1.
        value = value * 10u + static_cast<uint64_t>(text[i] - '0');
    }
    return value;
}

// atol's digits: the magnitude, saturated at positiveLimit (or at 2^63 for a
// negative number), and the sign.
uint64_t ParseAtolDigits(std::string_view text, uint64_t positiveLimit, bool* negative) {
    size_t i = 0;
    while (i < text.size() && IsSpace(text[i])) ++i;
    *negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        *negative = text[i] == '-';
        ++i;
    }
    uint64_t value = 0;
    // Up to 18 digits cannot pass any limit: read without the checks.
    size_t digitsEnd = i;
    while (digitsEnd < text.size() && IsDigit(text[digitsEnd])) ++digitsEnd;
    // Eighteen nines stay below 2^63 - 1, so no limit can be passed on this path. Leading zeros
    // count toward the 18 and send a short number to the checked loop, which gives the same value.
    if (digitsEnd - i <= 18) {
        for (; i < digitsEnd; ++i) value = value * 10u + static_cast<uint64_t>(text[i] - '0');
        return value;
    }
    bool overflow = false;
    const uint64_t limit = *negative ? kInt64Limit : positiveLimit;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const auto digit = static_cast<uint64_t>(text[i] - '0');
        // value * 10 + digit would exceed limit exactly when value > (limit - digit) / 10. After
        // an overflow, value stays at limit and the remaining digits are only consumed.
        if (value > (limit - digit) / 10u) {
            overflow = true;
            value = limit;
        } else if (!overflow) {
            value = value * 10u + digit;
        }
    }
    return value;
}

int64_t Signed(uint64_t magnitude, bool negative) {
    // Negation is done in unsigned arithmetic: magnitude 2^63 with the sign gives INT64_MIN, and
    // 2^64 - 1 without it gives the bits of -1.
    return static_cast<int64_t>(negative ? 0u - magnitude : magnitude);
}

}  // namespace

int64_t ParseInteger(std::string_view text) {
    bool negative = false;
    const uint64_t value = ParseIntegerDigits(text, &negative);
    return Signed(value, negative);
}

int64_t ParseIntegerWide(std::string_view text, bool* isUnsigned) {
    bool negative = false;
    const uint64_t value = ParseIntegerDigits(text, &negative);
    *isUnsigned = !negative && value >= kInt64Limit;
    return Signed(value, negative);
}

int64_t ParseAtol(std::string_view text) {
    bool negative = false;
    // A positive number saturates at INT64_MAX here and a negative one at 2^63, which is
    // INT64_MIN.
    const uint64_t value = ParseAtolDigits(text, kInt64Limit - 1, &negative);
    return Signed(value, negative);
}

int64_t ParseAtolWide(std::string_view text, bool* isUnsigned) {
    bool negative = false;
    const uint64_t value = ParseAtolDigits(text, std::numeric_limits<uint64_t>::max(), &negative);
    *isUnsigned = !negative && value >= kInt64Limit;
    return Signed(value, negative);
}

namespace {

// A text that is only a sign, digits and at most one point with digits after
// it, 15 digits at most (as a file writes most numbers: "0.1", "-40",
// "6513.5"): its value, correctly rounded as from_chars and strtod give it.
// The digits make a whole number below 2^53 and the power of ten it is
// divided by is at most 10^15, both exact in a double, so one division rounds
// once, correctly. False for any other text.
bool ParsePlainDecimal(std::string_view text, double* value) {
    static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) i = 1;
    uint64_t whole = 0;
    size_t digits = 0;
    size_t fraction = 0;
    const size_t intStart = i;
    for (; i < text.size() && IsDigit(text[i]); ++i, ++digits) {
        whole = whole * 10u + static_cast<uint64_t>(text[i] - '0');
    }
    // A point with no digit before it, as in ".5", leaves this path for from_chars.
    if (i == intStart) return false;
    if (i < text.size() && text[i] == '.') {
        const size_t fractionStart = ++i;
        for (; i < text.size() && IsDigit(text[i]); ++i, ++digits) {
            whole = whole * 10u + static_cast<uint64_t>(text[i] - '0');
        }
        fraction = i - fractionStart;
        if (fraction == 0) return false;
    }
    // Example: "6513.5" gives whole 65135, 5 digits and fraction 1, so the result is 65135 / 10 =
    // 6513.5. "-0" gives -0.0.
    if (i != text.size() || digits > 15) return false;
    const double magnitude = static_cast<double>(whole) / kPowers[fraction];
    *value = negative ? -magnitude : magnitude;
    return true;
}

}  // namespace

double ParseAtof(std::string_view text) {
    double plain = 0.0;
    // Any other text, including leading blanks or an exponent, takes the general path.
    if (ParsePlainDecimal(text, &plain)) return plain;
    size_t i = 0;
    while (i < text.size() && IsSpace(text[i])) ++i;
    std::string_view rest = text.substr(i);
    bool negative = false;
    size_t signLength = 0;
    // from_chars accepts neither leading white space nor '+', so the white space and either sign
    // are removed here and the sign is applied to the result afterwards.
    if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) {
        negative = rest[0] == '-';
        signLength = 1;
    }
    std::string_view body = rest.substr(signLength);
    // from_chars in general format does not read a 0x prefix, so hexadecimal text goes to strtod.
    const bool hex = body.size() >= 2 && body[0] == '0' && (body[1] == 'x' || body[1] == 'X');
    if (!hex) {
        double value = 0.0;
        const auto result = std::from_chars(body.data(), body.data() + body.size(), value,
                                            std::chars_format::general);
        // from_chars stops at the first character it cannot use, so "12abc" gives 12, as atof
        // would.
        if (result.ec == std::errc()) return negative ? -value : value;
        if (result.ec == std::errc::result_out_of_range) {
            // Fall through to strtod, which gives the C library's overflow and
            // underflow values.
        } else {
            // Text with no number at all gives 0, as atof does.
            return 0.0;
        }
    }
    // Rare forms (hexadecimal, out of range): the C library on a bounded copy.
    std::string copy(rest.substr(0, std::min<size_t>(rest.size(), 4096)));
    return std::strtod(copy.c_str(), nullptr);
}

bool IsAllDigits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

bool IsFloatNotation(std::string_view text) {
    std::string_view digits = text;
    if (!digits.empty() && (digits.front() == '-' || digits.front() == '+'))
        digits.remove_prefix(1);
    // A leading letter, as in "inf" or "nan", does not count as float notation; such text goes to
    // ParseIntegerWide, which reads it as 0.
    if (digits.empty() || !(IsDigit(digits.front()) || digits.front() == '.')) return false;
    // Hexadecimal is rejected first because LooksFloating would take the digit E in "0x1E" for an
    // exponent.
    if (digits.size() > 1 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))
        return false;
    return LooksFloating(digits);
}

int64_t ParseWholeBound(std::string_view text, bool* isUnsigned, bool* clamped) {
    *clamped = false;
    if (!IsFloatNotation(text)) return ParseIntegerWide(text, isUnsigned);
    *isUnsigned = false;
    const double value = std::trunc(ParseAtof(text));
    constexpr double kTwo63 = 9223372036854775808.0;
    constexpr double kTwo64 = 18446744073709551616.0;
    if (std::isnan(value)) {
        *clamped = true;
        return 0;
    }
    // Example: "-9.22337203685478E+018" rounds to a double below -2^63, so it is clamped to
    // INT64_MIN.
    if (value < -kTwo63) {
        *clamped = true;
        return INT64_MIN;
    }
    if (value >= kTwo64) {
        *clamped = true;
        *isUnsigned = true;
        return -1;  // 2^64 - 1
    }
    // From 2^63 up to just below 2^64 the double converts to uint64_t exactly, and its bits are
    // kept with *isUnsigned set; "1e19" is one such value.
    if (value >= kTwo63) {
        *isUnsigned = true;
        return std::bit_cast<int64_t>(static_cast<uint64_t>(value));
    }
    // Example: "1e+09" gives 1000000000 with both flags clear.
    return static_cast<int64_t>(value);
}

bool LooksFloating(std::string_view text) {
    for (char c : text) {
        if (c == '.' || c == 'e' || c == 'E') return true;
    }
    return false;
}

std::string FormatFixed6(double value) {
    // The same text as printf("%f"), without its locale and parsing of a format.
    if (std::isfinite(value)) {
        char buffer[400];  // the largest double has 309 digits before the point
        const auto result =
            std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
        // to_chars fails only when it runs out of room, which 400 bytes rules out. Non-finite
        // values go to snprintf, which spells infinities and NaNs as printf does.
        if (result.ec == std::errc()) return std::string(buffer, result.ptr);
    }
    char buffer[32];
    const int n = std::snprintf(buffer, sizeof buffer, "%f", value);
    // A negative n from snprintf gives an empty string.
    return std::string(buffer, static_cast<size_t>(n > 0 ? n : 0));
}

void AppendInt(std::string& out, int64_t value) {
    // 24 bytes hold the 20 characters of INT64_MIN.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

std::string FormatInt(int64_t value) {
    std::string out;
    AppendInt(out, value);
    return out;
}

void AppendWideInt(std::string& out, int64_t bits, bool isUnsigned) {
    if (!isUnsigned) {
        AppendInt(out, bits);
        return;
    }
    char buffer[24];
    // The bits are read as unsigned here, so -1 prints as 18446744073709551615.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<uint64_t>(bits));
    out.append(buffer, result.ptr);
}

std::string FormatWideInt(int64_t bits, bool isUnsigned) {
    std::string out;
    AppendWideInt(out, bits, isUnsigned);
    return out;
}

double WideIntToDouble(int64_t bits, bool isUnsigned) {
    return isUnsigned ? static_cast<double>(static_cast<uint64_t>(bits))
                      : static_cast<double>(bits);
}

std::string FormatDoubleShortest(double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

void AppendDoubleRoundTrip(std::string& out, double value) {
    char buffer[400];  // "%f" of the largest double: 309 digits, point, 6 decimals
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    const std::string_view fixed(buffer, static_cast<size_t>(result.ptr - buffer));
    const double back = ParseAtof(fixed);
    // Example: 0.1 gives "0.100000", which reads back as 0.1 and is kept. 1e-7 gives "0.000000",
    // which reads back as 0, so the shortest text "1e-07" is written instead. Comparing signbit as
    // well stops a zero from being written with the other sign, which == alone would accept.
    if (std::isnan(value) || (back == value && std::signbit(back) == std::signbit(value))) {
        out += fixed;  // "nan" or "-nan" reads back as a NaN
        return;
    }
    result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

void AppendDoubleAsRead(std::string& out, double value, std::string_view asRead) {
    // asRead is used only for a non-finite value, and only when it reads back to exactly the same
    // bits. For example, "1E+481" reads as infinity and is written again as "1E+481" rather than
    // "inf".
    if (!asRead.empty() && !std::isfinite(value) &&
        std::bit_cast<uint64_t>(ParseAtof(asRead)) == std::bit_cast<uint64_t>(value)) {
        out += asRead;
        return;
    }
    AppendDoubleRoundTrip(out, value);
}

std::string FormatDoubleRoundTrip(double value) {
    std::string out;
    AppendDoubleRoundTrip(out, value);
    return out;
}

}  // namespace kestrel
