#pragma once
// The DBC writer: turns a database into the text of a DBC file, a fixed header
// and then every section in a fixed order, each line ended by CR LF.
//
// The text is built directly as the model's 8-bit bytes. The model keeps its
// text in Windows-1252, which maps every byte to one character and back, so
// encoding the finished text for the file is the identity on bytes: what was
// read is written back byte for byte.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/model/AttrRecord.h"
#include "core/model/Database.h"
#include "core/model/Element.h"

namespace kestrel {

// The 285 bytes every written file begins with.
std::string_view DbcHeader();

// Appends the whole file to out. Never fails.
void BuildDbcText(const CDBCFileOperate& db, std::string& out);

// Where the statements of each message went in a text BuildDbcText wrote:
// every section that writes messages one by one (message and signal lines,
// transmitter lists, comments, attribute values of messages and of signals,
// value descriptions, value types, multiplexor values) makes one run per
// message, in the order it writes them; the text between runs is the rest
// (header, nodes, definitions, records of the whole database). With only
// set, the messages not in it are left out of the text: their runs are
// empty and marked skipped, where their statements would have gone.
struct CMessageTrace {
    struct CRun {
        const CMSGData* m_pMessage = nullptr;
        uint32_t m_nBegin = 0;
        uint32_t m_nEnd = 0;
        bool m_bSkipped = false;
    };
    const std::unordered_set<const CMSGData*>* m_pOnly = nullptr;
    std::vector<CRun> m_vecRuns;
};

// BuildDbcText recording into trace (its runs are cleared first) where each
// message's statements go, and writing only trace.m_pOnly's when set.
void BuildDbcText(const CDBCFileOperate& db, std::string& out, CMessageTrace& trace);

// The "BO_" line, CR LF included.
std::string FormatMessageLine(const CMSGData& message);
// The " SG_" line, CR LF included.
std::string FormatSignalLine(const CSIGData& signal);
// The names of the linked receiving nodes, joined by ",".
std::string FormatReceivers(const CSIGData& signal);
// "CM_ BO_ ..." without line end, or empty when the message has no comment.
std::string FormatMessageComment(const CMSGData& message);
// "CM_ SG_ ..." with CR LF, or empty when the signal has no comment.
std::string FormatSignalComment(const CSIGData& signal, const CMSGData& message);
// The body of a "BA_DEF_" line after the object keyword, CR LF included.
std::string FormatAttrDefinition(const CAttrRecord& definition);
// The body of a "BA_DEF_DEF_" line, CR LF included.
std::string FormatAttrDefault(const CAttrRecord& definition);

struct CAttrValueText {
    std::string m_name;   // the quoted name and a blank
    std::string m_value;  // the value as the record's type writes it
};
CAttrValueText FormatAttrValue(const CAttrRecord& value);
CAttrValueText FormatAttrValue(const CAttrValue& value);

}  // namespace kestrel
