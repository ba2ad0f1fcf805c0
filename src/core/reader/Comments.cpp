#include "reader/Reader.h"
#include "reader/Tokens.h"
#include "text/Numbers.h"

namespace kestrel {

long CDbcReader::ExtractComment(size_t lineStart, std::string_view* body) const {
    const size_t open = m_text.find('"', lineStart);
    if (open == std::string_view::npos) return -1;
    const size_t close = m_text.find('"', open + 1);
    if (close == std::string_view::npos || close + 1 >= m_text.size() || m_text[close + 1] != ';') {
        return -1;
    }
    *body = m_text.substr(open + 1, close - open - 1);
    return static_cast<long>(close - lineStart + 2);
}

long CDbcReader::HandleComment(size_t lineStart, std::string_view rest) {
    CTokenCursor tokens(rest);
    tokens.SkipBlanks();
    if (tokens.AtEnd()) return -1;
    std::string* target = nullptr;
    if (tokens.Rest().front() == '"') {
        target = &m_db.m_szNetworkComment;
    } else {
        std::string_view keyword;
        tokens.Take(' ', &keyword);
        std::string_view token;
        if (keyword == "BU_" || keyword == "BU_:") {
            if (!tokens.Take(' ', &token)) return -1;
            CNODEData* node = m_db.FindNode(token);
            if (!node) return -1;
            target = &node->m_szComment;
        } else if (keyword == "BO_") {
            if (!tokens.Take(' ', &token)) return -1;
            CMSGData* message = m_db.FindMessageById(static_cast<uint64_t>(ParseInteger(token)));
            if (!message) return -1;
            target = &message->m_szComment;
        } else if (keyword == "SG_") {
            if (!tokens.Take(' ', &token)) return -1;
            CMSGData* message = m_db.FindMessageById(static_cast<uint64_t>(ParseInteger(token)));
            if (!message || !tokens.Take(' ', &token)) return -1;
            CSIGData* signal = m_db.FindSignal(token, message);
            if (!signal) return -1;
            target = &signal->m_szComment;
        } else if (keyword == "EV_") {
            Show("Please Send this dbc to author(" + m_db.m_strSupportEmail +
                 ") to get the support\n");
            return -1;
        } else {
            Show("Comment Setting Error");
            return -1;
        }
    }
    std::string_view body;
    const long consumed = ExtractComment(lineStart, &body);
    if (consumed < 0) return -1;
    target->assign(body);  // a later comment for the same object replaces the earlier one
    return consumed;
}

}  // namespace kestrel
