#pragma once
// What a user types into a box of the edit dialogs or the property grid, read
// into the model's values, and the model's values as those boxes show them.
// The dialogs, the grid and the edit commands all read and refuse through
// these functions, so a value typed in one place means the same in the other.
//
// Readers take the whole text of a box (blanks around it aside) and fail on
// anything else, so that "12abc" is never read as 12. Refusal texts say what is
// wrong with the value and what may be typed instead.

#include <QString>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/model/Element.h"

namespace kestrel::ui {

enum class ERead { kOk, kNotNumber, kOutOfRange };

// ---------------------------------------------------------------- integers

// Decimal digits with an optional '+' or '-'. kOutOfRange when the number is
// outside min..max (or outside 64 bits).
ERead ReadInteger(const QString& text, int64_t min, int64_t max, int64_t* value);
// Decimal digits with an optional '+' (no minus), up to 2^64 - 1.
ERead ReadUnsigned(const QString& text, uint64_t* value);

// ---------------------------------------------------------------- identifiers

// A frame identifier: decimal, or hexadecimal after "0x". A minus before
// digits reads as out of range.
ERead ReadMessageId(const QString& text, uint64_t* id);
// The identifier a message takes from a typed one: an extended frame (bit 31)
// stays extended when the typed number does not carry bit 31 itself.
uint64_t TypedMessageId(uint64_t typed, uint64_t previousId);
// Standard identifiers in decimal, as the file writes them; extended ones in
// hexadecimal with their bit 31 ("0x8000001A").
QString MessageIdText(uint64_t id);
// "0" alone, else "0x" and lower-case hexadecimal digits, bit 31 included.
QString MessageIdHexText(uint64_t id);

// ---------------------------------------------------------------- a signal's numbers

// A finite floating number in plain or exponent form.
bool ReadFloating(const QString& text, double* value);

// One of a signal's four numbers (factor, offset, minimum, maximum) as typed
// for a signal whose numbers are of numberKind.
struct CTypedNumber {
    ERead m_read = ERead::kNotNumber;
    kestrel::CSigNumber m_value;
    // The kind the signal's numbers must take to hold the value: a fraction
    // typed for whole numbers makes them Float; else numberKind.
    kestrel::ENumberKind m_nNumberKind = kestrel::ENumberKind::Integer;
};
CTypedNumber ReadSignalNumber(const QString& text, kestrel::ENumberKind numberKind);
// The refusal of a typed signal number that ReadSignalNumber did not take.
QString SignalNumberRefusal(ERead read);

// The text panes show for one of a signal's numbers ("%d", or "%f").
QString SignalNumberText(const kestrel::CSigNumber& number, kestrel::ENumberKind numberKind);
// The text an editor starts with: whole numbers as shown, floating ones in the
// shortest form that reads back to the same value.
QString SignalNumberEditText(const kestrel::CSigNumber& number, kestrel::ENumberKind numberKind);

// ---------------------------------------------------------------- a signal's place

// The refusal of a signal's start bit, length and byte order as an edit would
// store them; empty when they fit a frame of
// frameBytes bytes (a frame is at least 8 bytes: pass FrameBytes(message)).
QString SignalPlacementRefusal(int64_t startBit, int64_t length, kestrel::EByteOrder byteOrder,
                               int frameBytes = 8);
// The longest signal an edit box takes, in bits.
inline constexpr int64_t kMaxTypedSignalLength = 64;
// A signal's new place in message (null: a frame of 8 bytes): the frame's
// refusal above, then one that runs past the message's size
// (kestrel::SignalFitRefusal, naming the signal as name).
QString SignalMoveRefusal(const kestrel::CMSGData* message, std::string_view name, int64_t startBit,
                          int64_t length, kestrel::EByteOrder byteOrder);
// "The start bit must lie between 0 and 63." (8 * frameBytes - 1 for longer frames)
QString StartBitRangeText(int frameBytes = 8);
QString LengthRangeText();  // "The signal length must lie between 1 and 64 bits."

// ---------------------------------------------------------------- units and names

// The unit as a box shows it: without the double quotes the model keeps.
QString UnitText(std::string_view modelUnit);
// The model's unit for a typed one: in double quotes; an empty unit keeps the
// unquoted form when the element had it.
std::string UnitFromText(const QString& typed, std::string_view previousUnit);
// The unit between its double quotes, 8-bit.
std::string_view UnquotedUnit(std::string_view modelUnit);

}  // namespace kestrel::ui
