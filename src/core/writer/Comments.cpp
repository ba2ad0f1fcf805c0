#include "core/text/Numbers.h"
#include "core/writer/WriterSections.h"

namespace kestrel::dbcwriter {

namespace {

// One comment line: the prefix ("CM_ BO_ 100 "), the text in quotes and the
// semicolon, without the line end.
void AppendCommentLine(std::string& out, std::string_view prefix, std::string_view comment) {
    out += prefix;
    AppendQuoted(out, comment);
    out += ';';
}

// The further comments of an element after its first, each on its own line.
void AppendMoreComments(std::string& out, std::string_view prefix,
                        const std::vector<std::string>& more) {
    for (const std::string& comment : more) {
        AppendCommentLine(out, prefix, comment);
        out += kCrLf;
    }
}

std::string MessagePrefix(const CMSGData& message) {
    std::string prefix = "CM_ BO_ ";
    AppendInt(prefix, static_cast<int64_t>(message.m_nId));
    prefix += ' ';
    return prefix;
}

std::string SignalPrefix(const CSIGData& signal, const CMSGData& message) {
    std::string prefix = "CM_ SG_ ";
    AppendInt(prefix, static_cast<int64_t>(message.m_nId));
    prefix += ' ';
    prefix += signal.m_szName;
    prefix += ' ';
    return prefix;
}

}  // namespace

void AppendMessageComment(std::string& out, const CMSGData& message) {
    if (message.m_szComment.empty()) return;
    AppendCommentLine(out, MessagePrefix(message), message.m_szComment);
}

void AppendSignalComment(std::string& out, const CSIGData& signal, const CMSGData& message) {
    if (signal.Comment().empty()) return;
    AppendCommentLine(out, SignalPrefix(signal, message), signal.Comment());
    out += kCrLf;
}

// Comments: network, nodes, then every message (an empty line when it has
// none) with its signals; an element's further comments follow its first.
void AppendComments(const CDBCFileOperate& db, std::string& out) {
    if (!db.m_szNetworkComment.empty()) {
        AppendCommentLine(out, "CM_ ", db.m_szNetworkComment);
        out += kCrLf;
    }
    AppendMoreComments(out, "CM_ ", db.m_vecMoreNetworkComments);
    for (const auto& node : db.m_arrNodes) {
        const std::string prefix = "CM_ BU_ " + node->m_szName + ' ';
        if (!node->m_szComment.empty()) {
            AppendCommentLine(out, prefix, node->m_szComment);
            out += kCrLf;
        }
        AppendMoreComments(out, prefix, node->m_vecMoreComments);
    }
    for (const auto& node : db.m_arrNodes) {
        for (const auto& message : node->m_arrMessages) {
            const CMessageRun run(out, *message);
            if (run.Skipped()) continue;
            AppendMessageComment(out, *message);
            out += kCrLf;
            if (!message->m_vecMoreComments.empty()) {
                AppendMoreComments(out, MessagePrefix(*message), message->m_vecMoreComments);
            }
            for (const auto& signal : message->m_arrSignals) {
                AppendSignalComment(out, *signal, *message);
                if (!signal->MoreComments().empty()) {
                    AppendMoreComments(out, SignalPrefix(*signal, *message),
                                       signal->MoreComments());
                }
            }
        }
    }
}

}  // namespace kestrel::dbcwriter
