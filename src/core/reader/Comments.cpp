#include "core/reader/Reader.h"
#include "core/reader/Tokens.h"
#include "core/text/Numbers.h"

namespace kestrel {

long CDbcReader::ExtractComment(size_t lineStart, std::string_view* body) const {
    const size_t open = m_text.find('"', lineStart);
    if (open == std::string_view::npos) return -1;
    const size_t close = m_text.find('"', open + 1);
    if (m_dialect.looseComments && close != std::string_view::npos) {
        // Blanks before the semicolon, or none at the end of the line.
        size_t after = close + 1;
        while (after < m_text.size() && (m_text[after] == ' ' || m_text[after] == '\t')) ++after;
        if (after < m_text.size() && m_text[after] == ';') {
            *body = m_text.substr(open + 1, close - open - 1);
            return static_cast<long>(after + 1 - lineStart);
        }
        if (after >= m_text.size() || m_text[after] == '\r' || m_text[after] == '\n') {
            *body = m_text.substr(open + 1, close - open - 1);
            return static_cast<long>(close + 1 - lineStart);
        }
        return -1;
    }
    if (close == std::string_view::npos || close + 1 >= m_text.size() || m_text[close + 1] != ';') {
        return -1;
    }
    *body = m_text.substr(open + 1, close - open - 1);
    return static_cast<long>(close - lineStart + 2);
}

std::string CDbcReader::CommentTextFault(size_t lineStart) const {
    const size_t open = m_text.find('"', lineStart);
    if (open == std::string_view::npos) return "the comment has no text in double quotes";
    const size_t close = m_text.find('"', open + 1);
    if (close == std::string_view::npos) return "the comment's text has no closing double quote";
    size_t after = close + 1;
    while (after < m_text.size() && (m_text[after] == ' ' || m_text[after] == '\t')) ++after;
    if (after < m_text.size() && m_text[after] == ';') {
        return "a blank stands between the comment's closing double quote and its semicolon";
    }
    if (after < m_text.size() && m_text[after] != '\r' && m_text[after] != '\n') {
        // More text after the quote: the quote was inside the text.
        return "the comment's text holds a double quote, which ends it early";
    }
    return "no semicolon follows the comment's closing double quote";
}

long CDbcReader::Unresolved(std::string reason, const char* box) {
    Refuse(std::move(reason));
    if (box) Show(box);
    return -1;
}

long CDbcReader::HandleComment(size_t lineStart, std::string_view rest) {
    CTokenCursor tokens(rest);
    tokens.SkipBlanks();
    if (tokens.AtEnd()) {
        Refuse("the comment (CM_) is empty");
        return -1;
    }
    std::string* target = nullptr;
    const void* owner = nullptr;  // whose comment, in m_sources
    COnDemandVector<std::string>* more = nullptr;
    std::string element;  // what the comment is for, in a warning
    if (tokens.Rest().front() == '"') {
        target = &m_db.m_szNetworkComment;
        more = &m_db.m_vecMoreNetworkComments;
        owner = &m_db;
        element = "the network";
    } else {
        std::string_view keyword;
        tokens.Take(' ', &keyword);
        std::string_view token;
        if (keyword == "BU_" || keyword == "BU_:") {
            if (!tokens.Take(' ', &token)) {
                Refuse("the comment for a node names no node");
                return -1;
            }
            CNODEData* node = m_db.FindNode(token);
            if (!node) {
                return Unresolved("node " + std::string(token) +
                                  " of the comment is not in the node list");
            }
            target = &node->m_szComment;
            more = &node->m_vecMoreComments;
            owner = node;
            element = "node " + node->m_szName;
        } else if (keyword == "BO_") {
            if (!tokens.Take(' ', &token)) {
                Refuse("the comment for a message names no message");
                return -1;
            }
            CMSGData* message = m_db.FindMessageById(static_cast<uint64_t>(ParseInteger(token)));
            if (!message) return Unresolved(NoMessageText(token, "comment"));
            target = &message->m_szComment;
            more = &message->m_vecMoreComments;
            owner = message;
            element = "message " + message->m_szName;
        } else if (keyword == "SG_") {
            if (!tokens.Take(' ', &token)) {
                Refuse("the comment for a signal names no message");
                return -1;
            }
            CMSGData* message = m_db.FindMessageById(static_cast<uint64_t>(ParseInteger(token)));
            if (!message) return Unresolved(NoMessageText(token, "comment"));
            const std::string_view id = token;
            if (!tokens.Take(' ', &token)) {
                Refuse("the comment for a signal of message " + std::string(id) +
                       " names no signal");
                return -1;
            }
            CSIGData* signal = m_db.FindSignalOfId(message->m_nId, token);
            if (!signal) return Unresolved(NoSignalText(id, token, "comment"));
            target = &signal->m_szComment;
            more = &signal->m_vecMoreComments;
            owner = signal;
            element = "signal " + signal->m_szName;
        } else if (keyword == "EV_" && m_dialect.looseComments) {
            return KeepComment(lineStart, {});
        } else if (keyword == "EV_") {
            Refuse("comments on environment variables (CM_ EV_) are not supported");
            Show("Please Send this dbc to author(" + m_db.m_strSupportEmail +
                 ") to get the support\n");
            return -1;
        } else {
            return Unresolved("the comment is for \"" + std::string(keyword) +
                                  "\", which is not BU_, BO_, SG_ or EV_",
                              "Comment Setting Error");
        }
    }
    std::string_view body;
    const long consumed = ExtractComment(lineStart, &body);
    if (consumed < 0) {
        Refuse(CommentTextFault(lineStart));
        return -1;
    }
    const CSourceMark range =
        MarkOf(RangeOf(m_text.substr(lineStart, static_cast<size_t>(consumed))));
    if (target->empty()) {
        target->assign(body);
        // An empty first comment gives way to the next one.
        if (m_emptyFirstComments.erase(owner) != 0) {
            m_db.m_sources.ReplaceFirst(ESourceKind::kComment, owner, range);
        } else {
            m_db.m_sources.Add(ESourceKind::kComment, owner, range);
        }
        if (body.empty()) m_emptyFirstComments.insert(owner);
    } else {
        // A further comment for the same element is kept after the first.
        more->emplace_back(body);
        m_db.m_sources.Add(ESourceKind::kComment, owner, range);
        Warn(element + " has more than one comment: the first is shown, the others are kept");
    }
    return consumed;
}

}  // namespace kestrel
