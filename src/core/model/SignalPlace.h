#pragma once
// Where a signal may lie in its message's frame: inside the frame and the
// message's size, and on bits no other signal of the message covers (two
// multiplexed signals of different switch values may share bits, as the
// overlap marks have it). Every check of a signal's place (the reader's
// refusals, the edit boxes', the layout grid's, paste) judges the frame by
// JudgePlacement below and words its verdict for its reader.

#include <cstdint>
#include <string>
#include <string_view>

namespace kestrel {

class CMSGData;
class CSIGData;
enum class EByteOrder : uint8_t;
enum EMuxMode : uint8_t;

// A start bit, length and byte order (1 Intel, 0 Motorola) judged against a
// frame of frameBytes bytes (at least 8 are counted).
struct CPlacementJudgement {
    bool m_bStartInFrame = false;  // the start bit is a bit of the frame
    // Bits the signal can cover from its start bit before it runs past the
    // frame's end: Intel counts up, Motorola down within a byte and on at bit 7
    // of the next one; 0 for a start bit outside the frame.
    int m_nRoom = 0;
    bool m_bHasLength = false;  // at least one bit
    bool m_bFits = false;       // no more bits than there is room for
};
CPlacementJudgement JudgePlacement(int64_t startBit, int64_t length, EByteOrder byteOrder,
                                   int frameBytes);

// A place in a frame, with what decides which signals it may share bits with.
struct CSignalPlace {
    int32_t m_nStartBit = 0;
    int m_nLength = 1;
    EByteOrder m_nByteOrder{};  // Motorola
    EMuxMode m_nMuxMode{};      // plain
    int32_t m_nMuxValue = 0;
};

// The place signal takes now.
CSignalPlace PlaceOf(const CSIGData& signal);

// Whether two places in a frame of frameBytes bytes share a bit that counts:
// two multiplexed signals of different switch values never meet.
bool PlacesOverlap(const CSignalPlace& a, const CSignalPlace& b, int frameBytes);

// The first signal of message, other than self, whose bits the place shares;
// null when none.
const CSIGData* FindOverlappingSignal(const CMSGData& message, const CSIGData* self,
                                      const CSignalPlace& place);

// Why a signal named name cannot take place in message (self: the signal
// itself when it moves, else null): it runs past the frame, past the
// message's size, or over another signal. Empty when it can.
[[nodiscard]] std::string SignalPlaceRefusal(const CMSGData& message, const CSIGData* self,
                                             std::string_view name, const CSignalPlace& place);

}  // namespace kestrel
