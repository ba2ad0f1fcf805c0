#pragma once
// The model keeps text as the file's 8-bit bytes in one code page, Windows-1252.
// Every byte maps to one code point and back (the five bytes that code page
// leaves undefined map to the C1 controls of the same value), so text read from
// a file and shown, then written back, keeps its bytes.

#include <string>
#include <string_view>

namespace kestrel {

std::u16string CodePageToUtf16(std::string_view bytes);
std::string CodePageToUtf8(std::string_view bytes);
// Characters the code page cannot hold become '?'; *lossless (when given) tells
// whether every character was held.
std::string Utf16ToCodePage(std::u16string_view text, bool* lossless = nullptr);
std::string Utf8ToCodePage(std::string_view text, bool* lossless = nullptr);

}  // namespace kestrel
