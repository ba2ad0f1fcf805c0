#include <algorithm>
#include <bit>
#include <span>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/reader/Reader.h"
#include "core/reader/Tokens.h"

namespace kestrel {

// One row per keyword: all that the reader knows of it. strict: what the
// strict reader makes of it (kNone: an unknown keyword, which it refuses);
// tolerant: what the tolerant reader makes of it; section: where a tolerant
// read keeps it when it cannot place it; semicolon: the statement runs to a
// semicolon, possibly over several lines (the tolerant reader joins them);
// forward: it may name an element the file defines further down, so a
// tolerant read that cannot place it tries again once the whole file is
// placed; handler: what places it. Rows are in the order of how often a file
// has them, the lookup runs once per line.
//
// A new keyword is one row here and one handler; a keyword the strict reader
// refuses has kNone in its strict column.
struct CDbcReader::CKeywordRow {
    std::string_view word;
    EKeyword strict;
    EKeyword tolerant;
    int section;
    bool semicolon;
    bool forward;
    int (CDbcReader::*handler)(std::string_view rest);
};

std::span<const CDbcReader::CKeywordRow> CDbcReader::KeywordRows() {
    using K = EKeyword;
    using R = CDbcReader;
    static constexpr CKeywordRow kRows[] = {
        {"SG_", K::kSignal, K::kSignal, kKeptMessages, false, false, &R::HandleSignal},
        {"BO_", K::kMessage, K::kMessage, kKeptMessages, false, false, &R::HandleMessage},
        {"BA_", K::kAttrValue, K::kAttrValue, kKeptAttrValues, true, true, &R::HandleAttrValue},
        {"CM_", K::kComment, K::kComment, kKeptComments, false, true, nullptr},
        {"VAL_", K::kValueDescs, K::kValueDescs, kKeptValueDescs, true, true, &R::HandleValueDescs},
        {"BA_DEF_", K::kAttrDef, K::kAttrDef, kKeptAttrDefs, true, false, &R::HandleAttrDef},
        {"BA_DEF_DEF_", K::kAttrDefault, K::kAttrDefault, kKeptAttrDefaults, true, true,
         &R::HandleAttrDefault},
        {"SIG_VALTYPE_", K::kSigValType, K::kSigValType, kKeptValueTypes, true, true,
         &R::HandleSigValType},
        {"VAL_TABLE_", K::kValueTable, K::kValueTable, kKeptValueTables, true, false,
         &R::HandleValueTable},
        {"EV_", K::kEnvVar, K::kEnvVar, kKeptEnvVars, true, false, &R::HandleEnvVar},
        {"BU_", K::kNodes, K::kNodes, kKeptNodes, false, false, &R::HandleNodes},
        {"BU_:", K::kNodes, K::kNodes, kKeptNodes, false, false, &R::HandleNodes},
        {"VERSION", K::kVersion, K::kVersion, kKeptHead, false, false, nullptr},
        {"NS_", K::kNamespace, K::kNamespace, kKeptHead, false, false, nullptr},
        {"BS_:", K::kBitTiming, K::kBitTiming, kKeptHead, false, false, nullptr},
        // The strict reader refuses signal groups in their handler's place.
        {"SIG_GROUP_", K::kSignalGroup, K::kSignalGroup, kKeptSignalGroups, true, true,
         &R::HandleSignalGroup},
        // Reported once by the strict reader, kept whole by the tolerant one.
        {"BA_DEF_REL_", K::kRelation, K::kKeptWhole, kKeptAttrDefs, true, false, nullptr},
        {"BA_DEF_DEF_REL_", K::kRelation, K::kKeptWhole, kKeptAttrDefaults, true, false, nullptr},
        // Read by the tolerant reader only.
        {"NS_:", K::kNone, K::kNamespace, kKeptHead, false, false, nullptr},
        {"BS_", K::kNone, K::kBitTiming, kKeptHead, false, false, nullptr},
        {"BO_TX_BU_", K::kNone, K::kTransmitters, kKeptTransmitters, true, true,
         &R::HandleTransmitterList},
        {"SG_MUL_VAL_", K::kNone, K::kMuxValues, kKeptMuxValues, true, true, &R::HandleMuxValues},
        {"BA_REL_", K::kNone, K::kKeptWhole, kKeptAttrValues, true, false, nullptr},
        {"BA_DEF_SGTYPE_", K::kNone, K::kKeptWhole, kKeptAttrDefs, true, false, nullptr},
        {"BA_SGTYPE_", K::kNone, K::kKeptWhole, kKeptAttrValues, true, false, nullptr},
        {"EV_DATA_", K::kNone, K::kKeptWhole, kKeptEnvVars, true, false, nullptr},
        {"ENVVAR_DATA_", K::kNone, K::kKeptWhole, kKeptEnvVars, true, false, nullptr},
        {"SGTYPE_", K::kNone, K::kKeptWhole, kKeptEnvVars, true, false, nullptr},
        {"SGTYPE_VAL_", K::kNone, K::kKeptWhole, kKeptEnvVars, true, false, nullptr},
        {"CAT_DEF_", K::kNone, K::kKeptWhole, kKeptCategories, true, false, nullptr},
        {"CAT_", K::kNone, K::kKeptWhole, kKeptCategories, true, false, nullptr},
        {"FILTER", K::kNone, K::kKeptWhole, kKeptCategories, true, false, nullptr},
        {"SIG_TYPE_REF_", K::kNone, K::kKeptWhole, kKeptCategories, true, false, nullptr},
        {"BU_SG_REL_", K::kNone, K::kKeptWhole, kKeptCategories, true, false, nullptr},
        {"BU_EV_REL_", K::kNone, K::kKeptWhole, kKeptCategories, true, false, nullptr},
        {"BU_BO_REL_", K::kNone, K::kKeptWhole, kKeptCategories, true, false, nullptr},
        {"SIGTYPE_VALTYPE_", K::kNone, K::kKeptWhole, kKeptValueTypes, true, false, nullptr},
    };
    return kRows;
}

const CDbcReader::CKeywordRow* CDbcReader::FindKeyword(std::string_view word) {
    if (word.empty()) return nullptr;
    for (const CKeywordRow& row : KeywordRows()) {
        // Most rows differ from the word in length or first letter.
        if (row.word.size() == word.size() && row.word[0] == word[0] && row.word == word) {
            return &row;
        }
    }
    return nullptr;
}

const CDbcReader::CKeywordRow* CDbcReader::RowOf(const CStatement& statement) {
    return statement.row == 0 ? nullptr : &KeywordRows()[statement.row - 1u];
}

namespace {

// One line of the text: [start, end) without its line end; next is where the
// following line starts. Lines end with CR LF, LF or a lone CR; the last line
// needs no line end.
struct CLineSpan {
    size_t start;
    size_t end;
    size_t next;
};

// The first line feed or carriage return in [p, end), or end: sixteen bytes
// at a time where the processor allows, as lines are short and a library
// scan per line end costs more in calls than in bytes.
const char* FindLineBreak(const char* p, const char* end) {
#if defined(__SSE2__)
    const __m128i feed = _mm_set1_epi8('\n');
    const __m128i ret = _mm_set1_epi8('\r');
    while (end - p >= 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const int found = _mm_movemask_epi8(
            _mm_or_si128(_mm_cmpeq_epi8(chunk, feed), _mm_cmpeq_epi8(chunk, ret)));
        if (found != 0) return p + std::countr_zero(static_cast<unsigned>(found));
        p += 16;
    }
#endif
    while (p < end && *p != '\n' && *p != '\r') ++p;
    return p;
}

CLineSpan NextLine(std::string_view text, size_t cursor) {
    const char* const base = text.data();
    const char* const end = base + text.size();
    const char* const lineBreak = FindLineBreak(base + cursor, end);
    const size_t lineEnd = static_cast<size_t>(lineBreak - base);
    if (lineBreak == end) return {cursor, lineEnd, lineEnd};
    // CR LF is one line end; a CR alone or a LF alone is one too.
    const bool crlf = *lineBreak == '\r' && lineBreak + 1 < end && lineBreak[1] == '\n';
    return {cursor, lineEnd, lineEnd + (crlf ? 2 : 1)};
}

bool IsBlankLine(std::string_view line) {
    for (char c : line) {
        if (c != ' ' && c != '\t') return false;
    }
    return true;
}

// Line breaks in a stretch of text (CR LF counts once).
long CountLineBreaks(std::string_view text) {
    long count = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++count;
        } else if (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')) {
            ++count;
        }
    }
    return count;
}

}  // namespace

std::string CDbcReader::ReadErrorText() const {
    return "Read DBC File Error.Please Send to Author " + m_db.m_strSupportEmail +
           " to get support";
}

std::string CDbcReader::VersionText() const {
    return "Not support dbc version Please Send to Author " + m_db.m_strSupportEmail +
           " to get support";
}

void CDbcReader::SetTolerant(bool tolerant) {
    m_policy = tolerant ? EPolicy::kKeep : EPolicy::kRefuse;
    const bool t = tolerant;
    m_dialect = CDialect{t, t, t, t, t, t, t, t, t};
}

void CDbcReader::Show(const std::string& text) {
    // A tolerant read shows no boxes: what it cannot read becomes a warning.
    if (m_policy == EPolicy::kKeep) return;
    if (m_strReason.empty()) {
        m_sink.ShowMessage(text, m_nLine);
    } else {
        m_sink.ShowRefusal(text, m_nLine, m_strReason);
    }
}

int CDbcReader::Refuse(std::string reason) {
    if (m_strReason.empty()) m_strReason = std::move(reason);
    return 0;
}

std::string CDbcReader::NoMessageText(std::string_view id, std::string_view what) {
    return "no message has the identifier " + std::string(id) + " (" + std::string(what) + ")";
}

std::string CDbcReader::NoSignalText(std::string_view id, std::string_view name,
                                     std::string_view what) {
    return "message " + std::string(id) + " has no signal " + std::string(name) + " (" +
           std::string(what) + ")";
}

int CDbcReader::RefuseNoMessage(std::string_view id, std::string_view what) {
    return Refuse(NoMessageText(id, what));
}

int CDbcReader::RefuseNoSignal(std::string_view id, std::string_view name, std::string_view what) {
    return Refuse(NoSignalText(id, name, what));
}

bool CDbcReader::StartsStatement(std::string_view line) const {
    CTokenCursor tokens(line);
    std::string_view token;
    if (!tokens.Take(' ', &token)) return true;  // a blank line
    const CKeywordRow* row = FindKeyword(token);
    return token.substr(0, 2) == "//" || (row && row->tolerant != EKeyword::kNone);
}

size_t CDbcReader::StatementEnd(size_t start) const {
    const CLineSpan first = NextLine(m_text, start);
    bool quoted = false;
    size_t p = start;
    while (p < m_text.size()) {
        const char c = m_text[p];
        if (c == '"') {
            quoted = !quoted;
        } else if (c == ';' && !quoted) {
            return NextLine(m_text, p).end;
        } else if (c == '\n' || c == '\r') {
            const size_t lineEnd = p;
            const size_t next = NextLine(m_text, lineEnd).next;
            // A quote still open where the statement must end was a stray one:
            // the statement is its first line.
            const size_t end = quoted ? first.end : lineEnd;
            if (next >= m_text.size()) return end;
            const CLineSpan following = NextLine(m_text, next);
            const std::string_view text =
                m_text.substr(following.start, following.end - following.start);
            if (StartsStatement(text)) return end;
            // Outside quotes a statement goes on over indented lines only.
            if (!quoted && (text.empty() || (text[0] != ' ' && text[0] != '\t'))) return end;
            p = next;
            continue;
        }
        ++p;
    }
    // The end of the text: an unclosed quote ends the statement at its first line.
    return quoted ? first.end : m_text.size();
}

size_t CDbcReader::SkipNamespaceBlock(size_t nsLineStart, long* linesPassed) const {
    size_t cursor = nsLineStart;
    long passed = 0;
    while (cursor < m_text.size()) {
        const CLineSpan span = NextLine(m_text, cursor);
        CTokenCursor tokens(m_text.substr(span.start, span.end - span.start));
        std::string_view token;
        if (tokens.Take(' ', &token) && token == "BS_:") {
            *linesPassed = passed;
            return span.start;
        }
        ++passed;
        cursor = span.next;
    }
    *linesPassed = passed;
    return std::string_view::npos;
}

size_t CDbcReader::CommentEnd(size_t lineStart, std::string_view rest, bool* textFault) const {
    *textFault = false;
    // What HandleComment refuses before it looks for the text.
    CTokenCursor tokens(rest);
    tokens.SkipBlanks();
    if (tokens.AtEnd()) return 0;
    if (tokens.Rest().front() != '"') {
        std::string_view keyword;
        std::string_view token;
        tokens.Take(' ', &keyword);
        const int names = keyword == "SG_"                                            ? 2
                          : keyword == "BU_" || keyword == "BU_:" || keyword == "BO_" ? 1
                                                                                      : 0;
        for (int i = 0; i < names; ++i) {
            if (!tokens.Take(' ', &token)) return 0;
        }
        if (keyword == "EV_" && !m_dialect.looseComments) return 0;
    }
    std::string_view body;
    const long consumed = ExtractComment(lineStart, &body);
    *textFault = consumed < 0;
    return consumed < 0 ? 0 : lineStart + static_cast<size_t>(consumed);
}

bool CDbcReader::CutStatement(size_t start, size_t lineEnd, size_t next, CStatement* out,
                              size_t* following, long* lines) {
    const CLineSpan span{start, lineEnd, next};
    const std::string_view line = m_text.substr(span.start, span.end - span.start);
    if (line.empty() || IsBlankLine(line)) return false;
    CTokenCursor tokens(line);
    std::string_view keyword;
    size_t length = 0;
    tokens.Take(' ', &keyword, &length);
    if (length == 0) return false;
    std::string_view rest = tokens.Rest();
    const CKeywordRow* row = FindKeyword(keyword);
    *out = CStatement();
    out->start = static_cast<uint32_t>(span.start);
    out->line = static_cast<uint32_t>(*lines);
    out->restOffset = static_cast<uint32_t>(tokens.Pos());
    out->row = row ? static_cast<uint8_t>(row - KeywordRows().data() + 1) : 0;
    // The whole statement: its lines, and how many line breaks lie inside it.
    std::string_view statement = line;
    size_t after = span.next;
    long breaks = 0;
    std::string joined;
    bool isJoined = false;
    // The statement runs over its first line to end; its handler reads its
    // lines joined into one.
    auto join = [&](size_t end, size_t nextStart) {
        statement = m_text.substr(span.start, end - span.start);
        breaks = CountLineBreaks(statement);
        after = nextStart;
        joined.assign(statement.substr(tokens.Pos()));
        for (char& c : joined) {
            if (c == '\r' || c == '\n') c = ' ';
        }
        rest = joined;
        isJoined = true;
    };
    const bool lineComment = m_dialect.lineComments && keyword.substr(0, 2) == "//";
    const EKeyword kind = lineComment                  ? EKeyword::kNone
                          : !row                       ? EKeyword::kNone
                          : m_dialect.tolerantKeywords ? row->tolerant
                                                       : row->strict;
    out->kind = kind;
    if (lineComment) {
        out->flags |= kLineComment;
        statement = TrimTrailingBlanks(line);
    } else if (kind == EKeyword::kNamespace) {
        long passed = 0;
        size_t bs = SkipNamespaceBlock(span.start, &passed);
        if (bs == std::string_view::npos && m_dialect.namespaceAlone) {
            // No bit timing line: the block is the lines indented below NS_.
            passed = 1;
            bs = span.next;
            while (bs < m_text.size()) {
                const CLineSpan nextLine = NextLine(m_text, bs);
                const std::string_view text =
                    m_text.substr(nextLine.start, nextLine.end - nextLine.start);
                if (!text.empty() && text[0] != ' ' && text[0] != '\t') break;
                ++passed;
                bs = nextLine.next;
            }
        }
        if (bs == std::string_view::npos) {
            out->flags |= kUnended;  // the strict reader refuses it
        } else {
            after = bs;
            breaks = passed - 1;
        }
    } else if (kind == EKeyword::kComment) {
        // Reading goes on right after the semicolon, on the same line.
        bool textFault = false;
        const size_t end = CommentEnd(span.start, rest, &textFault);
        if (textFault) out->flags |= kTextFault;
        if (end != 0) {
            statement = m_text.substr(span.start, end - span.start);
            *lines += CountLineBreaks(statement);
            out->length = static_cast<uint32_t>(statement.size());
            *following = end;
            return true;
        }
        if (m_dialect.statementsOverLines) {
            // Kept as text: whole lines up to its semicolon.
            const size_t end2 = StatementEnd(span.start);
            statement = TrimTrailingBlanks(m_text.substr(span.start, end2 - span.start));
            breaks = CountLineBreaks(statement);
            after = NextLine(m_text, end2).next;
        }
    } else if (m_dialect.statementsOverLines && kind == EKeyword::kNone) {
        // An unknown statement is kept line by line.
        statement = TrimTrailingBlanks(line);
    } else if (m_dialect.statementsOverLines && kind == EKeyword::kNodes) {
        // A node list may go on over indented lines.
        size_t end = span.end;
        size_t nextStart = span.next;
        while (nextStart < m_text.size()) {
            const CLineSpan nextLine = NextLine(m_text, nextStart);
            const std::string_view text =
                m_text.substr(nextLine.start, nextLine.end - nextLine.start);
            if (text.empty() || (text[0] != ' ' && text[0] != '\t') || StartsStatement(text)) {
                break;
            }
            end = nextLine.end;
            nextStart = nextLine.next;
        }
        if (end > span.end) join(end, nextStart);
    } else if (m_dialect.statementsOverLines && row->semicolon) {
        // A line that ends with a semicolon ends its statement.
        const std::string_view trimmed = TrimTrailingBlanks(line);
        const bool endsHere = !trimmed.empty() && trimmed.back() == ';';
        const size_t end = endsHere ? span.end : StatementEnd(span.start);
        if (end > span.end) join(end, NextLine(m_text, end).next);
        statement = TrimTrailingBlanks(statement);
        if (kind != EKeyword::kKeptWhole &&
            StripFinalSemicolon(rest).size() == TrimTrailingBlanks(rest).size()) {
            // A statement without its final semicolon, read as meant.
            std::string completed(TrimTrailingBlanks(rest));
            completed += ';';
            joined = std::move(completed);
            isJoined = true;
        }
    }
    out->length = static_cast<uint32_t>(statement.size());
    if (isJoined) {
        out->flags |= kJoined;
        m_joined.emplace_back(static_cast<uint32_t>(m_statements.size()), std::move(joined));
    }
    *lines += breaks + 1;
    *following = after;
    return true;
}

void CDbcReader::CutStatements() {
    m_statements.clear();
    m_joined.clear();
    m_kindCounts.fill(0);
    size_t cursor = 0;
    long line = 1;
    while (cursor < m_text.size()) {
        const CLineSpan span = NextLine(m_text, cursor);
        CStatement statement;
        if (!CutStatement(span.start, span.end, span.next, &statement, &cursor, &line)) {
            cursor = span.next;
            ++line;
            continue;
        }
        m_statements.push_back(statement);
        ++m_kindCounts[static_cast<size_t>(statement.kind)];
    }
    m_nLastLine = line;
}

CSourceRange CDbcReader::StatementRangeAt(std::string_view text, size_t offset) {
    if (offset >= text.size()) return {};
    m_text = text;
    const CLineSpan span = NextLine(m_text, offset);
    CStatement statement;
    size_t following = 0;
    long lines = 1;
    const bool cut = CutStatement(span.start, span.end, span.next, &statement, &following, &lines);
    m_joined.clear();
    return cut ? RangeOf(TextOf(statement)) : CSourceRange();
}

size_t CDbcReader::SignalsFollowing() const {
    size_t count = 0;
    for (const CStatement& statement : m_statements) {
        if (statement.kind != EKeyword::kSignal) break;
        ++count;
    }
    return count;
}

std::string_view CDbcReader::TextOf(const CStatement& statement) const {
    return m_text.substr(statement.start, statement.length);
}

std::string_view CDbcReader::RestOf(const CStatement& statement) const {
    if ((statement.flags & kJoined) != 0) {
        const auto index = static_cast<uint32_t>(m_nStatement);
        const auto it = std::lower_bound(m_joined.begin(), m_joined.end(), index,
                                         [](const std::pair<uint32_t, std::string>& entry,
                                            uint32_t i) { return entry.first < i; });
        return it->second;
    }
    // The rest of its first line: a comment's text may go on over further
    // lines; any other statement of one line is its line, or its line
    // without the blanks at its end.
    const size_t from = statement.start + statement.restOffset;
    if (statement.kind == EKeyword::kComment) {
        return m_text.substr(from, NextLine(m_text, from).end - from);
    }
    size_t end = statement.start + statement.length;
    while (end < m_text.size() && (m_text[end] == ' ' || m_text[end] == '\t')) ++end;
    return m_text.substr(from, end - from);
}

std::string_view CDbcReader::KeywordOf(const CStatement& statement) const {
    CTokenCursor tokens(TextOf(statement));
    std::string_view keyword;
    tokens.Take(' ', &keyword);
    return keyword;
}

int CDbcReader::PlaceStatement(const CStatement& cut) {
    const CKeywordRow* row = RowOf(cut);
    const std::string_view text = TextOf(cut);
    if ((cut.flags & kLineComment) != 0) {
        Keep(m_nSection, text, true, "a comment line (//)");
        return 1;
    }
    const std::string_view rest = RestOf(cut);
    const EKeyword kind = cut.kind;
    int section = row ? row->section : kKeptHead;
    m_statement = text;
    m_statementSource = RangeOf(text);
    int result = 1;
    switch (kind) {
        case EKeyword::kVersion:
            ReadVersion(rest);
            break;
        case EKeyword::kBitTiming:
            ReadBitTiming(rest);
            break;
        case EKeyword::kNamespace: {
            if ((cut.flags & kUnended) == 0) return 1;
            long passed = 0;
            SkipNamespaceBlock(cut.start, &passed);
            m_nLine += passed - 1;
            result = Refuse("the namespace block (NS_) has no BS_: line after it");
            break;
        }
        case EKeyword::kComment:
            if ((cut.flags & kTextFault) != 0 && m_policy == EPolicy::kKeep) {
                // The tolerant policy reports a fault of the text before an
                // element not found.
                result = Refuse(CommentTextFault(cut.start));
                break;
            }
            if (HandleComment(cut.start, rest) >= 0) {
                m_nSection = kKeptComments;
                return 1;
            }
            result = 0;
            break;
        case EKeyword::kSignalGroup:
            result = m_dialect.tolerantKeywords
                         ? HandleSignalGroup(rest)
                         : Refuse("signal groups (SIG_GROUP_) are not supported");
            break;
        case EKeyword::kRelation:
            if (!m_db.m_bRelTagsReported) {
                Show(kRelationText);
                m_db.m_bRelTagsReported = 1;
            }
            break;
        case EKeyword::kKeptWhole:
            Keep(section, text, false);
            break;
        case EKeyword::kNone:
            if (m_policy == EPolicy::kKeep) {
                Keep(m_nSection, text, true,
                     "the line starts with \"" + std::string(KeywordOf(cut)) +
                         "\", which is not a known keyword");
                return 1;
            }
            Refuse("the line starts with \"" + std::string(KeywordOf(cut)) +
                   "\", which is not a supported keyword");
            Show(VersionText());
            result = 0;
            break;
        default:  // a keyword with a handler of its own
            result = (this->*row->handler)(rest);
            break;
    }
    if (result == 0 && m_policy == EPolicy::kKeep) {
        // What the strict reader refuses is kept as text, with the reason.
        // Signals after a message that could not be read are not its own.
        if (kind == EKeyword::kMessage) m_pCurMessage = nullptr;
        // A signal of no message is written before every message, where it
        // reads back as one of no message again.
        if (kind == EKeyword::kSignal) section = kKeptHead;
        Keep(section, text, true,
             m_strReason.empty() ? std::string("the line could not be read") : m_strReason);
        m_strReason.clear();
        result = 1;
    }
    if (result == 0) {
        Refuse("the line could not be read");
        Show(ReadErrorText());
        return 0;
    }
    m_nSection = section;
    return 1;
}

int CDbcReader::PlaceStatements(IReadProgress* progress) {
    constexpr size_t kProgressStep = size_t{1} << 20;
    size_t nextProgress = kProgressStep;
    for (m_nStatement = 0; !m_statements.empty(); ++m_nStatement) {
        m_current = m_statements.front();
        m_statements.pop_front();
        const CStatement& statement = m_current;
        if (progress && statement.start >= nextProgress) {
            progress->Consumed(statement.start);
            nextProgress = statement.start + kProgressStep;
        }
        m_nLine = statement.line;
        if (PlaceStatement(statement) == 0) return 0;
    }
    m_nLine = m_nLastLine > 1 ? m_nLastLine - 1 : 1;
    return 1;
}

void CDbcReader::ReportWarnings() {
    if (m_vecWarnings.empty()) return;
    m_sink.BeginGroup();
    for (const CWarning& warning : m_vecWarnings) m_sink.ShowWarning(warning.text, warning.line);
    m_sink.EndGroup();
}

// Reading a file takes three steps, none of which calls back into another:
// the text is cut into statements (nothing of the model is looked at), the
// statements are placed into the model in file order, and what names an
// element defined further down is placed once the whole file is placed.
int CDbcReader::Load(std::string_view text, IReadProgress* progress) {
    m_db.Clear();
    m_db.m_sources.SetTolerant(m_policy == EPolicy::kKeep);
    m_pCurMessage = nullptr;
    for (auto& index : m_defIndex) index.clear();
    m_text = text;
    m_nLine = 1;
    m_strReason.clear();
    m_nSection = kKeptHead;
    m_vecWarnings.clear();
    m_keptAttrNames.clear();
    m_unknownReceivers.clear();
    m_emptyFirstComments.clear();
    m_vecPendingReceivers.clear();
    m_vecRetries.clear();
    m_receiversMemo.valid = false;
    CutStatements();
    m_db.m_messageIndex.reserve(m_kindCounts[static_cast<size_t>(EKeyword::kMessage)]);
    if (PlaceStatements(progress) == 0) return 0;
    const long lastLine = m_nLine;
    PlaceForwardReferences();
    m_nLine = lastLine;
    AddReceiverNodes();
    ReportWarnings();
    m_db.m_sources.Compact();
    return 1;
}

void CDbcReader::ReadVersion(std::string_view rest) {
    CTokenCursor tokens(rest);
    std::string_view token;
    size_t length = 0;
    if (!tokens.Take(' ', &token, &length) || token.substr(0, 2) == "//") {
        m_db.m_szVersion.clear();
    } else {
        // The text inside its quotes; a token that is not one quoted text is
        // kept as written (the writer writes such a text bare).
        const bool quoted =
            token.size() >= 2 && token.front() == '"' && token.find('"', 1) == token.size() - 1;
        // An open quote takes the rest of the line, without its trailing blanks.
        m_db.m_szVersion.assign(quoted ? token.substr(1, token.size() - 2)
                                       : TrimTrailingBlanks(token));
        if (length == 0) return;  // an open quote takes the rest of the line
    }
    // Text after the version: a "//" note is kept like a line of its own.
    tokens.SkipBlanks();
    const std::string_view after = token.substr(0, 2) == "//"
                                       ? TrimTrailingBlanks(rest.substr(rest.find("//")))
                                       : TrimTrailingBlanks(tokens.Rest());
    if (m_dialect.lineComments && after.substr(0, 2) == "//") {
        Keep(kKeptHead, after, true, "a comment line (//)");
    }
}

void CDbcReader::ReadBitTiming(std::string_view rest) {
    // "BS_:" as one token, or "BS_" and a colon apart.
    rest = rest.substr(std::min(rest.find_first_not_of(" \t"), rest.size()));
    if (rest.substr(0, 1) == ":") rest.remove_prefix(1);
    rest = rest.substr(std::min(rest.find_first_not_of(" \t"), rest.size()));
    m_db.m_szBitTiming.assign(TrimTrailingBlanks(rest));
}

void CDbcReader::PlaceForwardReferences() {
    if (m_vecRetries.empty()) return;
    const std::vector<CRetry> retries = std::move(m_vecRetries);
    m_vecRetries.clear();
    auto& kept = m_db.m_vecKeptStatements;
    const size_t keptCount = kept.size();
    const size_t warningCount = m_vecWarnings.size();
    std::vector<bool> placedKept(keptCount, false);
    std::vector<bool> placedWarning(warningCount, false);
    for (const CRetry& retry : retries) {
        const CStatement& statement = retry.cut;
        m_nStatement = retry.statement;
        m_nLine = statement.line;
        m_statement = TextOf(statement);
        m_statementSource = RangeOf(m_statement);
        m_strReason.clear();
        const std::string_view rest = RestOf(statement);
        int result = 0;
        const CKeywordRow* row = RowOf(statement);
        if (row && row->forward && (statement.flags & kLineComment) == 0) {
            result = statement.kind == EKeyword::kComment
                         ? (HandleComment(statement.start, rest) >= 0 ? 1 : 0)
                         : (this->*row->handler)(rest);
        }  // else: a signal before any message stays where it is
        const bool keptAgain = kept.size() > keptCount;
        kept.erase(kept.begin() + static_cast<ptrdiff_t>(keptCount), kept.end());
        m_vecWarnings.erase(m_vecWarnings.begin() + static_cast<ptrdiff_t>(warningCount),
                            m_vecWarnings.end());
        m_vecRetries.clear();
        if (result == 1 && !keptAgain) {
            placedKept[retry.kept] = true;
            if (retry.warning < placedWarning.size()) placedWarning[retry.warning] = true;
        }
    }
    m_strReason.clear();
    size_t k = 0;
    std::erase_if(kept, [&](const CKeptStatement&) { return placedKept[k++]; });
    size_t w = 0;
    std::erase_if(m_vecWarnings, [&](const CWarning&) { return placedWarning[w++]; });
}

int CDBCFileOperate::Load(std::string_view bytes, IMessageSink& sink, IReadProgress* progress) {
    CDbcReader reader(*this, sink);
    const int result = reader.Load(bytes, progress);
    m_nLoadLine = reader.Line();
    m_strLoadReason = result == 1 ? std::string() : reader.Reason();
    return result;
}

int CDBCFileOperate::LoadTolerant(std::string_view bytes, IMessageSink& sink,
                                  IReadProgress* progress) {
    CDbcReader reader(*this, sink);
    reader.SetTolerant(true);
    const int result = reader.Load(bytes, progress);
    m_nLoadLine = reader.Line();
    m_strLoadReason.clear();
    return result;
}

}  // namespace kestrel
