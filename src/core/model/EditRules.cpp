/*
 * Checks the values an edit may store in the element tree, and works out frame sizes and free bits
 * for those checks. Each refusal returns the text the user is shown, or an empty string when the
 * value may be stored. The fit and size checks build on SignalBytesUsed, and the size limit and
 * first free bit build on MaxMessageSize. A message's frame format comes from its "VFrameFormat"
 * attribute value, or else from the database's definition default, and decides whether the frame
 * may grow past 8 bytes. Nothing here changes the tree.
 */
#include "core/model/EditRules.h"

#include <cstdio>
#include <string>
#include <vector>

#include "core/model/Database.h"
#include "core/model/Element.h"
#include "core/model/SignalPlace.h"

namespace kestrel {

namespace {

// Bytes that would break a unit's quoted word: the blank, every control character, DEL and the
// double quote.
bool IsBreakingCharacter(unsigned char c) {
    return c <= ' ' || c == 0x7F || c == '"';
}

}  // namespace

int SignalBitsAvailable(int32_t startBit, EByteOrder byteOrder) {
    // Intel counts up to bit 63. Motorola takes the rest of the start byte (bit start%8 down to 0)
    // plus every later byte. For start bit 12, Intel gives 52 and Motorola gives 5 + 8*6 = 53.
    if (startBit < 0 || startBit > 63) return 0;
    if (byteOrder == EByteOrder::Intel) return 64 - startBit;
    return startBit % 8 + 1 + 8 * (7 - startBit / 8);
}

int SignalBitsAvailable(int32_t startBit, EByteOrder byteOrder, int frameBytes) {
    // Frames shorter than 8 bytes are counted as 8, and int64 keeps bytes*8 from overflowing. For
    // start bit 70 in a 16-byte frame, Intel gives 128 - 70 = 58 and Motorola gives 7 + 8*(15 - 8)
    // = 63.
    const int64_t bytes = frameBytes < 8 ? 8 : frameBytes;
    if (startBit < 0 || startBit >= bytes * 8) return 0;
    if (byteOrder == EByteOrder::Intel) return static_cast<int>(bytes * 8 - startBit);
    return static_cast<int>(startBit % 8 + 1 + 8 * (bytes - 1 - startBit / 8));
}

std::string SignalOutOfRangeText(std::string_view name) {
    return std::string(name) +
           " Sig out of range\r\n Please change it and try re-open with Kestrel+";
}

std::string SignalSizeZeroText(std::string_view name) {
    return std::string(name) + " size is zero\r\n Please change it and try re-open with Kestrel+";
}

std::string SignalPlacementRefusal(std::string_view name, int32_t startBit, int length,
                                   EByteOrder byteOrder) {
    return SignalPlacementRefusal(name, startBit, length, byteOrder, 8);
}

std::string SignalPlacementRefusal(std::string_view name, int32_t startBit, int length,
                                   EByteOrder byteOrder, int frameBytes) {
    const CPlacementJudgement judgement = JudgePlacement(startBit, length, byteOrder, frameBytes);
    // The fit is judged before the length, so a signal that both runs out and has length 0 gets
    // the out-of-range text. Frames of up to 8 bytes keep the reader's wording.
    if (!judgement.m_bFits && frameBytes <= 8) return SignalOutOfRangeText(name);
    if (!judgement.m_bFits) {
        // For a 16-byte frame the text gives the bit range 0 to 127.
        return "The signal " + std::string(name) + " runs past the end of the " +
               std::to_string(frameBytes) + "-byte frame: its bits must lie between 0 and " +
               std::to_string(frameBytes * 8 - 1) + ".";
    }
    if (!judgement.m_bHasLength) return SignalSizeZeroText(name);
    return {};
}

int FrameBytes(const CMSGData& message) {
    return message.m_nDlc > 8 ? message.m_nDlc : 8;
}

std::string FrameFormatName(const CMSGData& message) {
    // An enum attribute stores the index of its value, which is turned into the enum's name; an
    // index with no name gives an empty text. Other types return the stored text.
    auto text = [](const CAttrRecord& record, const CAttrSlot& slot) {
        if (record.m_nValueType != kAttrEnum) return slot.m_text;
        const std::string* name = record.EnumName(slot.m_int);
        return name != nullptr ? *name : std::string();
    };
    const CAttrValue* value = nullptr;
    // There is no break, so when the message holds several values of that name the last one wins.
    for (const CAttrValue& record : message.m_vecAttrValues) {
        if (record.Name() == "VFrameFormat") value = &record;
    }
    // A value that is present but not set falls back to the definition default. A message not tied
    // to a database gives an empty name.
    if (value != nullptr && value->m_bValueSet != 0) return text(value->Def(), value->m_value);
    if (message.m_pDatabase != nullptr) {
        for (const CAttrRecord& def : message.m_pDatabase->m_vecMessageAttrDefs) {
            if (def.m_szName == "VFrameFormat") return text(def, def.m_default);
        }
    }
    return {};
}

bool IsCanFdFrame(const CMSGData& message) {
    const std::string name = FrameFormatName(message);
    // The size test keeps compare from starting before the text. "StandardCAN_FD" and "CAN_FD"
    // both match; "StandardCAN" does not.
    return name.size() >= 6 && name.compare(name.size() - 6, 6, "CAN_FD") == 0;
}

std::string FrameFormatText(const CMSGData& message) {
    if (IsCanFdFrame(message)) return "CAN FD";
    std::string name = FrameFormatName(message);
    return name.empty() ? std::string("CAN") : name;
}

int MaxMessageSize(const CMSGData& message) {
    // A length past 64 is its own limit. A length of 9 to 64, or any CAN FD format, allows 64;
    // otherwise the limit is 8. DLC 12 gives 64 and DLC 100 gives 100.
    if (message.m_nDlc > 64) return message.m_nDlc;
    return message.m_nDlc > 8 || IsCanFdFrame(message) ? 64 : 8;
}

namespace {

bool IsIdentifierStart(unsigned char c) {
    // Only ASCII letters pass, so any byte from 0x80 up fails both identifier checks.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool IsIdentifierPart(unsigned char c) {
    return IsIdentifierStart(c) || (c >= '0' && c <= '9');
}

// A character as the refusal quotes it: itself, or its code when it shows nothing.
std::string QuotedCharacter(unsigned char c) {
    // The double quote is tested first because it is printable and would otherwise be shown
    // wrapped in quotes.
    if (c == '"') return "a double quote";
    if (c > ' ' && c != 0x7F) return "\"" + std::string(1, static_cast<char>(c)) + "\"";
    if (c == ' ') return "a blank";
    char code[48];
    std::snprintf(code, sizeof code, "the control character 0x%02X", c);
    return code;
}

}  // namespace

std::string NameRefusal(std::string_view what, std::string_view name) {
    if (name.empty()) {
        // The article follows the first letter of what, counting lowercase vowels only: "An
        // attribute name ...", "A signal name ...".
        const bool vowel =
            !what.empty() && std::string_view("aeiou").find(what[0]) != std::string_view::npos;
        return (vowel ? "An " : "A ") + std::string(what) + " name cannot be empty.";
    }
    const std::string rule =
        ": a name starts with a letter or \"_\" and holds only letters, digits and \"_\".";
    const auto first = static_cast<unsigned char>(name.front());
    if (!IsIdentifierStart(first)) {
        return "The " + std::string(what) + " name \"" + std::string(name) +
               "\" cannot start with " + QuotedCharacter(first) + rule;
    }
    // The loop rechecks the first character, which has already passed, and quotes the first
    // character that fails.
    for (const char c : name) {
        if (!IsIdentifierPart(static_cast<unsigned char>(c))) {
            return "The " + std::string(what) + " name \"" + std::string(name) + "\" cannot hold " +
                   QuotedCharacter(static_cast<unsigned char>(c)) + rule;
        }
    }
    return {};
}

std::string SignalRenameRefusal(const CSIGData& signal, std::string_view newName) {
    std::string refusal = NameRefusal("signal", newName);
    // A signal that belongs to no message is checked only against the name rules. The signal
    // itself is skipped below, so keeping its own name passes.
    if (!refusal.empty() || signal.m_pMessage == nullptr) return refusal;
    for (const auto& other : signal.m_pMessage->m_arrSignals) {
        if (other.get() != &signal && other->m_szName == newName) {
            return "The message " + signal.m_pMessage->m_szName + " already has a signal named " +
                   std::string(newName) + ".";
        }
    }
    return {};
}

int SignalBytesUsed(int32_t startBit, int length, EByteOrder byteOrder) {
    // A zero or negative length, or a negative start bit, uses no bytes, so such a signal never
    // blocks a size change.
    if (length <= 0 || startBit < 0) return 0;
    if (byteOrder == EByteOrder::Intel)
        return static_cast<int>((int64_t{startBit} + length - 1) / 8 + 1);
    const int firstRun = startBit % 8 + 1;  // bits from the start bit down to bit 0 of its byte
    const int firstByte = startBit / 8 + 1;
    // Motorola fills the start byte downward, then whole bytes after it. For start 12 and length
    // 10: firstRun is 5 and firstByte is 2; the 5 bits left need one more byte, giving 3.
    return length <= firstRun ? firstByte : firstByte + (length - firstRun + 7) / 8;
}

std::string SignalFitRefusal(const CMSGData& message, std::string_view name, int32_t startBit,
                             int length, EByteOrder byteOrder) {
    const int used = SignalBytesUsed(startBit, length, byteOrder);
    // A fit needs the last byte reached to lie inside the message's current length. used - 1 below
    // is that byte's index counted from 0.
    if (used <= message.m_nDlc) return {};
    // Bytes are named as the layout grid names its rows, from BYTE0.
    return "The signal " + std::string(name) + " would reach byte " + std::to_string(used - 1) +
           " of the message " + message.m_szName + ", which is " + std::to_string(message.m_nDlc) +
           (message.m_nDlc == 1 ? " byte long." : " bytes long.") +
           " Make the message longer first.";
}

int32_t FirstFreeBit(const CMSGData& message) {
    const int frameBits = MaxMessageSize(message) * 8;
    // The bitmap holds one bit per frame bit, 64 per word: one word for a classic frame, eight for
    // a 64-byte one. Each signal's covered bits are ORed in.
    std::vector<uint64_t> covered(static_cast<size_t>((frameBits + 63) / 64), 0);
    std::vector<uint64_t> words;
    for (const auto& signal : message.m_arrSignals) {
        signal->FrameBitsWide(frameBits / 8, words);
        for (size_t w = 0; w < covered.size(); ++w) covered[w] |= words[w];
    }
    // Scans upward from bit 0 for the first bit that no signal covers; a full frame falls back to
    // bit 0.
    for (int bit = 0; bit < frameBits; ++bit) {
        if ((covered[static_cast<size_t>(bit / 64)] & (uint64_t{1} << (bit % 64))) == 0) return bit;
    }
    return 0;
}

std::string MessageSizeRefusal(const CMSGData& message, int64_t size) {
    const int most = MaxMessageSize(message);
    // The range is checked before the signals, so a negative or too-large size names no signal.
    if (size < 0 || size > most) {
        return "The message size must lie between 0 and " + std::to_string(most) + " bytes.";
    }
    // Signals are checked in list order and the first one reaching past size is named. For size 2
    // and a signal that uses 3 bytes, the text says it reaches byte 2.
    for (const auto& signal : message.m_arrSignals) {
        const int used =
            SignalBytesUsed(signal->m_nStartBit, signal->m_nLength, signal->m_nByteOrder);
        if (used > size) {
            return "The message " + message.m_szName + " cannot be " + std::to_string(size) +
                   (size == 1 ? " byte" : " bytes") + " long: its signal " + signal->m_szName +
                   " reaches byte " + std::to_string(used - 1) + ".";
        }
    }
    return {};
}

std::string NodeRenameRefusal(const CDBCFileOperate& db, const CNODEData& node,
                              std::string_view newName) {
    // The checks run in this order: the pseudo-node keeps its name, the pseudo name may not be
    // taken, the identifier rules apply, then the name must differ from the other nodes. Renaming
    // a node to its own name passes.
    if (IsPseudoNodeName(node.m_szName)) {
        return "The node " + node.m_szName + " stands for no node and cannot be renamed.";
    }
    if (IsPseudoNodeName(newName)) {
        return "The name " + std::string(newName) + " stands for no node; choose another name.";
    }
    std::string refusal = NameRefusal("node", newName);
    if (!refusal.empty()) return refusal;
    for (const auto& other : db.m_arrNodes) {
        if (other.get() != &node && other->m_szName == newName) {
            return "A node named " + std::string(newName) + " already exists.";
        }
    }
    return {};
}

std::string UnitRefusal(std::string_view unit) {
    for (const char c : unit) {
        // Any blank, control character, DEL or double quote refuses the unit with this same text.
        if (IsBreakingCharacter(static_cast<unsigned char>(c))) {
            return "The unit \"" + std::string(unit) + "\" cannot hold a blank or a double quote.";
        }
    }
    return {};
}

std::string CommentRefusal(std::string_view comment) {
    if (comment.find('"') != std::string_view::npos) {
        return "A comment cannot hold a double quote.";
    }
    return {};
}

std::string MessageIdRefusal(uint64_t id) {
    // Bit 31 is masked off before the compare, and any other bit above bit 28 refuses. 0x9FFFFFFF
    // passes; 0x20000000 and 0x100000000 do not.
    if ((id & ~kExtendedIdFlag) > kMaxFrameId) {
        return "The message identifier must lie between 0 and 0x1FFFFFFF (with bit 31 marking an "
               "extended frame).";
    }
    return {};
}

std::string MessageIdTakenRefusal(const CDBCFileOperate& db, const CMSGData& message, uint64_t id) {
    const CMSGData* other = db.FindMessageById(id);
    // The message that FindMessageById finds for id is the one compared. When that is this message
    // itself, there is no clash.
    if (other == nullptr || other == &message) return {};
    char hex[24];
    // The identifier is printed in lowercase hex with a 0x prefix, such as 0x1a3.
    std::snprintf(hex, sizeof hex, "0x%llx", static_cast<unsigned long long>(id));
    return "The message " + other->m_szName + " already has the identifier " + hex + ".";
}

}  // namespace kestrel
