#pragma once
// Where a signal may lie in its message's frame: inside the frame and the
// message's size, and on bits no other signal of the message covers (two
// multiplexed signals of different switch values may share bits, as the
// overlap marks have it).

#include <cstdint>
#include <string>
#include <string_view>

namespace kestrel {

class CMSGData;
class CSIGData;
enum class EByteOrder : uint8_t;
enum EMuxMode : uint8_t;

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
