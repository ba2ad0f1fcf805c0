/*
 * Writes a database as DBC text. BuildDbcText appends the fixed header, with the database's
 * version put in its first line when it has one, then the bit-timing line, then every section
 * writer in file order, with the statements a tolerant read kept placed after the section they
 * belong to. The traced overload points the thread-local t_pTrace at the caller's trace for the
 * length of one build. The Format functions run one section appender on an empty string, so each
 * returns the text of a single statement.
 */
#include "core/writer/DbcWriter.h"

#include "core/writer/WriterSections.h"

namespace kestrel {

using namespace dbcwriter;

// Null outside a traced build; being thread_local, a traced build on one thread is not seen by
// builds running on other threads.
thread_local CMessageTrace* dbcwriter::t_pTrace = nullptr;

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
// Keeps the header at the 285 bytes DbcHeader promises, so changing the header text fails the
// build until this count is updated too.
static_assert(kHeader.size() == 285);

// Only sizes the reservation: 2 nodes, 10 messages and 80 signals give 285 + 128 + 1600 + 9600 =
// 11613 bytes. A low guess costs regrowth, not output.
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

// The sections in the order of a DBC file; the statements a tolerant read kept
// as text follow the section they belong to.
void BuildDbcText(const CDBCFileOperate& db, std::string& out) {
    out.reserve(out.size() + EstimateSize(db));
    if (db.m_szVersion.empty()) {
        out += kHeader;
    } else {
        // Drops the header's own 13-byte empty VERSION line and writes the database's version in
        // its place, keeping the rest of the header unchanged.
        constexpr std::string_view kEmptyVersion = "VERSION \"\" \r\n";
        out += "VERSION ";
        AppendToken(out, db.m_szVersion);
        out += ' ';
        out += kCrLf;
        out += kHeader.substr(kEmptyVersion.size());
    }
    // The reader takes one colon after the keyword: a text that starts with
    // one of its own follows a colon apart from "BS_", which the reader then
    // takes (after "BS_:" it would take the text's).
    out += db.m_szBitTiming.substr(0, 1) == ":" ? "BS_ :" : "BS_:";
    // An empty bit timing leaves "BS_:" alone on its line.
    if (!db.m_szBitTiming.empty()) {
        out += ' ';
        out += db.m_szBitTiming;
    }
    out += kCrLf;
    out += kCrLf;
    AppendKept(db, kKeptHead, out);
    AppendNodeLists(db, out);
    AppendKept(db, kKeptNodes, out);
    AppendValueTables(db, out);
    AppendKept(db, kKeptValueTables, out);
    AppendMessages(db, out);
    AppendKept(db, kKeptMessages, out);
    AppendTransmitterLists(db, out);
    AppendKept(db, kKeptTransmitters, out);
    AppendEnvVars(db, out);
    AppendKept(db, kKeptEnvVars, out);
    AppendComments(db, out);
    AppendKept(db, kKeptComments, out);
    AppendAttrDefinitions(db, out);
    AppendKept(db, kKeptAttrDefs, out);
    AppendAttrDefaults(db, out);
    AppendKept(db, kKeptAttrDefaults, out);
    AppendAttrValues(db, out);
    AppendKept(db, kKeptAttrValues, out);
    AppendValueDescs(db, out);
    AppendKept(db, kKeptValueDescs, out);
    // Categories have no section writer, so only their kept statements are written.
    AppendKept(db, kKeptCategories, out);
    AppendSignalGroups(db, out);
    AppendKept(db, kKeptSignalGroups, out);
    AppendValueTypes(db, out);
    AppendKept(db, kKeptValueTypes, out);
    AppendMuxValueRanges(db, out);
    AppendKept(db, kKeptMuxValues, out);
}

void BuildDbcText(const CDBCFileOperate& db, std::string& out, CMessageTrace& trace) {
    // Cleared first so the trace holds only this build's runs.
    trace.m_vecRuns.clear();
    // Resets t_pTrace to null when the scope ends, even if the build throws, so later untraced
    // builds record nothing.
    struct CSet {
        explicit CSet(CMessageTrace& t) { t_pTrace = &t; }
        ~CSet() { t_pTrace = nullptr; }
    } set(trace);
    BuildDbcText(db, out);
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

namespace {

// Shared by both public overloads: the name is written as a token followed by a blank, and the
// value is written in the definition's form.
CAttrValueText FormatAttrValue(const CAttrRecord& def, const CAttrSlot& value) {
    CAttrValueText text;
    AppendToken(text.m_name, def.m_szName);
    text.m_name += ' ';
    AppendAttrValuePart(text.m_value, def, value, true);
    return text;
}

}  // namespace

CAttrValueText FormatAttrValue(const CAttrRecord& value) {
    return FormatAttrValue(value, value.m_value);
}

// A CAttrValue takes its definition from Def(), while a CAttrRecord is its own definition.
CAttrValueText FormatAttrValue(const CAttrValue& value) {
    return FormatAttrValue(value.Def(), value.m_value);
}

}  // namespace kestrel
