#pragma once
// The element tree of one CAN database: the bus, its nodes, the messages each
// node transmits and the signals of each message. Texts are the file's 8-bit
// bytes, whole.

#include <bit>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/AttrRecord.h"
#include "core/model/InlineVector.h"
#include "core/model/KeptRecords.h"
#include "core/model/OnDemandVector.h"
#include "core/model/SourceRange.h"

namespace kestrel {

class CDBCFileOperate;
class CNODEData;
class CMSGData;
class CSIGData;

enum EElementKind : uint8_t {
    kKindNone = 0,
    kKindBus = 1,
    kKindNode = 2,
    kKindMessage = 3,
    kKindSignal = 4,
};

constexpr uint32_t kBusKey = 0x80000000u;

// The pseudo-node that stands for no transmitter and no receiver; a node list
// names it in any letter case.
inline constexpr std::string_view kPseudoNodeName = "Vector__XXX";
bool IsPseudoNodeName(std::string_view name);

// The part every element shares. Elements are owned and destroyed as their
// own class (the lists hold unique_ptr<CNODEData>, <CMSGData>, <CSIGData>), so
// the base has no virtual destructor and no vtable: a database may hold
// hundreds of thousands of signals, and each one pays for every byte here.
class CDBCElementBase {
  public:
    explicit CDBCElementBase(CDBCFileOperate* database) : m_pDatabase(database) {}
    CDBCElementBase(const CDBCElementBase&) = delete;
    CDBCElementBase& operator=(const CDBCElementBase&) = delete;

    EElementKind GetKind() const { return m_nKind; }

    CDBCFileOperate* m_pDatabase = nullptr;
    uint32_t m_nKey = 0;
    // Index of the element's geometry in the diagram layout (core/layout), -1
    // before the first layout pass.
    int32_t m_nLayoutIndex = -1;
    // The statement that defined the element (a node: its node list; a
    // message: its BO_ line; a signal: its SG_ line); empty when made by an edit.
    // Its comments' statements are in the database's m_sources, which also
    // gives a mark's range (RangeOf).
    CSourceMark m_source;
    EElementKind m_nKind = kKindNone;

  protected:
    ~CDBCElementBase() = default;
};

class CDBCBusData : public CDBCElementBase {
  public:
    explicit CDBCBusData(CDBCFileOperate* database) : CDBCElementBase(database) {
        m_nKind = kKindBus;
        m_nKey = kBusKey;
    }
    std::string m_strCaption = "CAN Bus";
};

class CNODEData : public CDBCElementBase {
  public:
    explicit CNODEData(CDBCFileOperate* database) : CDBCElementBase(database) {
        m_nKind = kKindNode;
    }

    std::string m_szName;
    std::vector<std::unique_ptr<CMSGData>> m_arrMessages;  // in file order
    std::string m_szComment;
    // Further comments the file gives the node after the first, in file order;
    // panes show and edit m_szComment, the writer puts these after it.
    COnDemandVector<std::string> m_vecMoreComments;
    std::vector<CAttrValue> m_vecAttrValues;
    // Added by a tolerant read for a transmitter or receiver that the node list
    // does not name; such a node is left out of the written node list.
    bool m_bAddedByReader = false;
};

class CMSGData : public CDBCElementBase {
  public:
    explicit CMSGData(CDBCFileOperate* database);
    ~CMSGData();

    // Signal order by start bit and overlap marks.
    void SortSignals();
    // Over the whole frame: a frame longer than 8 bytes takes MarkOverlapsWide.
    bool MarkOverlaps();
    bool MarkOverlapsWide();
    void UpdateSignalOrder(bool remove, int index);

    // First signal of this message with that name, or null. Indexed once the
    // message has many signals; InvalidateSignalIndex after renaming a signal.
    CSIGData* FindSignal(std::string_view name) const;
    void InvalidateSignalIndex();
    void AppendSignal(std::unique_ptr<CSIGData> signal);

    CNODEData* m_pTransmitter = nullptr;
    uint64_t m_nId = 0;  // as written; bit 31 marks an extended frame
    std::string m_szName;
    // The message size in bytes as the file gives it; J1939 transport groups
    // run to 1,785 bytes.
    uint16_t m_nDlc = 8;
    std::string m_szComment;
    COnDemandVector<std::string> m_vecMoreComments;  // as CNODEData's
    std::vector<CAttrValue> m_vecAttrValues;
    std::vector<std::unique_ptr<CSIGData>> m_arrSignals;  // in file order
    std::vector<int> m_vecSignalOrder;                    // indices by start bit
    // The transmitters a "BO_TX_BU_" line lists for this message, as written;
    // empty when the file has none.
    std::vector<std::string> m_vecTransmitters;

  private:
    struct SignalIndex;
    mutable std::unique_ptr<SignalIndex> m_pSignalIndex;
};

// How a signal's four numbers are held, as the file's "SIG_VALTYPE_" line numbers
// them (a file may give any other number, which is kept and written back).
enum class ENumberKind : int32_t {
    Integer = 0,
    Float = 1,
    Double = 2,
};

// The byte order digit after a signal's "@": 1 Intel (little endian), 0
// Motorola (big endian); another digit a file gives is kept as written.
enum class EByteOrder : uint8_t {
    Motorola = 0,
    Intel = 1,
};

// One of a signal's four numbers (factor, offset, minimum, maximum), held as the
// signal's number kind says: kind Integer a whole number from -2^63 to 2^64 - 1 (64
// bits, and a flag for the unsigned values above INT64_MAX), any other kind a
// double. Panes show and read the numbers with FormatSigNumber and
// ParseSigNumber below.
class CSigNumber {
  public:
    static CSigNumber FromInt(int64_t v) { return CSigNumber(std::bit_cast<uint64_t>(v), false); }
    static CSigNumber FromUnsigned(uint64_t v) { return CSigNumber(v, v > kMaxInt64Bits); }
    // bits and isUnsigned as ParseIntegerWide / ParseAtolWide give them.
    static CSigNumber FromWideInt(int64_t bits, bool isUnsigned) {
        return CSigNumber(std::bit_cast<uint64_t>(bits), isUnsigned && bits < 0);
    }
    static CSigNumber FromDouble(double v) { return CSigNumber(std::bit_cast<uint64_t>(v), false); }
    CSigNumber() = default;

    // The whole number as int64_t; an unsigned value above INT64_MAX reads
    // negative here, so show it with IsUnsigned / AsUnsigned / FormatSigNumber.
    int64_t AsInt() const { return std::bit_cast<int64_t>(m_bits); }
    bool IsUnsigned() const { return m_bUnsigned; }
    uint64_t AsUnsigned() const { return m_bits; }
    double AsDouble() const { return std::bit_cast<double>(m_bits); }
    // The value as a double, reading the slot as the number kind says.
    double Value(ENumberKind numberKind) const {
        if (numberKind != ENumberKind::Integer) return AsDouble();
        return m_bUnsigned ? static_cast<double>(m_bits) : static_cast<double>(AsInt());
    }
    uint64_t Bits() const { return m_bits; }
    bool operator==(const CSigNumber&) const = default;

  private:
    static constexpr uint64_t kMaxInt64Bits = 0x7fffffffffffffffu;
    CSigNumber(uint64_t bits, bool isUnsigned) : m_bits(bits), m_bUnsigned(isUnsigned) {}
    uint64_t m_bits = 0;
    bool m_bUnsigned = false;  // set only for whole numbers above INT64_MAX
};

// The text panes show for one of a signal's numbers: with number kind Integer the
// digits of the whole number ("%d"), else "%f".
std::string FormatSigNumber(const CSigNumber& number, ENumberKind numberKind);
// Reads a number typed or written for a signal of that number kind: Integer as
// atol does, over -2^63 .. 2^64 - 1 (saturating); else as atof.
CSigNumber ParseSigNumber(std::string_view text, ENumberKind numberKind);

// The longest signal (bits) and message (bytes) the model holds; a file that
// gives more is refused by the strict reader and kept as text by the tolerant one.
inline constexpr int64_t kMaxSignalLength = 0xFFFF;
inline constexpr int64_t kMaxMessageSize = 0xFFFF;

// The texts of a signal's numbers that the model cannot hold exactly (a
// double's infinity for 1E+481, a whole number past 64 bits), as the file
// wrote them; the others are empty.
struct CSigNumberTexts {
    std::string m_texts[4];  // factor, offset, minimum, maximum
};

// How a signal takes part in multiplexing, as its "SG_" line marks it: no mark,
// "M" (the multiplexor), "m<k>" (multiplexed, present when the multiplexor
// holds k), or "m<k>M" (multiplexed, and itself the multiplexor of further
// signals; read by the tolerant reader).
enum EMuxMode : uint8_t {
    kMuxPlain = 0,
    kMuxMultiplexor = 1,
    kMuxMultiplexed = 2,
    kMuxMultiplexedMultiplexor = 3,
};
// Whether the mode has a switch value (m<k> or m<k>M).
constexpr bool IsMultiplexed(EMuxMode mode) {
    return mode == kMuxMultiplexed || mode == kMuxMultiplexedMultiplexor;
}

// The fields most signals leave empty, in one block that a signal makes when
// one of them is first set (CSIGData::MutableRare): a database may hold a
// million signals, and most have no comment, value descriptions or attribute
// values of their own.
struct CSignalRare {
    std::unique_ptr<CSigNumberTexts> m_pNumberTexts;  // null when every number is exact
    std::string m_szComment;
    COnDemandVector<std::string> m_vecMoreComments;  // as CNODEData's
    std::string m_szValueDescs;
    std::vector<CAttrValue> m_vecAttrValues;
    // Extended multiplexing ("SG_MUL_VAL_" lines naming this signal), in file order.
    COnDemandVector<CMuxValueRanges> m_vecMuxValues;
};
// The block of a signal that has none: every field empty.
extern const CSignalRare kNoSignalRare;

class CSIGData : public CDBCElementBase {
  public:
    explicit CSIGData(CDBCFileOperate* database) : CDBCElementBase(database) {
        m_nKind = kKindSignal;
    }
    // Signals come from a pool: a database may hold hundreds of thousands.
    static void* operator new(size_t size);
    static void operator delete(void* block) noexcept;

    // Reads or converts the four numbers by m_nNumberKind.
    double Factor() const { return m_factor.Value(m_nNumberKind); }
    double Offset() const { return m_offset.Value(m_nNumberKind); }
    double Minimum() const { return m_minimum.Value(m_nNumberKind); }
    double Maximum() const { return m_maximum.Value(m_nNumberKind); }
    // The text the file gave for number slot (0 factor, 1 offset, 2 minimum,
    // 3 maximum) when the model could not hold it exactly and the number has
    // not changed since; else empty.
    std::string_view NumberTextAsRead(int slot) const;
    // Keeps the texts of the numbers the model does not hold exactly.
    void KeepNumberTexts(const std::string_view texts[4]);
    // Changes the number kind and converts the four numbers to it.
    void ConvertNumberKind(ENumberKind newKind);
    // The frame bits (0..63) the signal covers, as a 64-bit mask; Motorola
    // signals are counted down within a byte and on at bit 7 of the next byte.
    uint64_t FrameBits() const;
    // The same over a frame of frameBytes bytes (any length): bit k of the
    // frame is bit k % 64 of words[k / 64]; words is resized to fit the frame.
    void FrameBitsWide(int frameBytes, std::vector<uint64_t>& words) const;

    // The rarely set fields (CSignalRare), empty while the signal has no block.
    const std::string& Comment() const { return Rare().m_szComment; }
    const COnDemandVector<std::string>& MoreComments() const { return Rare().m_vecMoreComments; }
    const std::string& ValueDescs() const { return Rare().m_szValueDescs; }
    const std::vector<CAttrValue>& AttrValues() const { return Rare().m_vecAttrValues; }
    const COnDemandVector<CMuxValueRanges>& MuxValues() const { return Rare().m_vecMuxValues; }
    bool HasRare() const { return m_pRare != nullptr; }
    // The block, empty when the signal has none.
    const CSignalRare& Rare() const { return m_pRare ? *m_pRare : kNoSignalRare; }
    // The block to set one of its fields; made when the signal has none.
    CSignalRare& MutableRare();
    // Set the field; an empty text makes no block.
    void SetComment(const std::string& text);
    void SetValueDescs(const std::string& text);

    // The small fields first, packed into the bytes the base leaves.
    uint8_t m_bOverlapped = 0;
    EMuxMode m_nMuxMode = kMuxPlain;
    EByteOrder m_nByteOrder = EByteOrder::Motorola;
    uint8_t m_bSigned = 0;
    // Two bits of one byte, so that the signal's small fields end within 40
    // bytes and its pool slot is 336 bytes, not 352: 0 or 1 each.
    uint8_t m_bHasValueType : 1 = 0;   // the file gave a "SIG_VALTYPE_" line for it
    uint8_t m_bHasValueDescs : 1 = 0;  // the file gave a "VAL_" line for it
    uint16_t m_nLength = 1;            // bits, up to kMaxSignalLength
    int32_t m_nMuxValue = 0;           // the switch value k of a multiplexed signal
    int32_t m_nStartBit = 0;
    ENumberKind m_nNumberKind = ENumberKind::Integer;
    CMSGData* m_pMessage = nullptr;
    std::string m_szName;
    CSigNumber m_factor, m_offset, m_minimum, m_maximum;
    std::string m_szUnit;                      // with its double quotes
    std::string m_szReceivers;                 // as written
    CInlineVector<CNODEData*> m_arrReceivers;  // one held inside, the usual case

  private:
    std::unique_ptr<CSignalRare> m_pRare;  // null until a rare field is set
};

}  // namespace kestrel
