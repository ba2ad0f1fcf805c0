#pragma once
// What an edit may store in the element tree. Each check returns the text the
// user is shown when the value is refused, or an empty text when it may be
// stored; a value the reader refuses is refused with the reader's own text.

#include <cstdint>
#include <string>
#include <string_view>

namespace kestrel {

class CDBCFileOperate;
class CMSGData;
class CNODEData;
class CSIGData;
enum class EByteOrder : uint8_t;

// Bits a signal can cover from its start bit before it runs past byte 7:
// Intel counts up to bit 63, Motorola counts down within a byte
// and on at bit 7 of the next one. 0 for a start bit outside 0..63.
int SignalBitsAvailable(int32_t startBit, EByteOrder byteOrder);
// The same in a frame of frameBytes bytes (at least 8 are counted).
int SignalBitsAvailable(int32_t startBit, EByteOrder byteOrder, int frameBytes);

// The reader's texts for a signal that runs past byte 7 and for one whose
// length is 0.
std::string SignalOutOfRangeText(std::string_view name);
std::string SignalSizeZeroText(std::string_view name);

// The reader's refusal of a signal's place in the frame: it runs past byte 7,
// or its length is 0.
[[nodiscard]] std::string SignalPlacementRefusal(std::string_view name, int32_t startBit,
                                                 int length, EByteOrder byteOrder);
// The same in a frame of frameBytes bytes: up to 8 bytes the texts above; past
// the end of a longer frame a text that names the frame's length and last bit.
[[nodiscard]] std::string SignalPlacementRefusal(std::string_view name, int32_t startBit,
                                                 int length, EByteOrder byteOrder, int frameBytes);

// Bytes of the frame a message's signals may lie in: its length, and never
// fewer than 8 (a shorter message's signals may use all eight).
int FrameBytes(const CMSGData& message);

// The frame format a message's "VFrameFormat" attribute names (its value, or
// the definition's default), such as "StandardCAN_FD"; empty when the file
// defines no such attribute. A CAN FD frame's format ends in "CAN_FD".
std::string FrameFormatName(const CMSGData& message);
bool IsCanFdFrame(const CMSGData& message);
// How the panes name a message's frame format: "CAN FD" for a CAN FD frame,
// else the name the file gives ("StandardCAN", "J1939PG"), else "CAN".
std::string FrameFormatText(const CMSGData& message);

// Largest size in bytes an edit may give a message: 8 for a classic CAN
// frame; 64 for a CAN FD frame or one already longer than 8 bytes; a frame
// longer still keeps its own length as the limit.
int MaxMessageSize(const CMSGData& message);

// A name the user types for a node, message, signal or attribute must be a DBC
// identifier: a letter or "_", then letters, digits and "_". what names the
// element kind for the text ("signal"). Names read from a file are not checked
// until the user changes them.
[[nodiscard]] std::string NameRefusal(std::string_view what, std::string_view name);

// A new name for signal: one that NameRefusal refuses, or one that another
// signal of its message has (the file ties comments, value descriptions and
// attribute values to the message and the signal name).
[[nodiscard]] std::string SignalRenameRefusal(const CSIGData& signal, std::string_view newName);

// Bytes of the frame, from the first, that a signal reaches: Intel counts up
// from the start bit, Motorola down within a byte and on at bit 7 of the next.
int SignalBytesUsed(int32_t startBit, int length, EByteOrder byteOrder);

// Where a new one-bit signal of message goes: the first bit of the frame that
// no signal of the message covers, counting up to the longest size the
// message may take (MaxMessageSize), so that a message whose bytes are all
// taken grows by a byte; 0 when every bit up to that size is taken.
int32_t FirstFreeBit(const CMSGData& message);

// A place for signal (named name) that runs past the size of message.
[[nodiscard]] std::string SignalFitRefusal(const CMSGData& message, std::string_view name,
                                           int32_t startBit, int length, EByteOrder byteOrder);

// A new size for message: outside 0..MaxMessageSize, or one that a signal
// runs past (the text names the first such signal).
[[nodiscard]] std::string MessageSizeRefusal(const CMSGData& message, int64_t size);

// A new name for node: a name that another node has, the pseudo-node's name,
// or a name that NameRefusal refuses; the pseudo-node itself keeps its name.
[[nodiscard]] std::string NodeRenameRefusal(const CDBCFileOperate& db, const CNODEData& node,
                                            std::string_view newName);

// A unit as typed, without its double quotes: one word without a double quote.
[[nodiscard]] std::string UnitRefusal(std::string_view unit);

// A comment as typed: the file ends a comment's text at its first double quote.
[[nodiscard]] std::string CommentRefusal(std::string_view comment);

// Message identifiers: a standard or extended frame number up to 0x1FFFFFFF,
// optionally with bit 31, the file's mark of an extended frame.
inline constexpr uint64_t kExtendedIdFlag = 0x80000000u;
inline constexpr uint64_t kMaxFrameId = 0x1FFFFFFFu;
[[nodiscard]] std::string MessageIdRefusal(uint64_t id);

// A new identifier for message that another message of db already has: the
// file attaches comments, attributes and value descriptions by identifier, so
// on reopening they would all go to the first of the two.
[[nodiscard]] std::string MessageIdTakenRefusal(const CDBCFileOperate& db, const CMSGData& message,
                                                uint64_t id);

}  // namespace kestrel
