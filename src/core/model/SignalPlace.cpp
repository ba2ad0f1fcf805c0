/*
 * Judges where a signal may sit in its message's frame. JudgePlacement checks the start bit and
 * the room left against a frame of at least 8 bytes. PlacesOverlap compares the bit masks two
 * places cover. SignalPlaceRefusal runs the frame, size and overlap checks in that order and
 * returns the first refusal's wording. The masks come from a detached signal built from the place,
 * so the bits are counted by the signal's own FrameBitsWide.
 */
#include "core/model/SignalPlace.h"

#include <vector>

#include "core/model/EditRules.h"
#include "core/model/Element.h"

namespace kestrel {

CSignalPlace PlaceOf(const CSIGData& signal) {
    return {signal.m_nStartBit, static_cast<int>(signal.m_nLength), signal.m_nByteOrder,
            signal.m_nMuxMode, signal.m_nMuxValue};
}

CPlacementJudgement JudgePlacement(int64_t startBit, int64_t length, EByteOrder byteOrder,
                                   int frameBytes) {
    // Frames under 8 bytes are judged as 8: in a 4-byte message, start bit 40 is still in the
    // frame (40 < 64).
    const int bytes = frameBytes < 8 ? 8 : frameBytes;
    CPlacementJudgement judgement;
    judgement.m_bStartInFrame = startBit >= 0 && startBit < int64_t{bytes} * 8;
    judgement.m_nRoom = judgement.m_bStartInFrame
                            ? SignalBitsAvailable(static_cast<int32_t>(startBit), byteOrder, bytes)
                            : 0;
    judgement.m_bHasLength = length >= 1;
    // Fits is set even for a start outside the frame; there m_nRoom is 0, so any length of one or
    // more fails.
    judgement.m_bFits = length <= judgement.m_nRoom;
    return judgement;
}

namespace {

void FrameBitsOf(const CSignalPlace& place, int frameBytes, std::vector<uint64_t>& words) {
    // The probe belongs to no message; only the start bit, length and byte order are copied in to
    // get its mask.
    CSIGData probe(nullptr);
    probe.m_nStartBit = place.m_nStartBit;
    probe.m_nLength = static_cast<decltype(probe.m_nLength)>(place.m_nLength);
    probe.m_nByteOrder = place.m_nByteOrder;
    probe.FrameBitsWide(frameBytes, words);
}

}  // namespace

bool PlacesOverlap(const CSignalPlace& a, const CSignalPlace& b, int frameBytes) {
    // Only two multiplexed signals with different switch values are kept apart; a plain signal
    // meets a multiplexed one wherever their bits do.
    if (IsMultiplexed(a.m_nMuxMode) && IsMultiplexed(b.m_nMuxMode) &&
        a.m_nMuxValue != b.m_nMuxValue) {
        return false;
    }
    std::vector<uint64_t> first, second;
    FrameBitsOf(a, frameBytes, first);
    FrameBitsOf(b, frameBytes, second);
    // The masks are compared word by word up to the shorter one; a single shared bit is an
    // overlap.
    for (size_t w = 0; w < first.size() && w < second.size(); ++w) {
        if ((first[w] & second[w]) != 0) return true;
    }
    return false;
}

const CSIGData* FindOverlappingSignal(const CMSGData& message, const CSIGData* self,
                                      const CSignalPlace& place) {
    const int frameBytes = FrameBytes(message);
    for (const auto& signal : message.m_arrSignals) {
        // self is skipped, so a signal being moved is not judged against its own old place.
        if (signal.get() != self && PlacesOverlap(place, PlaceOf(*signal), frameBytes)) {
            return signal.get();
        }
    }
    return nullptr;
}

std::string SignalPlaceRefusal(const CMSGData& message, const CSIGData* self, std::string_view name,
                               const CSignalPlace& place) {
    std::string refusal = SignalPlacementRefusal(name, place.m_nStartBit, place.m_nLength,
                                                 place.m_nByteOrder, FrameBytes(message));
    // Each later check runs only when the earlier ones found nothing, so the refusal is the first
    // that applies.
    if (refusal.empty()) {
        refusal =
            SignalFitRefusal(message, name, place.m_nStartBit, place.m_nLength, place.m_nByteOrder);
    }
    if (refusal.empty()) {
        if (const CSIGData* other = FindOverlappingSignal(message, self, place)) {
            refusal = "The signal " + std::string(name) + " would overlap the signal " +
                      other->m_szName + " of the message " + message.m_szName + ".";
        }
    }
    return refusal;
}

}  // namespace kestrel
