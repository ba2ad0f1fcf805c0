#pragma once
// The writer's sections, one function each, in the order BuildDbcText calls
// them; each file of this folder writes the sections of the matching reader file.

#include <string>
#include <string_view>

#include "core/model/Database.h"
#include "core/writer/DbcWriter.h"

namespace kestrel::dbcwriter {

// The trace of the text being written, or null (set by BuildDbcText).
extern thread_local CMessageTrace* t_pTrace;

// One message's statements of one section: opened before them, it records
// their run in the trace when it goes; Skipped says they are left out.
class CMessageRun {
  public:
    CMessageRun(const std::string& out, const CMSGData& message) : m_out(out) {
        if (t_pTrace == nullptr) return;
        m_nBegin = out.size();
        m_bSkipped = t_pTrace->m_pOnly != nullptr && t_pTrace->m_pOnly->count(&message) == 0;
        m_pMessage = &message;
    }
    ~CMessageRun() {
        if (m_pMessage == nullptr) return;
        t_pTrace->m_vecRuns.push_back({m_pMessage, static_cast<uint32_t>(m_nBegin),
                                       static_cast<uint32_t>(m_out.size()), m_bSkipped});
    }
    CMessageRun(const CMessageRun&) = delete;
    CMessageRun& operator=(const CMessageRun&) = delete;
    bool Skipped() const { return m_bSkipped; }

  private:
    const std::string& m_out;
    const CMSGData* m_pMessage = nullptr;
    size_t m_nBegin = 0;
    bool m_bSkipped = false;
};

inline constexpr std::string_view kCrLf = "\r\n";

// A token that opens a double quote and never closes it runs to the end of its
// line when read back, so nothing may follow it on the line.
inline bool IsOpenQuoted(std::string_view text) {
    return !text.empty() && text.front() == '"' && text.find('"', 1) == std::string_view::npos;
}

// A token that is one quoted text, from its opening to its closing quote.
inline bool IsClosedQuoted(std::string_view text) {
    return text.size() >= 2 && text.front() == '"' && text.find('"', 1) == text.size() - 1;
}

inline void AppendQuoted(std::string& out, std::string_view text) {
    out += '"';
    out += text;
    out += '"';
}

// A text the reader takes as one token: in double quotes, unless it holds a
// double quote itself. DBC has no escape for one, and such a text was read
// from an unquoted token, so it is written bare, as it was read.
inline void AppendToken(std::string& out, std::string_view text) {
    if (text.find('"') == std::string_view::npos) {
        AppendQuoted(out, text);
    } else {
        out += text;
    }
}

// NodesMessagesSignals.cpp
void AppendNodeLists(const CDBCFileOperate& db, std::string& out);
void AppendMessages(const CDBCFileOperate& db, std::string& out);
void AppendMessageLine(std::string& out, const CMSGData& message);
void AppendSignalLine(std::string& out, const CSIGData& signal);
void AppendReceivers(std::string& out, const CSIGData& signal);

// EnvVars.cpp
void AppendEnvVars(const CDBCFileOperate& db, std::string& out);

// Comments.cpp
void AppendComments(const CDBCFileOperate& db, std::string& out);
void AppendMessageComment(std::string& out, const CMSGData& message);
void AppendSignalComment(std::string& out, const CSIGData& signal, const CMSGData& message);

// Attributes.cpp
void AppendAttrDefinitions(const CDBCFileOperate& db, std::string& out);
void AppendAttrDefaults(const CDBCFileOperate& db, std::string& out);
void AppendAttrValues(const CDBCFileOperate& db, std::string& out);
void AppendAttrDefinition(std::string& out, const CAttrRecord& def);
void AppendAttrDefault(std::string& out, const CAttrRecord& def);
// The value slot of a value of def.
void AppendAttrValuePart(std::string& out, const CAttrRecord& def, const CAttrSlot& value,
                         bool wholeLine);

// ValueDescs.cpp
void AppendValueTables(const CDBCFileOperate& db, std::string& out);
void AppendValueDescs(const CDBCFileOperate& db, std::string& out);
void AppendValueTypes(const CDBCFileOperate& db, std::string& out);

// KeptRecords.cpp: the records of a tolerant read.
void AppendTransmitterLists(const CDBCFileOperate& db, std::string& out);
void AppendSignalGroups(const CDBCFileOperate& db, std::string& out);
void AppendMuxValueRanges(const CDBCFileOperate& db, std::string& out);
// The statements kept as text for one section, each on its own line.
void AppendKept(const CDBCFileOperate& db, int section, std::string& out);

}  // namespace kestrel::dbcwriter
