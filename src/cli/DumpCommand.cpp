// kestrel-dbc dump: the loaded database as one JSON object with a stable key order.

#include <cmath>
#include <cstdio>
#include <string>

#include "Commands.h"
#include "JsonWriter.h"
#include "OpenFile.h"
#include "core/model/Database.h"
#include "core/text/CodePage.h"
#include "core/text/Numbers.h"

namespace kestrel::cli {

namespace {

// Maps an attribute value-type code to its keyword; any unrecognised code prints as "unknown".
const char* TypeName(int type) {
    switch (type) {
        case kAttrString:
            return "STRING";
        case kAttrEnum:
            return "ENUM";
        case kAttrFloat:
            return "FLOAT";
        case kAttrInt:
            return "INT";
        case kAttrHex:
            return "HEX";
        default:
            return "unknown";
    }
}

void WriteSlot(CJsonWriter& json, const CAttrRecord& record, const CAttrSlot& slot) {
    // The definition's type, not the slot, picks which member is printed: STRING prints m_text,
    // FLOAT m_float, and INT and HEX m_int through WideInt with the unsigned flag so values past
    // the signed range keep their sign. ENUM or any other type prints m_int as a plain Int.
    switch (record.m_nValueType) {
        case kAttrString:
            json.Text(slot.m_text);
            break;
        case kAttrFloat:
            json.Double(slot.m_float);
            break;
        case kAttrInt:
        case kAttrHex:
            json.WideInt(slot.m_int, slot.m_bUnsigned);
            break;
        default:
            json.Int(slot.m_int);
            break;
    }
}

// Each value prints its name, its type and its slot, read through the definition value.Def()
// returns.
void WriteValues(CJsonWriter& json, const std::vector<CAttrValue>& values) {
    json.BeginArray();
    for (const CAttrValue& value : values) {
        json.BeginObject();
        json.Key("name");
        json.Text(value.Name());
        json.Key("type");
        json.Text(TypeName(value.ValueType()));
        json.Key("value");
        WriteSlot(json, value.Def(), value.m_value);
        json.EndObject();
    }
    json.EndArray();
}

// Range keys appear only for INT and HEX (as wide integers) and FLOAT (as doubles), and a values
// list only for ENUM; STRING gets just name, type and default.
void WriteDefinitions(CJsonWriter& json, const std::vector<CAttrRecord>& defs) {
    json.BeginArray();
    for (const CAttrRecord& def : defs) {
        json.BeginObject();
        json.Key("name");
        json.Text(def.m_szName);
        json.Key("type");
        json.Text(TypeName(def.m_nValueType));
        if (def.m_nValueType == kAttrInt || def.m_nValueType == kAttrHex) {
            json.Key("minimum");
            json.WideInt(def.m_nMin, def.m_bMinUnsigned);
            json.Key("maximum");
            json.WideInt(def.m_nMax, def.m_bMaxUnsigned);
        } else if (def.m_nValueType == kAttrFloat) {
            json.Key("minimum");
            json.Double(def.m_dMin);
            json.Key("maximum");
            json.Double(def.m_dMax);
        } else if (def.m_nValueType == kAttrEnum) {
            json.Key("values");
            json.BeginArray();
            // EnumName(i) is dereferenced for each index from 0 to EnumCount() - 1.
            for (int i = 0; i < def.EnumCount(); ++i) json.Text(*def.EnumName(i));
            json.EndArray();
        }
        json.Key("default");
        WriteSlot(json, def, def.m_default);
        json.EndObject();
    }
    json.EndArray();
}

void WriteSignalNumber(CJsonWriter& json, const CSIGData& signal, const CSigNumber& number) {
    // Integer-kind signals print the number as a wide integer and any other kind as a double, so
    // all four numbers of one signal share a form.
    if (signal.m_nNumberKind == ENumberKind::Integer) {
        json.WideInt(number.AsInt(), number.IsUnsigned());
    } else {
        json.Double(number.AsDouble());
    }
}

// Every key up to attributes is written for every signal, in a fixed order.
void WriteSignal(CJsonWriter& json, const CSIGData& signal) {
    json.BeginObject();
    json.Key("name");
    json.Text(signal.m_szName);
    json.Key("multiplexer");
    // kMuxMultiplexor is tested first; other modes print "multiplexed" when IsMultiplexed accepts
    // them, otherwise "plain".
    json.Text(signal.m_nMuxMode == kMuxMultiplexor ? "multiplexor"
              : IsMultiplexed(signal.m_nMuxMode)   ? "multiplexed"
                                                   : "plain");
    // Printed for every signal, whatever its mode.
    json.Key("multiplexer_value");
    json.Int(signal.m_nMuxValue);
    json.Key("start_bit");
    json.Int(signal.m_nStartBit);
    json.Key("length");
    json.Int(signal.m_nLength);
    json.Key("byte_order");
    // Any order other than Intel prints as "motorola".
    json.Text(signal.m_nByteOrder == EByteOrder::Intel ? "intel" : "motorola");
    json.Key("signed");
    json.Bool(signal.m_bSigned != 0);
    json.Key("number_kind");
    // The kind's underlying integer value.
    json.Int(static_cast<int>(signal.m_nNumberKind));
    json.Key("factor");
    WriteSignalNumber(json, signal, signal.m_factor);
    json.Key("offset");
    WriteSignalNumber(json, signal, signal.m_offset);
    json.Key("minimum");
    WriteSignalNumber(json, signal, signal.m_minimum);
    json.Key("maximum");
    WriteSignalNumber(json, signal, signal.m_maximum);
    json.Key("unit");
    json.Text(signal.m_szUnit);
    json.Key("receivers");
    json.BeginArray();
    // Receivers print by name; each pointer is dereferenced, so the list must hold no null.
    for (const CNODEData* node : signal.m_arrReceivers) json.Text(node->m_szName);
    json.EndArray();
    json.Key("comment");
    json.Text(signal.Comment());
    json.Key("value_descriptions");
    json.Text(signal.ValueDescs());
    json.Key("attributes");
    WriteValues(json, signal.AttrValues());
    // What a tolerant read adds: keys only where there is something.
    if (signal.m_nMuxMode == kMuxMultiplexedMultiplexor) {
        json.Key("also_multiplexor");
        json.Bool(true);
    }
    if (!signal.MuxValues().empty()) {
        json.Key("multiplexor_values");
        json.BeginArray();
        for (const CMuxValueRanges& entry : signal.MuxValues()) {
            json.BeginObject();
            json.Key("multiplexor");
            json.Text(entry.m_szMultiplexor);
            json.Key("ranges");
            json.BeginArray();
            // Each range prints as a two-element array [from, to].
            for (const auto& [from, to] : entry.m_vecRanges) {
                json.BeginArray();
                json.UInt(from);
                json.UInt(to);
                json.EndArray();
            }
            json.EndArray();
            json.EndObject();
        }
        json.EndArray();
    }
    json.EndObject();
}

// Keys come out in the code's order: nodes, definitions, network, environment_variables,
// value_tables, then signal_groups and kept_statements only when non-empty. Messages nest under
// the node whose m_arrMessages holds them, and signals under their message.
void WriteDatabase(CJsonWriter& json, const CDBCFileOperate& db) {
    json.BeginObject();
    json.Key("nodes");
    json.BeginArray();
    for (const auto& node : db.m_arrNodes) {
        json.BeginObject();
        json.Key("name");
        json.Text(node->m_szName);
        json.Key("comment");
        json.Text(node->m_szComment);
        json.Key("attributes");
        WriteValues(json, node->m_vecAttrValues);
        // Written only when true, so nodes the reader did not add keep the same key set.
        if (node->m_bAddedByReader) {
            json.Key("added_by_reader");
            json.Bool(true);
        }
        json.Key("messages");
        json.BeginArray();
        for (const auto& message : node->m_arrMessages) {
            json.BeginObject();
            json.Key("id");
            json.UInt(message->m_nId);
            json.Key("name");
            json.Text(message->m_szName);
            json.Key("size");
            json.Int(message->m_nDlc);
            json.Key("transmitter");
            // A message without a transmitter pointer prints an empty name.
            json.Text(message->m_pTransmitter ? message->m_pTransmitter->m_szName : "");
            json.Key("comment");
            json.Text(message->m_szComment);
            json.Key("attributes");
            WriteValues(json, message->m_vecAttrValues);
            // The transmitters list appears only when non-empty.
            if (!message->m_vecTransmitters.empty()) {
                json.Key("transmitters");
                json.BeginArray();
                for (const std::string& name : message->m_vecTransmitters) json.Text(name);
                json.EndArray();
            }
            json.Key("signals");
            json.BeginArray();
            for (const auto& signal : message->m_arrSignals) WriteSignal(json, *signal);
            json.EndArray();
            json.EndObject();
        }
        json.EndArray();
        json.EndObject();
    }
    json.EndArray();

    // Definitions are grouped by the kind of object they apply to.
    json.Key("definitions");
    json.BeginObject();
    json.Key("network");
    WriteDefinitions(json, db.m_vecNetworkAttrDefs);
    json.Key("node");
    WriteDefinitions(json, db.m_vecNodeAttrDefs);
    json.Key("message");
    WriteDefinitions(json, db.m_vecMessageAttrDefs);
    json.Key("signal");
    WriteDefinitions(json, db.m_vecSignalAttrDefs);
    json.EndObject();

    // Network-level attribute values and the network comment sit in their own object.
    json.Key("network");
    json.BeginObject();
    json.Key("values");
    WriteValues(json, db.m_vecNetworkAttrValues);
    json.Key("comment");
    json.Text(db.m_szNetworkComment);
    json.EndObject();

    json.Key("environment_variables");
    json.BeginArray();
    // The type is printed as its raw number; access nodes and value descriptions as stored text.
    for (const CEnvVarRecord& ev : db.m_vecEnvVars) {
        json.BeginObject();
        json.Key("name");
        json.Text(ev.m_szName);
        json.Key("type");
        json.Int(ev.m_nType);
        json.Key("minimum");
        json.Double(ev.m_dMin);
        json.Key("maximum");
        json.Double(ev.m_dMax);
        json.Key("unit");
        json.Text(ev.m_szUnit);
        json.Key("initial");
        json.Double(ev.m_dInitial);
        json.Key("id");
        json.Int(ev.m_nId);
        json.Key("access_type");
        json.Text(ev.m_szAccessType);
        json.Key("access_nodes");
        json.Text(ev.m_szAccessNodes);
        json.Key("value_descriptions");
        json.Text(ev.m_szValueDescs);
        json.EndObject();
    }
    json.EndArray();

    json.Key("value_tables");
    json.BeginArray();
    for (const CValueTableRecord& table : db.m_vecValueTables) {
        json.BeginObject();
        json.Key("name");
        json.Text(table.m_szName);
        json.Key("text");
        json.Text(table.m_szText);
        json.EndObject();
    }
    json.EndArray();
    // Signal groups refer to their message by id and to their signals by name.
    if (!db.m_vecSignalGroups.empty()) {
        json.Key("signal_groups");
        json.BeginArray();
        for (const CSignalGroupRecord& group : db.m_vecSignalGroups) {
            json.BeginObject();
            json.Key("message");
            json.UInt(group.m_nMessageId);
            json.Key("name");
            json.Text(group.m_szName);
            json.Key("repetitions");
            json.Int(group.m_nRepetitions);
            json.Key("signals");
            json.BeginArray();
            for (const std::string& name : group.m_vecSignals) json.Text(name);
            json.EndArray();
            json.EndObject();
        }
        json.EndArray();
    }
    // Each kept statement prints its section number, unplaced flag and raw text.
    if (!db.m_vecKeptStatements.empty()) {
        json.Key("kept_statements");
        json.BeginArray();
        for (const CKeptStatement& kept : db.m_vecKeptStatements) {
            json.BeginObject();
            json.Key("section");
            json.Int(kept.m_nSection);
            json.Key("unplaced");
            json.Bool(kept.m_bUnplaced);
            json.Key("text");
            json.Text(kept.m_szText);
            json.EndObject();
        }
        json.EndArray();
    }
    json.EndObject();
}

}  // namespace

// Takes exactly one FILE once --tolerant is removed; the exit code is 0 when dumped, 1 when
// refused, and 2 on a usage or I/O error.
int RunDump(const std::vector<std::string>& arguments) {
    std::vector<std::string> args = arguments;
    const bool tolerant = TakeTolerantFlag(args);
    if (args.size() != 1) {
        std::fputs("usage: kestrel-dbc dump [--tolerant] FILE\n", stderr);
        return 2;
    }
    const std::string& path = args[0];
    CDBCFileOperate db;
    // Messages and refusals go to standard error: standard output is the JSON.
    const EOpenResult result = OpenAndReport(path, db, stderr, stderr, tolerant);
    // Any result but opened ends before JSON is written, so standard output stays empty on
    // failure.
    if (result != EOpenResult::kOpened) return result == EOpenResult::kIoError ? 2 : 1;
    std::string out;
    // The writer appends to out, so the whole document is built in memory and written in one call.
    CJsonWriter json(out);
    WriteDatabase(json, db);
    out += '\n';
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}

}  // namespace kestrel::cli
