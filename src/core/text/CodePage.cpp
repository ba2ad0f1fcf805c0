/*
 * Converts between the model's Windows-1252 bytes and UTF-16 or UTF-8. Bytes 0x80..0x9F go through
 * the kHigh table, and every other byte is its own code point, so reading bytes never fails. The
 * way back goes through UnitToByte. A character with no byte becomes '?' and AppendByte clears a
 * shared ok flag, which is then reported to the caller through *lossless.
 */
#include "core/text/CodePage.h"

#include <array>

namespace kestrel {

namespace {

// Code points of the bytes 0x80..0x9F in Windows-1252; the five bytes the code
// page leaves undefined keep their own value.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char16_t ByteToUnit(unsigned char b) {
    // Example: 0x80 gives U+20AC from kHigh[0], and 0xE9 gives U+00E9 unchanged.
    return (b >= 0x80 && b <= 0x9F) ? kHigh[b - 0x80] : static_cast<char16_t>(b);
}

// The byte for a code point, or -1 when the code page has none.
int UnitToByte(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
    // Among code points 0x80..0x9F, only those that kHigh holds as their own value match here; the
    // rest return -1. U+20AC is found at index 0 and gives 0x80.
    for (size_t i = 0; i < kHigh.size(); ++i) {
        if (kHigh[i] == c) return static_cast<int>(0x80 + i);
    }
    return -1;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        // Example: U+20AC gives E2 82 AC. ByteToUnit never returns a value above U+FFFF, so
        // CodePageToUtf8 writes at most three bytes per character.
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

void AppendByte(std::string& out, char32_t c, bool& lossless) {
    const int b = UnitToByte(c);
    if (b < 0) {
        // lossless is only ever cleared, never set, so one unmapped character marks the whole
        // conversion as lossy.
        lossless = false;
        out += '?';
    } else {
        out += static_cast<char>(b);
    }
}

}  // namespace

std::u16string CodePageToUtf16(std::string_view bytes) {
    std::u16string out;
    // Each byte gives exactly one UTF-16 unit, so the final size is known in advance.
    out.reserve(bytes.size());
    for (char b : bytes) out += ByteToUnit(static_cast<unsigned char>(b));
    return out;
}

std::string CodePageToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char b : bytes) {
        const auto u = static_cast<unsigned char>(b);
        // ASCII bytes are copied directly without the table lookup.
        if (u < 0x80) {
            out += b;
        } else {
            AppendUtf8(out, ByteToUnit(u));
        }
    }
    return out;
}

std::string Utf16ToCodePage(std::u16string_view text, bool* lossless) {
    std::string out;
    out.reserve(text.size());
    bool ok = true;
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            // A high surrogate followed by a low one is one code point above U+FFFF; for example
            // D83D DE00 gives U+1F600. It has no byte, so the pair yields one '?' rather than two.
            // A lone surrogate is passed on as it is and also becomes '?'.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        AppendByte(out, c, ok);
    }
    // lossless may be null, which is why ok is kept locally so AppendByte always has a flag to
    // clear.
    if (lossless) *lossless = ok;
    return out;
}

std::string Utf8ToCodePage(std::string_view text, bool* lossless) {
    std::string out;
    out.reserve(text.size());
    bool ok = true;
    size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        char32_t c = 0;
        size_t extra = 0;
        // The lead byte sets how many continuation bytes follow and gives the top bits of the code
        // point.
        if (b < 0x80) {
            c = b;
        } else if ((b & 0xE0) == 0xC0) {
            c = b & 0x1F;
            extra = 1;
        } else if ((b & 0xF0) == 0xE0) {
            c = b & 0x0F;
            extra = 2;
        } else if ((b & 0xF8) == 0xF0) {
            c = b & 0x07;
            extra = 3;
        } else {
            // A stray continuation byte or a lead byte above 0xF7 becomes one '?', and the scan
            // moves on by one byte.
            ok = false;
            out += '?';
            ++i;
            continue;
        }
        // A sequence that would run past the end gives a single '?' for all of its remaining
        // bytes, and the loop ends.
        if (i + extra >= text.size()) {  // a sequence cut short by the end
            ok = false;
            out += '?';
            break;
        }
        bool valid = true;
        for (size_t k = 1; k <= extra; ++k) {
            const auto cont = static_cast<unsigned char>(text[i + k]);
            if ((cont & 0xC0) != 0x80) {
                valid = false;
                break;
            }
            // Example: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9, which maps back to the byte 0xE9.
            c = (c << 6) | (cont & 0x3F);
        }
        if (!valid) {
            ok = false;
            out += '?';
            // Only the lead byte is consumed, so the bytes after it are read again as possible
            // leads: C3 41 gives '?' and then 'A'.
            ++i;
            continue;
        }
        i += extra + 1;
        AppendByte(out, c, ok);
    }
    if (lossless) *lossless = ok;
    return out;
}

}  // namespace kestrel
