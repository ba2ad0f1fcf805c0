#pragma once
// The DBC writer: turns a database into the text of a DBC file, a fixed header
// and then every section in a fixed order, each line ended by CR LF.
//
// The text is built directly as the model's 8-bit bytes. The model keeps its
// text in Windows-1252, which maps every byte to one character and back, so
// encoding the finished text for the file is the identity on bytes: what was
// read is written back byte for byte.

#include <string>
#include <string_view>

#include "core/model/AttrRecord.h"
#include "core/model/Database.h"
#include "core/model/Element.h"

namespace kestrel {

// The 285 bytes every written file begins with.
std::string_view DbcHeader();

// Appends the whole file to out. Never fails.
void BuildDbcText(const CDBCFileOperate& db, std::string& out);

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
