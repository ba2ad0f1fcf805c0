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

// Bits a signal can cover from its start bit before it runs past byte 7:
// Intel (byteOrder 1) counts up to bit 63, Motorola counts down within a byte
// and on at bit 7 of the next one. 0 for a start bit outside 0..63.
int SignalBitsAvailable(int32_t startBit, int byteOrder);
// The same in a frame of frameBytes bytes (at least 8 are counted).
int SignalBitsAvailable(int32_t startBit, int byteOrder, int frameBytes);

// The reader's texts for a signal that runs past byte 7 and for one whose
// length is 0.
std::string SignalOutOfRangeText(std::string_view name);
std::string SignalSizeZeroText(std::string_view name);

// The reader's refusal of a signal's place in the frame: it runs past byte 7,
// or its length is 0.
std::string SignalPlacementRefusal(std::string_view name, int32_t startBit, int length,
                                   int byteOrder);

// A node, message or signal name must be one word of the file: not empty, no
// blank, control character or double quote (a node name no comma either, which
// separates receivers). what names the element kind for the text ("signal").
std::string NameRefusal(std::string_view what, std::string_view name);

// A new name for node: a name that another node has, the pseudo-node's name,
// or a name that NameRefusal refuses; the pseudo-node itself keeps its name.
std::string NodeRenameRefusal(const CDBCFileOperate& db, const CNODEData& node,
                              std::string_view newName);

// A unit as typed, without its double quotes: one word without a double quote.
std::string UnitRefusal(std::string_view unit);

// A comment as typed: the file ends a comment's text at its first double quote.
std::string CommentRefusal(std::string_view comment);

// Message identifiers: a standard or extended frame number up to 0x1FFFFFFF,
// optionally with bit 31, the file's mark of an extended frame.
inline constexpr uint64_t kExtendedIdFlag = 0x80000000u;
inline constexpr uint64_t kMaxFrameId = 0x1FFFFFFFu;
std::string MessageIdRefusal(uint64_t id);

// A new identifier for message that another message of db already has: the
// file attaches comments, attributes and value descriptions by identifier, so
// on reopening they would all go to the first of the two.
std::string MessageIdTakenRefusal(const CDBCFileOperate& db, const CMSGData& message, uint64_t id);

}  // namespace kestrel
