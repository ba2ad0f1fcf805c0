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
// True when every character is a decimal digit (and there is at least one).
bool IsAllDigits(std::string_view text);
// True when the text reads as a floating number rather than an integer: it
// holds a decimal point or an exponent.
bool LooksFloating(std::string_view text);

// Appending forms of the formatting below, for builders of long texts.
void AppendInt(std::string& out, int64_t value);
void AppendDoubleRoundTrip(std::string& out, double value);

// printf("%f") of the value.
std::string FormatFixed6(double value);
// printf("%d")-like decimal of a 64-bit integer.
std::string FormatInt(int64_t value);
// "%f" when that text reads back (with ParseAtof) to the same double, else the
// shortest text that does.
std::string FormatDoubleRoundTrip(double value);
// Shortest text that reads back to the same double (for JSON and the like).
std::string FormatDoubleShortest(double value);

}  // namespace kestrel
