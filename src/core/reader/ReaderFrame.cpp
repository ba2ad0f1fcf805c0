#include <algorithm>

#include "core/reader/Reader.h"
#include "core/reader/Tokens.h"

namespace kestrel {

// One row per keyword: all that the reader knows of it. strict: what the
// strict reader makes of it (kNone: an unknown keyword, which it refuses);
// tolerant: what the tolerant reader makes of it; section: where a tolerant
// read keeps it when it cannot place it; semicolon: the statement runs to a
// semicolon, possibly over several lines (the tolerant reader joins them);
// handler: the handler of a one-statement keyword. Rows are in the order of
// how often a file has them, the lookup runs once per line.
struct CDbcReader::CKeywordRow {
    std::string_view word;
    EKeyword strict;
    EKeyword tolerant;
    int section;
    bool semicolon;
    int (CDbcReader::*handler)(std::string_view rest);
};

const CDbcReader::CKeywordRow* CDbcReader::FindKeyword(std::string_view word) {
    using K = EKeyword;
    using R = CDbcReader;
    static constexpr CKeywordRow kRows[] = {
        {"SG_", K::kSignal, K::kSignal, kKeptMessages, false, &R::HandleSignal},
        {"BO_", K::kMessage, K::kMessage, kKeptMessages, false, &R::HandleMessage},
        {"BA_", K::kAttrValue, K::kAttrValue, kKeptAttrValues, true, &R::HandleAttrValue},
        {"CM_", K::kComment, K::kComment, kKeptComments, false, nullptr},
        {"VAL_", K::kValueDescs, K::kValueDescs, kKeptValueDescs, true, &R::HandleValueDescs},
        {"BA_DEF_", K::kAttrDef, K::kAttrDef, kKeptAttrDefs, true, &R::HandleAttrDef},
        {"BA_DEF_DEF_", K::kAttrDefault, K::kAttrDefault, kKeptAttrDefaults, true,
         &R::HandleAttrDefault},
        {"SIG_VALTYPE_", K::kSigValType, K::kSigValType, kKeptValueTypes, true,
         &R::HandleSigValType},
        {"VAL_TABLE_", K::kValueTable, K::kValueTable, kKeptValueTables, true,
         &R::HandleValueTable},
        {"EV_", K::kEnvVar, K::kEnvVar, kKeptEnvVars, true, &R::HandleEnvVar},
        {"BU_", K::kNodes, K::kNodes, kKeptNodes, false, &R::HandleNodes},
        {"BU_:", K::kNodes, K::kNodes, kKeptNodes, false, &R::HandleNodes},
        {"VERSION", K::kVersion, K::kVersion, kKeptHead, false, nullptr},
        {"NS_", K::kNamespace, K::kNamespace, kKeptHead, false, nullptr},
        {"BS_:", K::kBitTiming, K::kBitTiming, kKeptHead, false, nullptr},
        // The strict reader refuses signal groups in their handler's place.
        {"SIG_GROUP_", K::kSignalGroup, K::kSignalGroup, kKeptSignalGroups, true,
         &R::HandleSignalGroup},
        // Reported once by the strict reader, kept whole by the tolerant one.
        {"BA_DEF_REL_", K::kRelation, K::kKeptWhole, kKeptAttrDefs, true, nullptr},
        {"BA_DEF_DEF_REL_", K::kRelation, K::kKeptWhole, kKeptAttrDefaults, true, nullptr},
        // Read by the tolerant reader only.
        {"NS_:", K::kNone, K::kNamespace, kKeptHead, false, nullptr},
        {"BS_", K::kNone, K::kBitTiming, kKeptHead, false, nullptr},
        {"BO_TX_BU_", K::kNone, K::kTransmitters, kKeptTransmitters, true,
         &R::HandleTransmitterList},
        {"SG_MUL_VAL_", K::kNone, K::kMuxValues, kKeptMuxValues, true, &R::HandleMuxValues},
        {"BA_REL_", K::kNone, K::kKeptWhole, kKeptAttrValues, true, nullptr},
        {"BA_DEF_SGTYPE_", K::kNone, K::kKeptWhole, kKeptAttrDefs, true, nullptr},
        {"BA_SGTYPE_", K::kNone, K::kKeptWhole, kKeptAttrValues, true, nullptr},
        {"EV_DATA_", K::kNone, K::kKeptWhole, kKeptEnvVars, true, nullptr},
        {"ENVVAR_DATA_", K::kNone, K::kKeptWhole, kKeptEnvVars, true, nullptr},
        {"SGTYPE_", K::kNone, K::kKeptWhole, kKeptEnvVars, true, nullptr},
        {"SGTYPE_VAL_", K::kNone, K::kKeptWhole, kKeptEnvVars, true, nullptr},
        {"CAT_DEF_", K::kNone, K::kKeptWhole, kKeptCategories, true, nullptr},
        {"CAT_", K::kNone, K::kKeptWhole, kKeptCategories, true, nullptr},
        {"FILTER", K::kNone, K::kKeptWhole, kKeptCategories, true, nullptr},
        {"SIG_TYPE_REF_", K::kNone, K::kKeptWhole, kKeptCategories, true, nullptr},
        {"BU_SG_REL_", K::kNone, K::kKeptWhole, kKeptCategories, true, nullptr},
        {"BU_EV_REL_", K::kNone, K::kKeptWhole, kKeptCategories, true, nullptr},
        {"BU_BO_REL_", K::kNone, K::kKeptWhole, kKeptCategories, true, nullptr},
        {"SIGTYPE_VALTYPE_", K::kNone, K::kKeptWhole, kKeptValueTypes, true, nullptr},
    };
    for (const CKeywordRow& row : kRows) {
        if (row.word.size() == word.size() && row.word == word) return &row;
    }
    return nullptr;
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

CLineSpan NextLine(std::string_view text, size_t cursor) {
    // Lines are short: a plain scan beats two library searches per line.
    const char* const base = text.data();
    const char* const end = base + text.size();
    const char* p = base + cursor;
    while (p < end && *p != '\n' && *p != '\r') ++p;
    const size_t lineEnd = static_cast<size_t>(p - base);
    if (p == end) return {cursor, lineEnd, text.size()};
    if (*p == '\r' && p + 1 < end && p[1] == '\n') return {cursor, lineEnd, lineEnd + 2};
    return {cursor, lineEnd, lineEnd + 1};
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

void CDbcReader::Show(const std::string& text) {
    // A tolerant read shows no boxes: what it cannot read becomes a warning.
    if (m_bTolerant) return;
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

bool CDbcReader::CutStatement(size_t start, size_t lineEnd, size_t next, CStatement* out) {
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
    EKeyword kind = EKeyword::kNone;
    int section = kKeptHead;
    size_t cursor = span.next;
    // The whole statement, for a tolerant read: its lines, and how many
    // line breaks lie inside it.
    std::string_view statement = line;
    long innerBreaks = 0;
    // The statement runs over its first line to end; its handler reads its
    // lines joined into one.
    auto join = [&](size_t end, size_t following) {
        statement = m_text.substr(span.start, end - span.start);
        innerBreaks = CountLineBreaks(statement);
        cursor = following;
        m_joined.assign(statement);
        for (char& c : m_joined) {
            if (c == '\r' || c == '\n') c = ' ';
        }
        rest = std::string_view(m_joined).substr(tokens.Pos());
    };
    *out = CStatement();
    if (!m_bTolerant) {
        kind = row ? row->strict : EKeyword::kNone;
    } else {
        if (keyword.substr(0, 2) == "//") {
            out->lineComment = true;
            out->text = TrimTrailingBlanks(line);
            return true;
        }
        kind = row ? row->tolerant : EKeyword::kNone;
        if (row) section = row->section;
        if (kind == EKeyword::kNone) {
            // An unknown statement is kept line by line.
            statement = TrimTrailingBlanks(line);
        } else if (kind == EKeyword::kNodes) {
            // A node list may go on over indented lines.
            size_t end = span.end;
            size_t after = span.next;
            while (after < m_text.size()) {
                const CLineSpan following = NextLine(m_text, after);
                const std::string_view text =
                    m_text.substr(following.start, following.end - following.start);
                if (text.empty() || (text[0] != ' ' && text[0] != '\t') || StartsStatement(text)) {
                    break;
                }
                end = following.end;
                after = following.next;
            }
            if (end > span.end) join(end, after);
        } else if (row->semicolon) {
            // A line that ends with a semicolon ends its statement.
            const std::string_view trimmed = TrimTrailingBlanks(line);
            const bool endsHere = !trimmed.empty() && trimmed.back() == ';';
            const size_t end = endsHere ? span.end : StatementEnd(span.start);
            if (end > span.end) join(end, NextLine(m_text, end).next);
            statement = TrimTrailingBlanks(statement);
            if (kind != EKeyword::kKeptWhole && kind != EKeyword::kNone &&
                StripFinalSemicolon(rest).size() == TrimTrailingBlanks(rest).size()) {
                // A statement without its final semicolon, read as meant.
                std::string completed(TrimTrailingBlanks(rest));
                completed += ';';
                m_joined = std::move(completed);
                rest = m_joined;
            }
        }
    }
    out->row = row;
    out->kind = kind;
    out->section = section;
    out->keyword = keyword;
    out->text = statement;
    out->rest = rest;
    out->innerBreaks = innerBreaks;
    out->next = cursor;
    return true;
}

int CDbcReader::Load(std::string_view text, IReadProgress* progress) {
    constexpr size_t kProgressStep = size_t{1} << 20;
    size_t nextProgress = kProgressStep;
    m_db.Clear();
    m_pCurMessage = nullptr;
    for (auto& index : m_defIndex) index.clear();
    m_file = text;
    m_text = text;
    m_nLine = 1;
    m_strReason.clear();
    m_nSection = kKeptHead;
    m_vecWarnings.clear();
    m_keptAttrNames.clear();
    m_unknownReceivers.clear();
    m_vecPendingReceivers.clear();
    m_vecRetries.clear();
    size_t cursor = 0;
    while (cursor < m_text.size()) {
        if (progress && cursor >= nextProgress) {
            progress->Consumed(cursor);
            nextProgress = cursor + kProgressStep;
        }
        const CLineSpan span = NextLine(m_text, cursor);
        cursor = span.next;
        CStatement cut;
        if (!CutStatement(span.start, span.end, span.next, &cut)) {
            ++m_nLine;
            continue;
        }
        if (cut.lineComment) {
            Keep(m_nSection, cut.text, true, "a comment line (//)");
            ++m_nLine;
            continue;
        }
        cursor = cut.next;
        const CKeywordRow* row = cut.row;
        const std::string_view keyword = cut.keyword;
        const std::string_view rest = cut.rest;
        EKeyword kind = cut.kind;
        int section = cut.section;
        std::string_view statement = cut.text;
        long innerBreaks = cut.innerBreaks;
        m_statement = statement;
        m_statementSource = RangeOf(statement);
        m_pKeyword = row;
        int result = 1;
        switch (kind) {
            case EKeyword::kVersion:
                ReadVersion(rest);
                break;
            case EKeyword::kBitTiming:
                ReadBitTiming(rest);
                break;
            case EKeyword::kNamespace: {
                long passed = 0;
                size_t bs = SkipNamespaceBlock(span.start, &passed);
                if (bs == std::string_view::npos && m_bTolerant) {
                    // No bit timing line: the block is the lines indented below NS_.
                    passed = 1;
                    bs = span.next;
                    while (bs < m_text.size()) {
                        const CLineSpan next = NextLine(m_text, bs);
                        const std::string_view text =
                            m_text.substr(next.start, next.end - next.start);
                        if (!text.empty() && text[0] != ' ' && text[0] != '\t') break;
                        ++passed;
                        bs = next.next;
                    }
                }
                if (bs == std::string_view::npos) {
                    m_nLine += passed - 1;
                    result = Refuse("the namespace block (NS_) has no BS_: line after it");
                } else {
                    m_nLine += passed;
                    cursor = bs;
                    continue;
                }
                break;
            }
            case EKeyword::kNodes:
            case EKeyword::kMessage:
            case EKeyword::kSignal:
            case EKeyword::kAttrDef:
            case EKeyword::kAttrDefault:
            case EKeyword::kAttrValue:
            case EKeyword::kValueDescs:
            case EKeyword::kValueTable:
            case EKeyword::kEnvVar:
            case EKeyword::kSigValType:
            case EKeyword::kTransmitters:
            case EKeyword::kMuxValues:
                result = (this->*row->handler)(rest);
                break;
            case EKeyword::kComment: {
                const long consumed = HandleComment(span.start, rest);
                if (consumed < 0) {
                    result = 0;
                    break;
                }
                // Reading goes on right after the semicolon, on the same line.
                const size_t after = span.start + static_cast<size_t>(consumed);
                m_nLine += CountLineBreaks(m_text.substr(span.start, after - span.start));
                cursor = after;
                m_nSection = kKeptComments;
                continue;
            }
            case EKeyword::kSignalGroup:
                result = m_bTolerant ? HandleSignalGroup(rest)
                                     : Refuse("signal groups (SIG_GROUP_) are not supported");
                break;
            case EKeyword::kRelation:
                if (!m_db.m_bRelTagsReported) {
                    Show(kRelationText);
                    m_db.m_bRelTagsReported = 1;
                }
                break;
            case EKeyword::kKeptWhole:
                Keep(section, statement, false);
                break;
            case EKeyword::kNone:
                if (m_bTolerant) {
                    Keep(m_nSection, statement, true,
                         "the line starts with \"" + std::string(keyword) +
                             "\", which is not a known keyword");
                    m_nLine += innerBreaks + 1;
                    continue;
                }
                Refuse("the line starts with \"" + std::string(keyword) +
                       "\", which is not a supported keyword");
                Show(VersionText());
                result = 0;
                break;
        }
        if (result == 0 && m_bTolerant) {
            // What the strict reader refuses is kept as text, with the reason.
            if (kind == EKeyword::kComment) {
                const size_t end = StatementEnd(span.start);
                statement = TrimTrailingBlanks(m_text.substr(span.start, end - span.start));
                innerBreaks = CountLineBreaks(statement);
                cursor = NextLine(m_text, end).next;
            }
            // Signals after a message that could not be read are not its own.
            if (kind == EKeyword::kMessage) m_pCurMessage = nullptr;
            // A signal of no message is written before every message, where it
            // reads back as one of no message again.
            if (kind == EKeyword::kSignal) section = kKeptHead;
            Keep(section, statement, true,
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
        m_nLine += innerBreaks + 1;
    }
    m_nLine = m_nLine > 1 ? m_nLine - 1 : 1;
    const long lastLine = m_nLine;
    PlaceForwardReferences();
    m_nLine = lastLine;
    AddReceiverNodes();
    if (!m_vecWarnings.empty()) {
        m_sink.BeginGroup();
        for (const CWarning& warning : m_vecWarnings)
            m_sink.ShowWarning(warning.text, warning.line);
        m_sink.EndGroup();
    }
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
    if (m_bTolerant && after.substr(0, 2) == "//") {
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
    const std::string_view text = m_text;
    for (const CRetry& retry : retries) {
        const EKeyword kind = retry.keyword ? retry.keyword->tolerant : EKeyword::kNone;
        const std::string statement = m_db.m_vecKeptStatements[retry.kept].m_szText;
        std::string joined = statement;
        for (char& c : joined) {
            if (c == '\r' || c == '\n') c = ' ';
        }
        if (StripFinalSemicolon(joined).size() == TrimTrailingBlanks(joined).size()) joined += ';';
        CTokenCursor tokens(joined);
        std::string_view keyword;
        tokens.Take(' ', &keyword);
        const std::string_view rest = tokens.Rest();
        m_nLine = retry.line;
        m_statementSource = m_db.m_vecKeptStatements[retry.kept].m_source;
        m_strReason.clear();
        int result = 0;
        switch (kind) {
            case EKeyword::kComment: {
                m_text = statement;  // the comment's text is found in the statement
                CTokenCursor words(statement);
                words.Take(' ', &keyword);
                result = HandleComment(0, words.Rest()) >= 0 ? 1 : 0;
                m_text = text;
                break;
            }
            case EKeyword::kAttrDefault:
            case EKeyword::kAttrValue:
            case EKeyword::kValueDescs:
            case EKeyword::kSigValType:
            case EKeyword::kSignalGroup:
            case EKeyword::kTransmitters:
            case EKeyword::kMuxValues:
                result = (this->*retry.keyword->handler)(rest);
                break;
            default:  // a signal before any message stays where it is
                break;
        }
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
