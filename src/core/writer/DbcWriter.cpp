#include "writer/DbcWriter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "text/Numbers.h"

namespace kestrel {

namespace {

constexpr std::string_view kHeader =
    "VERSION \"\" \r\n"
    "\r\n"
    "\t\tNS_ :\r\n"
    "\t\tNS_DESC_\r\n"
    "\t\tCM_\r\n"
    "\t\tBA_DEF_\r\n"
    "\t\tBA_\r\n"
    "\t\tVAL_\r\n"
    "\t\tCAT_DEF_\r\n"
    "\t\tCAT_\r\n"
    "\t\tFILTER\r\n"
    "\t\tBA_DEF_DEF_\r\n"
    "\t\tEV_DATA_\r\n"
    "\t\tENVVAR_DATA_\r\n"
    "\t\tSGTYPE_\r\n"
    "\t\tSGTYPE_VAL_\r\n"
    "\t\tBA_DEF_SGTYPE_\r\n"
    "\t\tBA_SGTYPE_\r\n"
    "\t\tSIG_TYPE_REF_\r\n"
    "\t\tVAL_TABLE_\r\n"
    "\t\tSIG_GROUP_\r\n"
    "\t\tSIG_VALTYPE_\r\n"
    "\t\tSIGTYPE_VALTYPE_\r\n"
    "\r\n"
    "\r\n";
static_assert(kHeader.size() == 285);

constexpr std::string_view kCrLf = "\r\n";

// A token that opens a double quote and never closes it runs to the end of its
// line when read back, so nothing may follow it on the line.
bool IsOpenQuoted(std::string_view text) {
    return !text.empty() && text.front() == '"' && text.find('"', 1) == std::string_view::npos;
}

// A token that is one quoted text, from its opening to its closing quote.
bool IsClosedQuoted(std::string_view text) {
    return text.size() >= 2 && text.front() == '"' && text.find('"', 1) == text.size() - 1;
}

// The reader drops the pseudo-node's name from a node list and appends one
// pseudo-node after every list, so a database that holds a pseudo-node before
// its last node (a file with several node lists) is written as several lists,
// each ended where the reader appends its pseudo-node. The common case, one
// pseudo-node at the end, is one list.
void AppendNodeLists(const CDBCFileOperate& db, std::string& out) {
    const size_t count = db.m_arrNodes.size();
    bool several = false;
    for (size_t i = 0; i + 1 < count; ++i) {
        several = several || IsPseudoNodeName(db.m_arrNodes[i]->m_szName);
    }
    // The reader appends a pseudo-node after every node list, so a database
    // without nodes (read from a file without a node list) is written without one.
    if (count > 0) out += "BU_: ";
    for (size_t i = 0; i < count; ++i) {
        const std::string& name = db.m_arrNodes[i]->m_szName;
        if (several && i + 1 < count && IsPseudoNodeName(name)) {
            out += kCrLf;
            out += "BU_: ";
            continue;
        }
        out += name;
        // With more than one node every name is followed by a blank, a single
        // name by nothing.
        if (count > 1) out += ' ';
    }
    out += kCrLf;
    out += kCrLf;
    out += kCrLf;
}

void AppendMessageLine(std::string& out, const CMSGData& message) {
    out += "BO_ ";
    AppendInt(out, static_cast<int64_t>(message.m_nId));
    out += ' ';
    out += message.m_szName;
    // The reader drops the name token's last character, normally the colon.
    // A name that opens a double quote came from a quoted token and is closed
    // again, since a colon would leave the quote open to the end of the line.
    out += IsOpenQuoted(message.m_szName) ? "\" " : ": ";
    AppendInt(out, message.m_nDlc);
    out += ' ';
    if (message.m_pTransmitter) out += message.m_pTransmitter->m_szName;
    out += kCrLf;
}

void AppendReceivers(std::string& out, const CSIGData& signal) {
    bool first = true;
    for (const CNODEData* node : signal.m_arrReceivers) {
        if (!node) continue;
        if (!first) out += ',';
        out += node->m_szName;
        first = false;
    }
}

// Scaling and range of a signal held as floating numbers. The reader takes the
// four numbers as floating when any of their texts has a decimal point or an
// exponent. The text of a finite number always has one; when all four are
// infinities or NaNs ("inf", "nan"), the first is followed by a point, which
// the reader's number conversion passes over.
void AppendFloatScaling(std::string& out, const CSIGData& signal) {
    const double values[4] = {signal.m_factor.AsDouble(), signal.m_offset.AsDouble(),
                              signal.m_minimum.AsDouble(), signal.m_maximum.AsDouble()};
    const bool anyFinite = std::any_of(std::begin(values), std::end(values),
                                       [](double v) { return std::isfinite(v); });
    const char* separators[4] = {"(", ",", ") [", "|"};
    for (int i = 0; i < 4; ++i) {
        out += separators[i];
        AppendDoubleRoundTrip(out, values[i]);
        if (i == 0 && !anyFinite) out += '.';
    }
    out += "] ";
}

bool HasDefaultFields(const CSIGData& signal) {
    return signal.m_nMuxMode == kMuxPlain && signal.m_nStartBit == 0 && signal.m_nLength == 1 &&
           signal.m_nByteOrder == 0 && signal.m_bSigned == 0 && signal.m_nNumberKind == 0 &&
           signal.m_factor.Bits() == 0 && signal.m_offset.Bits() == 0 &&
           signal.m_minimum.Bits() == 0 && signal.m_maximum.Bits() == 0 &&
           signal.m_szUnit.empty() && signal.m_arrReceivers.empty();
}

void AppendSignalLine(std::string& out, const CSIGData& signal) {
    // A line with nothing after the keyword, or whose name opens a quote that
    // runs to the end of the line, reads back as a signal with every other
    // field at its default; such a signal is written the same way.
    if ((signal.m_szName.empty() || IsOpenQuoted(signal.m_szName)) && HasDefaultFields(signal)) {
        out += " SG_";
        if (!signal.m_szName.empty()) {
            out += ' ';
            out += signal.m_szName;
        }
        out += kCrLf;
        return;
    }
    out += " SG_ ";
    out += signal.m_szName;
    if (signal.m_nMuxMode == kMuxMultiplexor) {
        out += " M";
    } else if (signal.m_nMuxMode == kMuxMultiplexed) {
        out += " m";
        AppendInt(out, signal.m_nMuxValue);
    }
    out += " : ";
    AppendInt(out, signal.m_nStartBit);
    out += '|';
    AppendInt(out, signal.m_nLength);
    out += '@';
    AppendInt(out, signal.m_nByteOrder);
    out += signal.m_bSigned ? "- " : "+ ";
    if (signal.m_nNumberKind == 0) {
        auto appendWhole = [&out](const CSigNumber& number) {
            AppendWideInt(out, number.AsInt(), number.IsUnsigned());
        };
        out += '(';
        appendWhole(signal.m_factor);
        out += ',';
        appendWhole(signal.m_offset);
        out += ") [";
        appendWhole(signal.m_minimum);
        out += '|';
        appendWhole(signal.m_maximum);
        out += "] ";
    } else {
        AppendFloatScaling(out, signal);
    }
    const bool hasReceivers = !signal.m_arrReceivers.empty();
    if (signal.m_szUnit.empty() && hasReceivers) {
        // The reader takes the next token as the unit; keep its place.
        out += "\"\"";
    } else {
        out += signal.m_szUnit;
    }
    if (!IsOpenQuoted(signal.m_szUnit)) {
        out += ' ';
        AppendReceivers(out, signal);
    }
    out += kCrLf;
}

void AppendQuoted(std::string& out, std::string_view text) {
    out += '"';
    out += text;
    out += '"';
}

// A text the reader takes as one token: in double quotes, unless it holds a
// double quote itself. DBC has no escape for one, and such a text was read
// from an unquoted token, so it is written bare, as it was read.
void AppendToken(std::string& out, std::string_view text) {
    if (text.find('"') == std::string_view::npos) {
        AppendQuoted(out, text);
    } else {
        out += text;
    }
}

void AppendMessageComment(std::string& out, const CMSGData& message) {
    if (message.m_szComment.empty()) return;
    out += "CM_ BO_ ";
    AppendInt(out, static_cast<int64_t>(message.m_nId));
    out += ' ';
    AppendQuoted(out, message.m_szComment);
    out += ';';
}

void AppendSignalComment(std::string& out, const CSIGData& signal, const CMSGData& message) {
    if (signal.m_szComment.empty()) return;
    out += "CM_ SG_ ";
    AppendInt(out, static_cast<int64_t>(message.m_nId));
    out += ' ';
    out += signal.m_szName;
    out += ' ';
    AppendQuoted(out, signal.m_szComment);
    out += ';';
    out += kCrLf;
}

void AppendAttrDefinition(std::string& out, const CAttrRecord& def) {
    AppendToken(out, def.m_szName);
    out += ' ';
    switch (def.m_nValueType) {
        case kAttrString:
            out += "STRING ;";
            break;
        case kAttrEnum: {
            out += "ENUM ";
            const int count = def.EnumCount();
            for (int i = 0; i < count; ++i) {
                if (i > 0) out += ',';
                AppendToken(out, (*def.m_pEnumValues)[static_cast<size_t>(i)]);
            }
            out += ';';
            break;
        }
        case kAttrFloat:
            out += "FLOAT ";
            AppendDoubleRoundTrip(out, def.m_dMin);
            out += ' ';
            AppendDoubleRoundTrip(out, def.m_dMax);
            out += " ;";
            break;
        case kAttrInt:
        case kAttrHex:
            out += def.m_nValueType == kAttrInt ? "INT " : "HEX ";
            AppendWideInt(out, def.m_nMin, def.m_bMinUnsigned);
            out += ' ';
            AppendWideInt(out, def.m_nMax, def.m_bMaxUnsigned);
            out += " ;";
            break;
        default:
            // A type the reader does not know; keep the keyword as held.
            out += def.m_szTypeName;
            out += " ;";
            break;
    }
    out += kCrLf;
}

void AppendAttrDefault(std::string& out, const CAttrRecord& def) {
    AppendToken(out, def.m_szName);
    out += ' ';
    switch (def.m_nValueType) {
        case kAttrString:
            AppendToken(out, def.m_default.m_text);
            out += ';';
            break;
        case kAttrEnum: {
            const std::string* name = def.EnumName(def.m_default.m_int);
            AppendToken(out, name ? std::string_view(*name) : std::string_view());
            out += ';';
            break;
        }
        case kAttrFloat:
            AppendDoubleRoundTrip(out, def.m_default.m_float);
            out += " ;";
            break;
        case kAttrInt:
        case kAttrHex:
            AppendWideInt(out, def.m_default.m_int, def.m_default.m_bUnsigned);
            out += " ;";
            break;
        default:
            out += ';';
            break;
    }
    out += kCrLf;
}

// wholeLine: the reader takes the value as the rest of the line (values of
// nodes, messages and signals), not as one token (network values).
void AppendAttrValuePart(std::string& out, const CAttrRecord& value, bool wholeLine) {
    switch (value.m_nValueType) {
        case kAttrString:
            if (wholeLine) {
                AppendQuoted(out, value.m_value.m_text);
            } else {
                AppendToken(out, value.m_value.m_text);
                // A bare token would take the semicolon in.
                if (value.m_value.m_text.find('"') != std::string::npos) out += ' ';
            }
            break;
        case kAttrEnum:
            AppendInt(out, value.m_value.m_int);
            break;
        case kAttrInt:
        case kAttrHex:
            AppendWideInt(out, value.m_value.m_int, value.m_value.m_bUnsigned);
            break;
        case kAttrFloat:
            AppendDoubleRoundTrip(out, value.m_value.m_float);
            break;
        default:
            break;
    }
}

void AppendAttrValueLine(std::string& out, const CAttrRecord& value, std::string_view object) {
    out += "BA_ ";
    AppendToken(out, value.m_szName);
    out += ' ';
    out += object;
    AppendAttrValuePart(out, value, !object.empty());
    out += ';';
    out += kCrLf;
}

void AppendEnvVarLine(std::string& out, const CEnvVarRecord& ev) {
    out += "EV_ ";
    out += ev.m_szName;
    // The reader removes a colon that ends the name token; a quoted name
    // ends at its closing quote, so a colon after it would be a token of its own.
    out += IsClosedQuoted(ev.m_szName) ? " " : ": ";
    AppendInt(out, ev.m_nType);
    out += " [";
    AppendDoubleRoundTrip(out, ev.m_dMin);
    out += '|';
    AppendDoubleRoundTrip(out, ev.m_dMax);
    out += "] ";
    // Every field is one token when read back; empty ones get the form the
    // format gives them so that the fields after them keep their places.
    out += ev.m_szUnit.empty() ? std::string_view("\"\"") : std::string_view(ev.m_szUnit);
    out += ' ';
    AppendDoubleRoundTrip(out, ev.m_dInitial);
    out += ' ';
    AppendInt(out, ev.m_nId);
    out += ' ';
    out += ev.m_szAccessType.empty() ? std::string_view("DUMMY_NODE_VECTOR0")
                                     : std::string_view(ev.m_szAccessType);
    out += ' ';
    out += ev.m_szAccessNodes.empty() ? std::string_view("Vector__XXX;")
                                      : std::string_view(ev.m_szAccessNodes);
    out += kCrLf;
}

// The text the reader hands to SetAttrDefault for a definition's default line.
std::string DefaultText(const CAttrRecord& def) {
    std::string text;
    switch (def.m_nValueType) {
        case kAttrString:
            return def.m_default.m_text;
        case kAttrEnum: {
            const std::string* name = def.EnumName(def.m_default.m_int);
            return name ? *name : std::string();
        }
        case kAttrFloat:
            AppendDoubleRoundTrip(text, def.m_default.m_float);
            return text;
        case kAttrInt:
        case kAttrHex:
            AppendWideInt(text, def.m_default.m_int, def.m_default.m_bUnsigned);
            return text;
        default:
            return text;
    }
}

bool SameDefault(const CAttrRecord& def, const CAttrSlot& slot) {
    switch (def.m_nValueType) {
        case kAttrString:
            return slot.m_text == def.m_default.m_text;
        case kAttrEnum:
            return slot.m_int == def.m_default.m_int;
        case kAttrInt:
        case kAttrHex:
            return slot.m_int == def.m_default.m_int &&
                   slot.m_bUnsigned == def.m_default.m_bUnsigned;
        case kAttrFloat:
            return slot.m_float == def.m_default.m_float ||
                   (std::isnan(slot.m_float) && std::isnan(def.m_default.m_float));
        default:
            return true;
    }
}

// True when reading the default line of candidate gives every definition of
// the group its own default.
bool ServesAll(const CAttrRecord& candidate, const std::vector<const CAttrRecord*>& group) {
    const std::string text = DefaultText(candidate);
    for (const CAttrRecord* def : group) {
        CAttrRecord fresh = *def;
        fresh.m_default = CAttrSlot();
        SetAttrDefault(fresh, text);
        if (!SameDefault(*def, fresh.m_default)) return false;
    }
    return true;
}

// The reader applies a "BA_DEF_DEF_" line to the first definition of that name
// in each of the four lists. A later definition of a name in the same list
// therefore never got a default from a file, and a line written for it would
// overwrite the first one's default when read back; and one line sets the
// default of every list's definition of the name. So one line is written per
// name: the default of its first definition, or, when the name is defined in
// several lists, of the first definition whose text gives every one of them
// its default.
void AppendDefaults(const CDBCFileOperate& db, std::string& out) {
    std::vector<std::string_view> order;
    std::unordered_map<std::string_view, std::vector<const CAttrRecord*>> groups;
    for (const auto* list : {&db.m_vecNetworkAttrDefs, &db.m_vecNodeAttrDefs,
                             &db.m_vecMessageAttrDefs, &db.m_vecSignalAttrDefs}) {
        std::unordered_set<std::string_view> inList;
        for (const CAttrRecord& def : *list) {
            if (!inList.insert(def.m_szName).second) continue;
            auto& group = groups[def.m_szName];
            if (group.empty()) order.push_back(def.m_szName);
            group.push_back(&def);
        }
    }
    for (std::string_view name : order) {
        const auto& group = groups[name];
        const CAttrRecord* chosen = group.front();
        if (group.size() > 1) {
            for (const CAttrRecord* candidate : group) {
                if (ServesAll(*candidate, group)) {
                    chosen = candidate;
                    break;
                }
            }
        }
        out += "BA_DEF_DEF_ ";
        AppendAttrDefault(out, *chosen);
    }
}

size_t EstimateSize(const CDBCFileOperate& db) {
    size_t signals = 0;
    size_t messages = 0;
    for (const auto& node : db.m_arrNodes) {
        messages += node->m_arrMessages.size();
        for (const auto& message : node->m_arrMessages) signals += message->m_arrSignals.size();
    }
    return kHeader.size() + 64 * db.m_arrNodes.size() + 160 * messages + 120 * signals;
}

}  // namespace

std::string_view DbcHeader() {
    return kHeader;
}

void BuildDbcText(const CDBCFileOperate& db, std::string& out) {
    out.reserve(out.size() + EstimateSize(db));
    out += kHeader;
    out += "BS_:";
    out += kCrLf;
    out += kCrLf;

    AppendNodeLists(db, out);

    // Value tables, before the first message.
    for (const CValueTableRecord& table : db.m_vecValueTables) {
        out += "VAL_TABLE_ ";
        out += table.m_szName;
        // A name that opens a quote took the rest of its line when read.
        if (!IsOpenQuoted(table.m_szName)) {
            out += ' ';
            out += table.m_szText;
        }
        out += ';';
        out += kCrLf;
    }
    if (!db.m_vecValueTables.empty()) out += kCrLf;

    // Messages in node order, each with its signals in file order and an empty line.
    for (const auto& node : db.m_arrNodes) {
        for (const auto& message : node->m_arrMessages) {
            AppendMessageLine(out, *message);
            for (const auto& signal : message->m_arrSignals) AppendSignalLine(out, *signal);
            out += kCrLf;
        }
    }

    // Environment variables, before anything that refers to them.
    for (const CEnvVarRecord& ev : db.m_vecEnvVars) AppendEnvVarLine(out, ev);
    if (!db.m_vecEnvVars.empty()) out += kCrLf;

    // Comments: network, nodes, then every message (an empty line when it has
    // none) with its signals.
    if (!db.m_szNetworkComment.empty()) {
        out += "CM_ ";
        AppendQuoted(out, db.m_szNetworkComment);
        out += ';';
        out += kCrLf;
    }
    for (const auto& node : db.m_arrNodes) {
        if (node->m_szComment.empty()) continue;
        out += "CM_ BU_ ";
        out += node->m_szName;
        out += ' ';
        AppendQuoted(out, node->m_szComment);
        out += ';';
        out += kCrLf;
    }
    for (const auto& node : db.m_arrNodes) {
        for (const auto& message : node->m_arrMessages) {
            AppendMessageComment(out, *message);
            out += kCrLf;
            for (const auto& signal : message->m_arrSignals) {
                AppendSignalComment(out, *signal, *message);
            }
        }
    }

    // Attribute definitions, then defaults, in four runs each.
    for (const CAttrRecord& def : db.m_vecNetworkAttrDefs) {
        out += "BA_DEF_ ";
        AppendAttrDefinition(out, def);
    }
    for (const CAttrRecord& def : db.m_vecNodeAttrDefs) {
        out += "BA_DEF_ BU_ ";
        AppendAttrDefinition(out, def);
    }
    for (const CAttrRecord& def : db.m_vecMessageAttrDefs) {
        out += "BA_DEF_ BO_ ";
        AppendAttrDefinition(out, def);
    }
    for (const CAttrRecord& def : db.m_vecSignalAttrDefs) {
        out += "BA_DEF_ SG_ ";
        AppendAttrDefinition(out, def);
    }
    AppendDefaults(db, out);

    // Attribute values: network, nodes, messages, signals.
    for (const CAttrRecord& value : db.m_vecNetworkAttrValues) {
        if (value.m_bValueSet == 1) AppendAttrValueLine(out, value, {});
    }
    std::string object;
    for (const auto& node : db.m_arrNodes) {
        object.assign("BU_ ");
        object += node->m_szName;
        object += ' ';
        for (const CAttrRecord& value : node->m_vecAttrValues) {
            if (value.m_bValueSet == 1) AppendAttrValueLine(out, value, object);
        }
    }
    for (const auto& node : db.m_arrNodes) {
        for (const auto& message : node->m_arrMessages) {
            if (message->m_vecAttrValues.empty()) continue;
            object.assign("BO_ ");
            AppendInt(object, static_cast<int64_t>(message->m_nId));
            object += ' ';
            for (const CAttrRecord& value : message->m_vecAttrValues) {
                if (value.m_bValueSet == 1) AppendAttrValueLine(out, value, object);
            }
        }
    }
    for (const auto& node : db.m_arrNodes) {
        for (const auto& message : node->m_arrMessages) {
            for (const auto& signal : message->m_arrSignals) {
                if (signal->m_vecAttrValues.empty()) continue;
                object.assign("SG_ ");
                AppendInt(object, static_cast<int64_t>(message->m_nId));
                object += ' ';
                object += signal->m_szName;
                object += ' ';
                for (const CAttrRecord& value : signal->m_vecAttrValues) {
                    if (value.m_bValueSet == 1) AppendAttrValueLine(out, value, object);
                }
            }
        }
    }

    // Value descriptions: environment variables, then signals. The text keeps
    // the blanks that followed the name.
    for (const CEnvVarRecord& ev : db.m_vecEnvVars) {
        if (ev.m_bHasValueDescs != 1) continue;
        out += "VAL_ ";
        out += ev.m_szName;
        out += ev.m_szValueDescs;
        out += ';';
        out += kCrLf;
    }
    for (const auto& node : db.m_arrNodes) {
        for (const auto& message : node->m_arrMessages) {
            for (const auto& signal : message->m_arrSignals) {
                if (!signal->m_bHasValueDescs) continue;
                out += "VAL_ ";
                AppendInt(out, static_cast<int64_t>(message->m_nId));
                out += ' ';
                out += signal->m_szName;
                out += signal->m_szValueDescs;
                out += ';';
                out += kCrLf;
            }
        }
    }

    // Value types, last: for signals whose file gave one, and for those whose
    // number kind the scaling alone cannot tell.
    for (const auto& node : db.m_arrNodes) {
        for (const auto& message : node->m_arrMessages) {
            for (const auto& signal : message->m_arrSignals) {
                const int kind = signal->m_nNumberKind;
                if (!signal->m_bHasValueType && (kind == 0 || kind == 1)) continue;
                out += "SIG_VALTYPE_ ";
                AppendInt(out, static_cast<int64_t>(message->m_nId));
                out += ' ';
                out += signal->m_szName;
                out += " : ";
                AppendInt(out, kind);
                out += ';';
                out += kCrLf;
            }
        }
    }
}

std::string FormatMessageLine(const CMSGData& message) {
    std::string out;
    AppendMessageLine(out, message);
    return out;
}

std::string FormatSignalLine(const CSIGData& signal) {
    std::string out;
    AppendSignalLine(out, signal);
    return out;
}

std::string FormatReceivers(const CSIGData& signal) {
    std::string out;
    AppendReceivers(out, signal);
    return out;
}

std::string FormatMessageComment(const CMSGData& message) {
    std::string out;
    AppendMessageComment(out, message);
    return out;
}

std::string FormatSignalComment(const CSIGData& signal, const CMSGData& message) {
    std::string out;
    AppendSignalComment(out, signal, message);
    return out;
}

std::string FormatAttrDefinition(const CAttrRecord& definition) {
    std::string out;
    AppendAttrDefinition(out, definition);
    return out;
}

std::string FormatAttrDefault(const CAttrRecord& definition) {
    std::string out;
    AppendAttrDefault(out, definition);
    return out;
}

CAttrValueText FormatAttrValue(const CAttrRecord& value) {
    CAttrValueText text;
    AppendToken(text.m_name, value.m_szName);
    text.m_name += ' ';
    AppendAttrValuePart(text.m_value, value, true);
    return text;
}

}  // namespace kestrel
