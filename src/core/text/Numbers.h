#pragma once
// Number parsing and formatting with the C library's meaning, without its
// locale and without copying the text.

#include <cstdint>
#include <string>
#include <string_view>

namespace kestrel {

// Optional '-' then decimal digits, stopping at the first other character;
// no digits give 0. Wraps on overflow instead of failing.
int64_t ParseInteger(std::string_view text);
// atol: leading white space, optional sign, digits; saturates on overflow.
int64_t ParseAtol(std::string_view text);
// atof: leading white space, then the longest decimal or hexadecimal floating
// number, "inf" or "nan"; 0 when there is none.
double ParseAtof(std::string_view text);
// Whole numbers as a file writes them, from -2^63 to 2^64 - 1, are held in 64
// bits and a flag: *isUnsigned is set when the bits hold an unsigned value above
// INT64_MAX (only then), so every other value keeps its plain int64_t reading.
// ParseInteger and ParseAtol over that range: the first wraps past it, the
// second saturates at -2^63 and 2^64 - 1.
int64_t ParseIntegerWide(std::string_view text, bool* isUnsigned);
int64_t ParseAtolWide(std::string_view text, bool* isUnsigned);
// A whole-number bound as a file writes it, also in float notation ("1e+09",
// "-9.22337203685478E+018"): decimal digits read as ParseIntegerWide does; a
// number with a point or an exponent is the whole number it denotes (the
// fraction dropped), clamped to -2^63 .. 2^64 - 1 with *clamped set.
int64_t ParseWholeBound(std::string_view text, bool* isUnsigned, bool* clamped);
// True when ParseWholeBound reads text in float notation.
bool IsFloatNotation(std::string_view text);
// True when every character is a decimal digit (and there is at least one).
bool IsAllDigits(std::string_view text);
// True when the text reads as a floating number rather than an integer: it
// holds a decimal point or an exponent.
bool LooksFloating(std::string_view text);

// Appending forms of the formatting below, for builders of long texts.
void AppendInt(std::string& out, int64_t value);
void AppendWideInt(std::string& out, int64_t bits, bool isUnsigned);
void AppendDoubleRoundTrip(std::string& out, double value);
// asRead, the text a file gave for value, when the double could not hold it
// (an infinity for 1E+481) and still reads back as value; else as
// AppendDoubleRoundTrip.
void AppendDoubleAsRead(std::string& out, double value, std::string_view asRead);

// printf("%f") of the value.
std::string FormatFixed6(double value);
// printf("%d")-like decimal of a 64-bit integer.
std::string FormatInt(int64_t value);
// The digits of a wide whole number (see ParseIntegerWide).
std::string FormatWideInt(int64_t bits, bool isUnsigned);
// A wide whole number as a double.
double WideIntToDouble(int64_t bits, bool isUnsigned);
// "%f" when that text reads back (with ParseAtof) to the same double, else the
// shortest text that does.
std::string FormatDoubleRoundTrip(double value);
// Shortest text that reads back to the same double (for JSON and the like).
std::string FormatDoubleShortest(double value);

}  // namespace kestrel
