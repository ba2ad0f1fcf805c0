#include "core/text/Numbers.h"
#include "core/writer/WriterSections.h"

namespace kestrel::dbcwriter {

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

// Comments: network, nodes, then every message (an empty line when it has
// none) with its signals.
void AppendComments(const CDBCFileOperate& db, std::string& out) {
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
}

}  // namespace kestrel::dbcwriter
