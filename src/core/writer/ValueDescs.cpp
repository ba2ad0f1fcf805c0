#include "core/text/Numbers.h"
#include "core/writer/WriterSections.h"

namespace kestrel::dbcwriter {

// Value tables, before the first message.
void AppendValueTables(const CDBCFileOperate& db, std::string& out) {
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
}

// Value descriptions: environment variables, then signals. The text keeps
// the blanks that followed the name.
void AppendValueDescs(const CDBCFileOperate& db, std::string& out) {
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
            const CMessageRun run(out, *message);
            if (run.Skipped()) continue;
            for (const auto& signal : message->m_arrSignals) {
                if (!signal->m_bHasValueDescs) continue;
                out += "VAL_ ";
                AppendInt(out, static_cast<int64_t>(message->m_nId));
                out += ' ';
                out += signal->m_szName;
                out += signal->ValueDescs();
                out += ';';
                out += kCrLf;
            }
        }
    }
}

// Value types: for signals whose file gave one, and for those whose number
// kind the scaling alone cannot tell.
void AppendValueTypes(const CDBCFileOperate& db, std::string& out) {
    for (const auto& node : db.m_arrNodes) {
        for (const auto& message : node->m_arrMessages) {
            const CMessageRun run(out, *message);
            if (run.Skipped()) continue;
            for (const auto& signal : message->m_arrSignals) {
                const ENumberKind kind = signal->m_nNumberKind;
                if (!signal->m_bHasValueType &&
                    (kind == ENumberKind::Integer || kind == ENumberKind::Float)) {
                    continue;
                }
                out += "SIG_VALTYPE_ ";
                AppendInt(out, static_cast<int64_t>(message->m_nId));
                out += ' ';
                out += signal->m_szName;
                out += " : ";
                AppendInt(out, static_cast<int32_t>(kind));
                out += ';';
                out += kCrLf;
            }
        }
    }
}

}  // namespace kestrel::dbcwriter
