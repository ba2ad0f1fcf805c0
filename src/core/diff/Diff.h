#pragma once
// What changed from one database to another, element by element: nodes by
// name, messages by identifier, signals by name within their message,
// attribute definitions by object and name, value tables, environment
// variables and signal groups by name, kept statements by their text. Comments,
// attribute values and value descriptions are fields of the element they
// belong to. Order alone is no difference.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/Database.h"

namespace kestrel::diff {

enum class EChange : uint8_t {
    kAdded,
    kRemoved,
    kChanged,
    kRenamed,  // the same element under another name, or a signal in another message
};

enum class EItem : uint8_t {
    kNode,
    kValueTable,
    kMessage,
    kSignal,
    kEnvVar,
    kNetwork,
    kAttrDef,
    kSignalGroup,
    kKept,
};

// One field of a changed element; an empty text means the field is absent
// (no comment, no value for that attribute).
struct CFieldChange {
    std::string m_szField;
    std::string m_szOld;
    std::string m_szNew;

    bool operator==(const CFieldChange&) const = default;
};

struct CDiffEntry {
    EChange m_change = EChange::kChanged;
    EItem m_item = EItem::kNode;
    // The statement keyword of the element ("BU_", "BO_", "SG_", "BA_DEF_",
    // "VAL_TABLE_", "EV_", "SIG_GROUP_"), empty for the network and kept
    // statements.
    std::string m_szKeyword;
    // How the element is named: "Gateway", "0x1A0 ENGINE_DATA" (an extended
    // identifier ends in "x"), "ENGINE_DATA.Rpm", "BO_ GenMsgCycleTime",
    // "network", a kept statement's text. For a rename, the old name.
    std::string m_szLabel;
    std::string m_szNewLabel;  // kRenamed: the name in the new database
    // kAdded, kRemoved: the rest of the element's definition, as the file
    // writes it (": 8 ECU" for a message), possibly empty.
    std::string m_szText;
    std::vector<CFieldChange> m_vecFields;  // kChanged: each field that differs

    // Where the element lies, for grouping and for finding it again: the node
    // (a message's or signal's transmitter), the message and the signal, as
    // named in the new database when the element is there, else in the old one.
    std::string m_szNode;
    bool m_bHasMessage = false;
    uint64_t m_nMessageId = 0;
    std::string m_szMessage;
    std::string m_szSignal;

    bool operator==(const CDiffEntry&) const = default;
};

// The differences, grouped by element in file order: nodes, value tables,
// messages each followed by its signals, environment variables, the network,
// attribute definitions, signal groups, kept statements.
std::vector<CDiffEntry> DiffDatabases(const CDBCFileOperate& oldDb, const CDBCFileOperate& newDb);

// The lines that tell one entry, without line ends, in the model's 8-bit
// text: "+ BU_ Gateway", "- SG_ ENGINE_DATA.Rpm : 0|16@1+ ...",
// "~ BO_ 0x1A0 ENGINE_DATA: size 8 -> 16" (one line per field),
// "> SG_ ENGINE_DATA.Rpm -> ENGINE_DATA.Speed".
void AppendEntryLines(const CDiffEntry& entry, std::vector<std::string>& lines);

// "0x1A0 ENGINE_DATA": a message's identifier in hex (an extended one ends in
// "x") and its name, as the entries name messages.
std::string MessageLabel(uint64_t id, std::string_view name);

// The mark of a change: "+", "-", "~", ">".
const char* ChangeMark(EChange change);
// "added", "removed", "changed", "renamed".
const char* ChangeName(EChange change);
// "node", "value table", "message", "signal", "environment variable",
// "network", "attribute definition", "signal group", "kept statement".
const char* ItemName(EItem item);

}  // namespace kestrel::diff
