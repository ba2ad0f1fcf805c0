/*
 * Reads comment statements (CM_) and attaches their text to the network, a node, a message or a
 * signal. ParseComment reads the target word and keys and finds the quoted body through
 * ExtractComment, whose accepted shapes depend on whether the dialect takes loose comments. Place
 * then checks the text, resolves the owner and lets AttachComment store the body as the owner's
 * first comment or append it to its further comments, recording the statement's source mark under
 * the owner. In the loose dialect environment-variable comments are kept as raw text, and
 * CommentTextFault scans the line again to say why ExtractComment refused it.
 */
#include "core/reader/Reader.h"
#include "core/reader/Tokens.h"
#include "core/text/Numbers.h"

namespace kestrel {

// Returns how many bytes run from lineStart to the end of the comment, or -1. The body lies
// between the first two double quotes, so a quote inside the text ends it. Strict form: e.g. CM_
// "ab"; with lineStart 0 has open 4 and close 7, and returns 9, semicolon included.
long CDbcReader::ExtractComment(size_t lineStart, std::string_view* body) const {
    const size_t open = m_text.find('"', lineStart);
    if (open == std::string_view::npos) return -1;
    const size_t close = m_text.find('"', open + 1);
    // Loose form: blanks may stand before the semicolon, which is then counted, and a line end
    // right after the quote also ends it, in which case the length stops at the quote.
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
    // Checking close + 1 first keeps the index in range when the quote is the text's last byte.
    if (close == std::string_view::npos || close + 1 >= m_text.size() || m_text[close + 1] != ';') {
        return -1;
    }
    *body = m_text.substr(open + 1, close - open - 1);
    return static_cast<long>(close - lineStart + 2);
}

// Follows the order in which ExtractComment fails; the blank-before-semicolon message fits the
// strict form, which refuses that shape.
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

// Returns the offset just past the comment, or 0 when it cannot be taken, while out keeps the
// target and keys it read, so Place can say what is missing. A rest that starts with a quote is a
// network comment.
size_t CDbcReader::ParseComment(size_t lineStart, std::string_view rest, CCommentRef* out) const {
    out->start = lineStart;
    CTokenCursor tokens(rest);
    tokens.SkipBlanks();
    if (tokens.AtEnd()) return 0;  // kEmpty
    if (tokens.Rest().front() == '"') {
        out->target = CCommentRef::kNetwork;
    } else {
        tokens.Take(' ', &out->keyword);
        out->target = TargetOfWord(out->keyword, CCommentRef::kOther);
        if (tokens.Take(' ', &out->id)) out->keys = 1;
        // Only a two-key target such as a signal reads a second key, and keys counts how many were
        // found.
        if (out->keys == 1 && KeysOfTarget(out->target) == 2 && tokens.Take(' ', &out->name)) {
            out->keys = 2;
        }
        // What placing it refuses before it looks at the text (Place).
        if (out->keys < KeysOfTarget(out->target)) return 0;
        // In the strict dialect an environment-variable comment is refused before its text is
        // read; Place then reports it through ResolveComment.
        if (out->target == CCommentRef::kEnvVar && !m_dialect.looseComments) return 0;
    }
    const long consumed = ExtractComment(lineStart, &out->body);
    // textFault is set only by a failed extraction, not by the early returns above.
    out->textFault = consumed < 0;
    if (consumed < 0) return 0;
    out->length = static_cast<size_t>(consumed);
    return lineStart + out->length;
}

// A statement flagged kParsed already has its ref stored in m_comments at restOffset, so it is not
// parsed twice.
void CDbcReader::Parse(const CStatement& statement, CCommentRef* out) const {
    if ((statement.flags & kParsed) != 0) {
        *out = m_comments[statement.restOffset].ref;
        return;
    }
    ParseComment(statement.start, RestOf(statement), out);
}

// Checks run in order: empty, loose text fault, loose environment variable, owner resolution,
// strict text fault; so the strict dialect reports a missing element before a text fault.
CDbcReader::COutcome CDbcReader::Place(const CCommentRef& ref) {
    if (ref.target == CCommentRef::kEmpty) return Malformed("the comment (CM_) is empty");
    if (ref.textFault && m_dialect.looseComments) {
        // The tolerant reader tells a fault of the text before an element not found.
        return Malformed(CommentTextFault(ref.start));
    }
    if (ref.target == CCommentRef::kEnvVar && m_dialect.looseComments) {
        return KeepComment(ref.start);
    }
    CCommentOwner owner;
    COutcome outcome = ResolveComment(ref, &owner);
    if (outcome.kind != EOutcome::kPlaced) return outcome;
    if (ref.textFault) return Malformed(CommentTextFault(ref.start));
    AttachComment(ref, owner);
    return Placed();
}

CDbcReader::COutcome CDbcReader::ResolveComment(const CCommentRef& ref, CCommentOwner* owner) {
    switch (ref.target) {
        // The database itself is the owner key for network comments.
        case CCommentRef::kNetwork:
            *owner = {
                &m_db.m_szNetworkComment, &m_db.m_vecMoreNetworkComments, &m_db, "the network", {}};
            break;
        case CCommentRef::kNode: {
            if (ref.keys < 1) return Malformed("the comment for a node names no node");
            CNODEData* node = m_db.FindNode(ref.id);
            if (!node) {
                return Unresolved("node " + std::string(ref.id) +
                                  " of the comment is not in the node list");
            }
            *owner = {&node->m_szComment, &node->m_vecMoreComments, node, "node ", node->m_szName};
            break;
        }
        case CCommentRef::kMessage: {
            if (ref.keys < 1) return Malformed("the comment for a message names no message");
            COutcome missing;
            CMSGData* message = MessageNamed(ref.id, "comment", &missing);
            if (!message) return missing;
            *owner = {&message->m_szComment, &message->m_vecMoreComments, message, "message ",
                      message->m_szName};
            break;
        }
        case CCommentRef::kSignal: {
            if (ref.keys < 1) return Malformed("the comment for a signal names no message");
            COutcome missing;
            CSIGData* signal = SignalNamed(
                ref.id, ref.keys >= 2, ref.name, "comment",
                [&] {
                    return "the comment for a signal of message " + std::string(ref.id) +
                           " names no signal";
                },
                &missing);
            if (!signal) return missing;
            // A signal's comments live in the record MutableRare returns.
            CSignalRare& rare = signal->MutableRare();
            *owner = {&rare.m_szComment, &rare.m_vecMoreComments, signal, "signal ",
                      signal->m_szName};
            break;
        }
        case CCommentRef::kEnvVar:
            return Malformed("comments on environment variables (CM_ EV_) are not supported",
                             "Please Send this dbc to author(" + m_db.m_strSupportEmail +
                                 ") to get the support\n");
        default:
            return Malformed("the comment is for \"" + std::string(ref.keyword) +
                                 "\", which is not BU_, BO_, SG_ or EV_",
                             "Comment Setting Error");
    }
    return Placed();
}

void CDbcReader::AttachComment(const CCommentRef& ref, const CCommentOwner& owner) {
    // The mark covers the statement from lineStart through the extracted length, so the semicolon
    // is included whenever the comment has one.
    const CSourceMark range = MarkOf(RangeOf(m_text.substr(ref.start, ref.length)));
    // E.g. an element gets "" then "x": the first assigns "", adds a mark and notes the key; the
    // second finds the text still empty, assigns "x" and, since the key was noted, replaces that
    // mark, leaving one mark for one comment.
    if (owner.first->empty()) {
        owner.first->assign(ref.body);
        // An empty first comment gives way to the next one.
        if (m_emptyFirstComments.erase(owner.key) != 0) {
            m_db.m_sources.ReplaceFirst(ESourceKind::kComment, owner.key, range);
        } else {
            m_db.m_sources.Add(ESourceKind::kComment, owner.key, range);
        }
        if (ref.body.empty()) m_emptyFirstComments.insert(owner.key);
    } else {
        // A further comment for the same element is kept after the first.
        owner.more->emplace_back(ref.body);
        // Further comments' marks follow the first in reading order, matching the order of the
        // further comments.
        m_db.m_sources.Add(ESourceKind::kComment, owner.key, range);
        std::string text(owner.what);
        text.append(owner.name)
            .append(" has more than one comment: the first is shown, the others are kept");
        Warn(std::move(text));
    }
}

// Keeps the raw line through the comment's end, or reports why its text could not be read.
CDbcReader::COutcome CDbcReader::KeepComment(size_t lineStart) {
    std::string_view body;
    const long consumed = ExtractComment(lineStart, &body);
    if (consumed < 0) return Malformed(CommentTextFault(lineStart));
    Keep(kKeptComments, m_text.substr(lineStart, static_cast<size_t>(consumed)), false);
    return Placed();
}

}  // namespace kestrel
