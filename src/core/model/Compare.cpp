/*
 * Walks two databases in a fixed order and stops at the first field that differs, leaving a
 * readable description of it. CComparer holds both databases and a position index of each one's
 * nodes, so that links can be compared by position. It also keeps a path string, m_where, which
 * CWhere objects extend and trim as the walk enters nodes, messages, signals and records. Every
 * check helper returns true on a match; otherwise it calls Differ, which records the path, the
 * field and both shown values and returns false, so checks chain with && and ||. CompareDatabases
 * runs one comparer and hands out that text.
 */
#include "core/model/Compare.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "core/text/Numbers.h"

namespace kestrel {

namespace {

using NodeIndex = std::unordered_map<const CNODEData*, int>;

// Maps each node's address to its position in m_arrNodes. A transmitter or receiver pointer can
// then be compared across two databases by where it points, since the address itself belongs to
// one database only.
NodeIndex IndexNodes(const CDBCFileOperate& db) {
    NodeIndex index;
    for (size_t i = 0; i < db.m_arrNodes.size(); ++i) {
        index.emplace(db.m_arrNodes[i].get(), static_cast<int>(i));
    }
    return index;
}

// Gives -1 for an address not in the index. Callers add 1, so an unknown link shows as 0 and real
// nodes show as 1, 2 and so on.
int PositionOf(const NodeIndex& index, const CNODEData* node) {
    const auto it = index.find(node);
    return it == index.end() ? -1 : it->second;
}

// Quotes a text for a difference message and cuts it after 120 characters, marking the cut with
// "...". A comment of 500 characters shows as its first 120 characters plus the ellipsis inside
// the quotes.
std::string Show(std::string_view text) {
    constexpr size_t kLimit = 120;
    std::string shown = "\"";
    shown += text.substr(0, kLimit);
    if (text.size() > kLimit) shown += "...";
    shown += '"';
    return shown;
}
std::string Show(int64_t value) {
    return FormatInt(value);
}
std::string Show(double value) {
    return FormatDoubleShortest(value);
}

// Doubles are equal when their values are, NaNs whatever their sign and payload.
bool SameDouble(double a, double b) {
    // NaN never equals NaN under ==, so the isnan test is what lets two NaN fields match. 0.0 and
    // -0.0 already match through ==.
    return a == b || (std::isnan(a) && std::isnan(b));
}

class CComparer {
  public:
    // The databases are held by reference and must outlive the comparer. Both node indexes are
    // built once here and reused for every link check.
    CComparer(const CDBCFileOperate& a, const CDBCFileOperate& b)
        : m_a(a), m_b(b), m_nodesA(IndexNodes(a)), m_nodesB(IndexNodes(b)) {}

    bool Run();
    const std::string& Difference() const { return m_difference; }

  private:
    // Always returns false, so a check can be written as "equal || Differ(...)". The message is
    // the path when there is one, then the field and both values, for example: node 1 (ECU): name:
    // "A" vs "B".
    bool Differ(const std::string& field, const std::string& a, const std::string& b) {
        m_difference = m_where.empty() ? field : m_where + ": " + field;
        m_difference += ": " + a + " vs " + b;
        return false;
    }
    bool Text(const char* field, std::string_view a, std::string_view b) {
        return a == b || Differ(field, Show(a), Show(b));
    }
    bool Int(const char* field, int64_t a, int64_t b) {
        return a == b || Differ(field, Show(a), Show(b));
    }
    bool Double(const char* field, double a, double b) {
        return SameDouble(a, b) || Differ(field, Show(a), Show(b));
    }
    // Sizes are shown as integers, so Count("signals", 3, 4) gives "number of signals: 3 vs 4".
    bool Count(const char* what, size_t a, size_t b) {
        return a == b || Differ(std::string("number of ") + what, Show(static_cast<int64_t>(a)),
                                Show(static_cast<int64_t>(b)));
    }
    // Lists of texts: their length (field + "s"), then each text.
    bool Texts(const char* field, const std::vector<std::string>& a,
               const std::vector<std::string>& b) {
        // Checking the length first keeps the loop inside both vectors. For example, 1 against 2
        // further comments reports "number of further comments: 1 vs 2".
        if (a.size() != b.size())
            return Count((std::string(field) + "s").c_str(), a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i) {
            if (!Text(field, a[i], b[i])) return false;
        }
        return true;
    }

    bool Slot(const char* field, int type, const CAttrSlot& a, const CAttrSlot& b);
    // Definitions (CAttrRecord) or values (CAttrValue).
    template <typename Record>
    bool OneRecord(const Record& a, const Record& b, bool withDefault);
    template <typename Record>
    bool Records(const char* what, const std::vector<Record>& a, const std::vector<Record>& b,
                 bool withDefault);
    bool Node(const CNODEData& a, const CNODEData& b);
    bool Message(const CMSGData& a, const CMSGData& b);
    bool Signal(const CSIGData& a, const CSIGData& b);
    bool EnvVar(const CEnvVarRecord& a, const CEnvVarRecord& b);
    bool KeptRecords();

    const CDBCFileOperate& m_a;
    const CDBCFileOperate& m_b;
    NodeIndex m_nodesA;
    NodeIndex m_nodesB;
    // Path of the part being compared, such as "node 2 (ECU) message 1 (Speed)"; only CWhere
    // changes it.
    std::string m_where;
    // Set by the Differ call that ended the walk; it is read only after Run returns false.
    std::string m_difference;
};

// Where a field lies, kept while a part of the tree is compared.
class CWhere {
  public:
    // Appends the part to the shared path, with a space when the path is not empty, and remembers
    // the old length; the destructor cuts the path back to it however the scope is left, early
    // returns included. Differ copies the path before those destructors run, so a difference
    // message keeps the full path.
    CWhere(std::string& where, const std::string& part) : m_where(where), m_size(where.size()) {
        if (!m_where.empty()) m_where += ' ';
        m_where += part;
    }
    ~CWhere() { m_where.resize(m_size); }
    // Copying is deleted because two copies would both cut the same string back.
    CWhere(const CWhere&) = delete;
    CWhere& operator=(const CWhere&) = delete;

  private:
    std::string& m_where;
    size_t m_size;
};

// Positions are shown 1-based, so Part("signal", 2, "Rpm") gives "signal 3 (Rpm)".
std::string Part(const char* kind, size_t index, std::string_view name) {
    return std::string(kind) + " " + std::to_string(index + 1) + " (" + std::string(name) + ")";
}

// Only the member that the value type uses is compared. Enums compare both number and text.
// Integers and hex values compare the text FormatWideInt makes of the value with its unsigned
// flag. Any other type counts as equal.
bool CComparer::Slot(const char* field, int type, const CAttrSlot& a, const CAttrSlot& b) {
    switch (type) {
        case kAttrString:
            return Text(field, a.m_text, b.m_text);
        case kAttrEnum:
            return Int(field, a.m_int, b.m_int) && Text(field, a.m_text, b.m_text);
        case kAttrInt:
        case kAttrHex:
            return Text(field, FormatWideInt(a.m_int, a.m_bUnsigned),
                        FormatWideInt(b.m_int, b.m_bUnsigned));
        case kAttrFloat:
            return Double(field, a.m_float, b.m_float);
        default:
            return true;
    }
}

// A value record's default is the definition's default at the time its line
// was read; a written file puts every default before the values, so it is
// compared for definitions only.
template <typename Record>
bool CComparer::OneRecord(const Record& aRecord, const Record& bRecord, bool withDefault) {
    const CAttrRecord& a = DefinitionOf(aRecord);
    const CAttrRecord& b = DefinitionOf(bRecord);
    // Names and types are compared first. Once they match, the type read from a also holds for b,
    // so each branch below reads the same members on both sides. Equal "value set" flags let the
    // value slot be compared only when both records have one.
    if (!Text("name", a.m_szName, b.m_szName) ||
        !Int("value type", a.m_nValueType, b.m_nValueType) ||
        !Text("type name", a.m_szTypeName, b.m_szTypeName) ||
        !Int("value set", aRecord.m_bValueSet, bRecord.m_bValueSet)) {
        return false;
    }
    const int type = a.m_nValueType;
    if (type == kAttrInt || type == kAttrHex) {
        if (!Text("minimum", FormatWideInt(a.m_nMin, a.m_bMinUnsigned),
                  FormatWideInt(b.m_nMin, b.m_bMinUnsigned)) ||
            !Text("maximum", FormatWideInt(a.m_nMax, a.m_bMaxUnsigned),
                  FormatWideInt(b.m_nMax, b.m_bMaxUnsigned))) {
            return false;
        }
    } else if (type == kAttrFloat) {
        if (!Double("minimum", a.m_dMin, b.m_dMin) || !Double("maximum", a.m_dMax, b.m_dMax)) {
            return false;
        }
    } else if (type == kAttrEnum) {
        // The count must match before the loop, so EnumName(i) is read only for indices both
        // definitions have.
        if (!Count("enumeration values", a.EnumCount(), b.EnumCount())) return false;
        for (int i = 0; i < a.EnumCount(); ++i) {
            if (!Text("enumeration value", *a.EnumName(i), *b.EnumName(i))) return false;
        }
    }
    if (withDefault && !Slot("default", type, a.m_default, b.m_default)) return false;
    if (aRecord.m_bValueSet && !Slot("value", type, aRecord.m_value, bRecord.m_value)) {
        return false;
    }
    return true;
}

template <typename Record>
bool CComparer::Records(const char* what, const std::vector<Record>& a,
                        const std::vector<Record>& b, bool withDefault) {
    // The count is checked before the loop indexes b with a's positions. Each record is compared
    // under a path part such as "attribute value 1 (Name)".
    if (!Count(what, a.size(), b.size())) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        CWhere where(m_where, Part(what, i, DefinitionOf(a[i]).m_szName));
        if (!OneRecord(a[i], b[i], withDefault)) return false;
    }
    return true;
}

bool CComparer::Signal(const CSIGData& a, const CSIGData& b) {
    // Fields are checked in this order, so the first one that differs is the one reported. The
    // multiplexer value is compared only after both modes are known to be equal.
    if (!Text("name", a.m_szName, b.m_szName) ||
        !Int("multiplexer mode", a.m_nMuxMode, b.m_nMuxMode) ||
        // The switch value means something for a multiplexed signal only.
        (IsMultiplexed(a.m_nMuxMode) && !Int("multiplexer value", a.m_nMuxValue, b.m_nMuxValue)) ||
        !Int("start bit", a.m_nStartBit, b.m_nStartBit) ||
        !Int("length", a.m_nLength, b.m_nLength) ||
        !Int("byte order", static_cast<int>(a.m_nByteOrder), static_cast<int>(b.m_nByteOrder)) ||
        !Int("signed", a.m_bSigned, b.m_bSigned) ||
        !Int("number kind", static_cast<int>(a.m_nNumberKind), static_cast<int>(b.m_nNumberKind)) ||
        !Int("value type line", a.m_bHasValueType, b.m_bHasValueType)) {
        return false;
    }
    const char* names[4] = {"factor", "offset", "minimum", "maximum"};
    const CSigNumber* numbersA[4] = {&a.m_factor, &a.m_offset, &a.m_minimum, &a.m_maximum};
    const CSigNumber* numbersB[4] = {&b.m_factor, &b.m_offset, &b.m_minimum, &b.m_maximum};
    for (int i = 0; i < 4; ++i) {
        // Only a's number kind is read, since the kinds already matched above. Integer signals
        // compare the integer text of each number; the others compare doubles, so NaN matches NaN.
        // For example, factors 0.1 and 0.10000001 differ as "factor".
        const bool same = a.m_nNumberKind == ENumberKind::Integer
                              ? Text(names[i], FormatSigNumber(*numbersA[i], ENumberKind::Integer),
                                     FormatSigNumber(*numbersB[i], ENumberKind::Integer))
                              : Double(names[i], numbersA[i]->AsDouble(), numbersB[i]->AsDouble());
        if (!same) return false;
    }
    if (!Text("unit", a.m_szUnit, b.m_szUnit)) return false;
    if (!Count("receivers", a.m_arrReceivers.size(), b.m_arrReceivers.size())) return false;
    for (size_t i = 0; i < a.m_arrReceivers.size(); ++i) {
        // Receivers are compared by node position, not by address, so the same receiver list on
        // nodes at equal positions matches across databases.
        if (!Int("receiver node", PositionOf(m_nodesA, a.m_arrReceivers[i]) + 1,
                 PositionOf(m_nodesB, b.m_arrReceivers[i]) + 1)) {
            return false;
        }
    }
    if (!Count("multiplexor value ranges", a.MuxValues().size(), b.MuxValues().size())) {
        return false;
    }
    for (size_t i = 0; i < a.MuxValues().size(); ++i) {
        const CMuxValueRanges& ra = a.MuxValues()[i];
        const CMuxValueRanges& rb = b.MuxValues()[i];
        if (!Text("multiplexor of value ranges", ra.m_szMultiplexor, rb.m_szMultiplexor) ||
            !Count("value ranges", ra.m_vecRanges.size(), rb.m_vecRanges.size())) {
            return false;
        }
        for (size_t k = 0; k < ra.m_vecRanges.size(); ++k) {
            // A range pair is shown as "first-second", for example "value range: 1-3 vs 1-4".
            if (ra.m_vecRanges[k] != rb.m_vecRanges[k]) {
                return Differ("value range",
                              Show(static_cast<int64_t>(ra.m_vecRanges[k].first)) + "-" +
                                  Show(static_cast<int64_t>(ra.m_vecRanges[k].second)),
                              Show(static_cast<int64_t>(rb.m_vecRanges[k].first)) + "-" +
                                  Show(static_cast<int64_t>(rb.m_vecRanges[k].second)));
            }
        }
    }
    // The remaining texts, flags and attribute values are chained, so the first mismatch ends the
    // signal.
    return Text("comment", a.Comment(), b.Comment()) &&
           Texts("further comment", a.MoreComments(), b.MoreComments()) &&
           Int("has value descriptions", a.m_bHasValueDescs, b.m_bHasValueDescs) &&
           Text("value descriptions", a.ValueDescs(), b.ValueDescs()) &&
           Records("attribute value", a.AttrValues(), b.AttrValues(), false);
}

bool CComparer::Message(const CMSGData& a, const CMSGData& b) {
    // The signal and listed-transmitter counts are checked in this chain, before the loops below
    // index b's vectors with a's positions.
    if (!Int("identifier", static_cast<int64_t>(a.m_nId), static_cast<int64_t>(b.m_nId)) ||
        !Text("name", a.m_szName, b.m_szName) || !Int("size", a.m_nDlc, b.m_nDlc) ||
        !Int("transmitter node", PositionOf(m_nodesA, a.m_pTransmitter) + 1,
             PositionOf(m_nodesB, b.m_pTransmitter) + 1) ||
        !Text("comment", a.m_szComment, b.m_szComment) ||
        !Texts("further comment", a.m_vecMoreComments, b.m_vecMoreComments) ||
        !Records("attribute value", a.m_vecAttrValues, b.m_vecAttrValues, false) ||
        !Count("signals", a.m_arrSignals.size(), b.m_arrSignals.size()) ||
        !Count("listed transmitters", a.m_vecTransmitters.size(), b.m_vecTransmitters.size())) {
        return false;
    }
    for (size_t i = 0; i < a.m_vecTransmitters.size(); ++i) {
        if (!Text("listed transmitter", a.m_vecTransmitters[i], b.m_vecTransmitters[i])) {
            return false;
        }
    }
    // Signals come last, each under its own path part, so any signal difference names its node,
    // message and signal.
    for (size_t i = 0; i < a.m_arrSignals.size(); ++i) {
        CWhere where(m_where, Part("signal", i, a.m_arrSignals[i]->m_szName));
        if (!Signal(*a.m_arrSignals[i], *b.m_arrSignals[i])) return false;
    }
    return true;
}

bool CComparer::Node(const CNODEData& a, const CNODEData& b) {
    // The message count is checked in this chain, before the loop reads b's messages by a's
    // positions.
    if (!Text("name", a.m_szName, b.m_szName) || !Text("comment", a.m_szComment, b.m_szComment) ||
        !Texts("further comment", a.m_vecMoreComments, b.m_vecMoreComments) ||
        !Int("added by the reader", a.m_bAddedByReader, b.m_bAddedByReader) ||
        !Records("attribute value", a.m_vecAttrValues, b.m_vecAttrValues, false) ||
        !Count("messages", a.m_arrMessages.size(), b.m_arrMessages.size())) {
        return false;
    }
    for (size_t i = 0; i < a.m_arrMessages.size(); ++i) {
        CWhere where(m_where, Part("message", i, a.m_arrMessages[i]->m_szName));
        if (!Message(*a.m_arrMessages[i], *b.m_arrMessages[i])) return false;
    }
    return true;
}

bool CComparer::EnvVar(const CEnvVarRecord& a, const CEnvVarRecord& b) {
    return Text("name", a.m_szName, b.m_szName) && Int("identifier", a.m_nId, b.m_nId) &&
           Int("type", a.m_nType, b.m_nType) && Double("minimum", a.m_dMin, b.m_dMin) &&
           Double("maximum", a.m_dMax, b.m_dMax) && Text("unit", a.m_szUnit, b.m_szUnit) &&
           Double("initial value", a.m_dInitial, b.m_dInitial) &&
           Text("access type", a.m_szAccessType, b.m_szAccessType) &&
           Text("access nodes", a.m_szAccessNodes, b.m_szAccessNodes) &&
           Int("has value descriptions", a.m_bHasValueDescs, b.m_bHasValueDescs) &&
           Text("value descriptions", a.m_szValueDescs, b.m_szValueDescs);
}

// Nodes and everything below them come first. Then come the network texts, the four definition
// lists (compared with defaults), network values, environment variables, value tables and kept
// statements. The first difference in this order is the one reported.
bool CComparer::Run() {
    if (!Count("nodes", m_a.m_arrNodes.size(), m_b.m_arrNodes.size())) return false;
    for (size_t i = 0; i < m_a.m_arrNodes.size(); ++i) {
        CWhere where(m_where, Part("node", i, m_a.m_arrNodes[i]->m_szName));
        if (!Node(*m_a.m_arrNodes[i], *m_b.m_arrNodes[i])) return false;
    }
    if (!Text("version", m_a.m_szVersion, m_b.m_szVersion) ||
        !Text("bit timing", m_a.m_szBitTiming, m_b.m_szBitTiming) ||
        !Text("network comment", m_a.m_szNetworkComment, m_b.m_szNetworkComment) ||
        !Texts("further network comment", m_a.m_vecMoreNetworkComments,
               m_b.m_vecMoreNetworkComments) ||
        !Records("network definition", m_a.m_vecNetworkAttrDefs, m_b.m_vecNetworkAttrDefs, true) ||
        !Records("node definition", m_a.m_vecNodeAttrDefs, m_b.m_vecNodeAttrDefs, true) ||
        !Records("message definition", m_a.m_vecMessageAttrDefs, m_b.m_vecMessageAttrDefs, true) ||
        !Records("signal definition", m_a.m_vecSignalAttrDefs, m_b.m_vecSignalAttrDefs, true) ||
        !Records("network value", m_a.m_vecNetworkAttrValues, m_b.m_vecNetworkAttrValues, false) ||
        !Count("environment variables", m_a.m_vecEnvVars.size(), m_b.m_vecEnvVars.size())) {
        return false;
    }
    for (size_t i = 0; i < m_a.m_vecEnvVars.size(); ++i) {
        CWhere where(m_where, Part("environment variable", i, m_a.m_vecEnvVars[i].m_szName));
        if (!EnvVar(m_a.m_vecEnvVars[i], m_b.m_vecEnvVars[i])) return false;
    }
    if (!Count("value tables", m_a.m_vecValueTables.size(), m_b.m_vecValueTables.size())) {
        return false;
    }
    // Value tables are compared only by name and text, each under a path part such as "value table
    // 1 (Gears)".
    for (size_t i = 0; i < m_a.m_vecValueTables.size(); ++i) {
        const CValueTableRecord& a = m_a.m_vecValueTables[i];
        const CValueTableRecord& b = m_b.m_vecValueTables[i];
        CWhere where(m_where, Part("value table", i, a.m_szName));
        if (!Text("name", a.m_szName, b.m_szName) || !Text("text", a.m_szText, b.m_szText)) {
            return false;
        }
    }
    return KeptRecords();
}

// Kept statements in the order they are written: by section, then in file
// order. A line kept where nothing else of its section was written reads
// back into an earlier section, which writes it at the same place.
bool CComparer::KeptRecords() {
    // Signal groups are compared in stored order; their signal names are compared as texts and
    // must match entry by entry.
    if (!Count("signal groups", m_a.m_vecSignalGroups.size(), m_b.m_vecSignalGroups.size())) {
        return false;
    }
    for (size_t i = 0; i < m_a.m_vecSignalGroups.size(); ++i) {
        const CSignalGroupRecord& a = m_a.m_vecSignalGroups[i];
        const CSignalGroupRecord& b = m_b.m_vecSignalGroups[i];
        CWhere where(m_where, Part("signal group", i, a.m_szName));
        if (!Int("message", static_cast<int64_t>(a.m_nMessageId),
                 static_cast<int64_t>(b.m_nMessageId)) ||
            !Text("name", a.m_szName, b.m_szName) ||
            !Int("repetitions", a.m_nRepetitions, b.m_nRepetitions) ||
            !Count("signals", a.m_vecSignals.size(), b.m_vecSignals.size())) {
            return false;
        }
        for (size_t k = 0; k < a.m_vecSignals.size(); ++k) {
            if (!Text("signal", a.m_vecSignals[k], b.m_vecSignals[k])) return false;
        }
    }
    // Sorts pointers, so the statements themselves stay in place. stable_sort keeps file order
    // within a section: statements A, B and C in sections 2, 1 and 2 come out as B, A, C.
    auto inWriteOrder = [](const CDBCFileOperate& db) {
        std::vector<const CKeptStatement*> order;
        for (const CKeptStatement& kept : db.m_vecKeptStatements) order.push_back(&kept);
        std::stable_sort(order.begin(), order.end(),
                         [](const CKeptStatement* x, const CKeptStatement* y) {
                             return x->m_nSection < y->m_nSection;
                         });
        return order;
    };
    const auto keptA = inWriteOrder(m_a);
    const auto keptB = inWriteOrder(m_b);
    if (!Count("kept statements", keptA.size(), keptB.size())) return false;
    for (size_t i = 0; i < keptA.size(); ++i) {
        // Kept statements have no name, so the path part only numbers them.
        CWhere where(m_where, "kept statement " + std::to_string(i + 1));
        if (!Text("text", keptA[i]->m_szText, keptB[i]->m_szText) ||
            !Int("unplaced", keptA[i]->m_bUnplaced, keptB[i]->m_bUnplaced)) {
            return false;
        }
    }
    return true;
}

}  // namespace

// On a match the string is emptied, so a reused string holds no earlier text. A null pointer means
// only the result is wanted.
bool CompareDatabases(const CDBCFileOperate& a, const CDBCFileOperate& b,
                      std::string* firstDifference) {
    CComparer comparer(a, b);
    const bool same = comparer.Run();
    if (firstDifference) *firstDifference = same ? std::string() : comparer.Difference();
    return same;
}

}  // namespace kestrel
