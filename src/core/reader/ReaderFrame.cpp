#include <algorithm>
#include <bit>
#include <span>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/reader/Reader.h"
#include "core/reader/SourceRanges.h"
#include "core/reader/Tokens.h"
#include "core/text/Numbers.h"

namespace kestrel {

// How a statement goes from the file to the model, in the order of this file:
// Load cuts the text into statements (CutStatements, further down), then
// PlaceStatements hands each, in file order, to ReadStatement, which runs its
// keyword row's handler (the table below); the handler returns a COutcome, and
// Settle, the policy, decides what it comes to. PlaceWaiting places what waited
// for an element further down.

// A statement that names an element: its reference is parsed once (Parse),
// then placed (Place); one whose element is not found yet waits, parsed, for
// the end of the read (see Settle and PlaceWaiting).
template <class Ref>
CDbcReader::COutcome CDbcReader::ReadNaming(const CStatement& statement) {
    Ref ref;
    Parse(statement, &ref);
    COutcome outcome = Place(ref);
    if (outcome.kind == EOutcome::kUnresolved) {
        outcome.Details().waiting = std::make_unique<CReference>(std::move(ref));
    }
    return outcome;
}

// One row per keyword: all that the reader knows of it. strict: what the
// strict reader makes of it (kNone: an unknown keyword, which it refuses);
// tolerant: what the tolerant reader makes of it; section: where a tolerant
// read keeps it when it cannot place it (and where the unknown lines after it
// are kept); semicolon: the statement runs to a semicolon, possibly over
// several lines (the tolerant reader joins them); handler: what reads it
// (ReadNaming for a statement that names an element, which may be defined
// further down); none for a word the reader keeps whole or reports. Rows are
// in the order of how often a file has them, the lookup runs once per line.
//
// A new keyword is one row here and one handler; a keyword the strict reader
// refuses has kNone in its strict column.
struct CDbcReader::CKeywordRow {
    std::string_view word;
    EKeyword strict;
    EKeyword tolerant;
    int section;
    bool semicolon;
    COutcome (CDbcReader::*handler)(const CStatement& statement);
};

std::span<const CDbcReader::CKeywordRow> CDbcReader::KeywordRows() {
    using K = EKeyword;
    using R = CDbcReader;
    static constexpr CKeywordRow kRows[] = {
        {"SG_", K::kSignal, K::kSignal, kKeptMessages, false, &R::HandleSignal},
        {"BO_", K::kMessage, K::kMessage, kKeptMessages, false, &R::HandleMessage},
        {"BA_", K::kAttrValue, K::kAttrValue, kKeptAttrValues, true, &R::ReadNaming<CAttrValueRef>},
        {"CM_", K::kComment, K::kComment, kKeptComments, false, &R::ReadNaming<CCommentRef>},
        {"VAL_", K::kValueDescs, K::kValueDescs, kKeptValueDescs, true,
         &R::ReadNaming<CValueDescsRef>},
        {"BA_DEF_", K::kAttrDef, K::kAttrDef, kKeptAttrDefs, true, &R::HandleAttrDef},
        {"BA_DEF_DEF_", K::kAttrDefault, K::kAttrDefault, kKeptAttrDefaults, true,
         &R::ReadNaming<CAttrDefaultRef>},
        {"SIG_VALTYPE_", K::kSigValType, K::kSigValType, kKeptValueTypes, true,
         &R::ReadNaming<CValueTypeRef>},
        {"VAL_TABLE_", K::kValueTable, K::kValueTable, kKeptValueTables, true,
         &R::HandleValueTable},
        {"EV_", K::kEnvVar, K::kEnvVar, kKeptEnvVars, true, &R::HandleEnvVar},
        {"BU_", K::kNodes, K::kNodes, kKeptNodes, false, &R::HandleNodes},
        {"BU_:", K::kNodes, K::kNodes, kKeptNodes, false, &R::HandleNodes},
        {"VERSION", K::kVersion, K::kVersion, kKeptHead, false, &R::ReadVersion},
        {"NS_", K::kNamespace, K::kNamespace, kSameSection, false, &R::ReadNamespace},
        {"BS_:", K::kBitTiming, K::kBitTiming, kKeptHead, false, &R::ReadBitTiming},
        // The strict reader refuses signal groups in their handler's place.
        {"SIG_GROUP_", K::kSignalGroup, K::kSignalGroup, kKeptSignalGroups, true,
         &R::ReadNaming<CSignalGroupRef>},
        // Reported once by the strict reader, kept whole by the tolerant one.
        {"BA_DEF_REL_", K::kRelation, K::kKeptWhole, kKeptAttrDefs, true, nullptr},
        {"BA_DEF_DEF_REL_", K::kRelation, K::kKeptWhole, kKeptAttrDefaults, true, nullptr},
        // Read by the tolerant reader only.
        {"NS_:", K::kNone, K::kNamespace, kSameSection, false, &R::ReadNamespace},
        {"BS_", K::kNone, K::kBitTiming, kKeptHead, false, &R::ReadBitTiming},
        {"BO_TX_BU_", K::kNone, K::kTransmitters, kKeptTransmitters, true,
         &R::ReadNaming<CTransmittersRef>},
        {"SG_MUL_VAL_", K::kNone, K::kMuxValues, kKeptMuxValues, true,
         &R::ReadNaming<CMuxValuesRef>},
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
    return kRows;
}

// Statements, resolution, model: the text is cut into statements (nothing of
// the model is looked at); the statements are placed into the model in file
// order, each read once, the policy settling what is not placed; what waited
// for an element further down is placed after the last statement.
int CDbcReader::Load(std::string_view text, IReadProgress* progress) {
    m_db.Clear();
    m_db.m_sources.SetTolerant(m_policy == EPolicy::kKeep);
    m_db.m_sources.SetCutter(&CutStatementAt);
    m_pCurMessage = nullptr;
    for (auto& index : m_defIndex) index.clear();
    for (auto& shared : m_sharedDefs) shared.clear();
    m_text = text;
    m_nLine = 1;
    m_strReason.clear();
    m_nSection = kKeptHead;
    m_vecWarnings.clear();
    m_keptAttrNames.clear();
    m_unknownReceivers.clear();
    m_emptyFirstComments.clear();
    m_vecPendingReceivers.clear();
    m_vecWaiting.clear();
    m_receiversMemo.valid = false;
    CutStatements();
    m_db.m_messageIndex.reserve(m_kindCounts[static_cast<size_t>(EKeyword::kMessage)]);
    if (!PlaceStatements(progress)) return 0;
    const long lastLine = m_nLine;
    PlaceWaiting();
    m_nLine = lastLine;
    AddReceiverNodes();
    ReportWarnings();
    m_db.m_sources.Compact();
    return 1;
}

CDbcReader::COutcome CDbcReader::ReadStatement(const CStatement& statement) {
    if ((statement.flags & kLineComment) != 0) return Malformed("a comment line (//)");
    switch (statement.kind) {
        case EKeyword::kNone:
            return ReadUnknown(statement);
        case EKeyword::kKeptWhole:
            return ReadKeptWhole(statement);
        case EKeyword::kRelation:
            return ReadRelation(statement);
        default:
            return (this->*RowOf(statement)->handler)(statement);
    }
}

inline bool CDbcReader::Settle(const CStatement& statement, COutcome outcome) {
    const CKeywordRow* row = RowOf(statement);
    const int section = row && row->section != kSameSection ? row->section : m_nSection;
    if (outcome.kind == EOutcome::kPlaced && !outcome.details) {
        m_nSection = section;
        return true;
    }
    return SettleWithDetails(statement, std::move(outcome), section);
}

bool CDbcReader::SettleWithDetails(const CStatement& statement, COutcome outcome, int section) {
    COutcomeDetails& details = outcome.Details();
    if (outcome.kind == EOutcome::kPlaced) {
        if (!details.box.empty() && m_policy == EPolicy::kRefuse) {
            m_sink.ShowMessage(details.box, m_nLine);
        }
        m_nSection = section;
        return true;
    }
    if (details.reason.empty()) details.reason = "the line could not be read";
    if (m_policy == EPolicy::kRefuse) {
        m_strReason = std::move(details.reason);
        if (details.partial) KeepPartial(std::move(*details.partial));
        if (!details.box.empty()) m_sink.ShowRefusal(details.box, m_nLine, m_strReason);
        m_sink.ShowRefusal(ReadErrorText(), m_nLine, m_strReason);
        return false;
    }
    // A signal of no message is written before every message, where it reads
    // back as one of no message again.
    if (statement.kind == EKeyword::kSignal) section = kKeptHead;
    const size_t kept = m_db.m_vecKeptStatements.size();
    const size_t warning = outcome.quiet ? kNoWarning : m_vecWarnings.size();
    Keep(section, TextOf(statement), !outcome.quiet, details.reason);
    if (details.waiting) {
        m_vecWaiting.push_back({std::move(*details.waiting), statement, kept, warning});
    }
    m_nSection = section;
    return true;
}

bool CDbcReader::PlaceStatements(IReadProgress* progress) {
    constexpr size_t kProgressStep = size_t{1} << 20;
    size_t nextProgress = kProgressStep;
    while (!m_statements.empty()) {
        const CStatement statement = m_statements.front();
        m_statements.pop_front();
        if (progress && statement.start >= nextProgress) {
            progress->Consumed(statement.start);
            nextProgress = statement.start + kProgressStep;
        }
        m_nLine = statement.line;
        m_statement = TextOf(statement);
        m_statementSource = RangeOf(m_statement);
        if (!Settle(statement, ReadStatement(statement))) return false;
    }
    m_nLine = m_nLastLine > 1 ? m_nLastLine - 1 : 1;
    return true;
}

void CDbcReader::KeepPartial(CPartial partial) {
    if (auto* def = std::get_if<CPartialDef>(&partial)) {
        AppendDef(def->list, std::move(def->record));
    } else {
        m_db.AppendEnvVar(std::move(std::get<CEnvVarRecord>(partial)));
    }
}

void CDbcReader::PlaceWaiting() {
    if (m_vecWaiting.empty()) return;
    auto& kept = m_db.m_vecKeptStatements;
    const size_t warnings = m_vecWarnings.size();
    std::vector<bool> placedKept(kept.size(), false);
    std::vector<bool> placedWarning(warnings, false);
    std::vector<CWarning> nowUnplaced;
    for (const CWaiting& waiting : m_vecWaiting) {
        m_nLine = waiting.statement.line;
        m_statement = TextOf(waiting.statement);
        m_statementSource = RangeOf(m_statement);
        COutcome outcome = std::visit([this](const auto& ref) { return Place(ref); }, waiting.ref);
        m_vecWarnings.erase(m_vecWarnings.begin() + static_cast<ptrdiff_t>(warnings),
                            m_vecWarnings.end());
        if (outcome.kind == EOutcome::kPlaced) {
            placedKept[waiting.kept] = true;
            if (waiting.warning != kNoWarning) placedWarning[waiting.warning] = true;
        } else if (waiting.warning == kNoWarning && !outcome.quiet) {
            // Kept quietly for a definition kept as text, but a definition
            // further down holds and the statement still names nothing: it is
            // unplaced for that reason, as a read of its save finds it.
            kept[waiting.kept].m_bUnplaced = true;
            std::string& reason = outcome.Details().reason;
            nowUnplaced.push_back(
                {m_nLine, (reason.empty() ? std::string("the line could not be read") : reason) +
                              "; kept as text and written back as it is"});
        }
    }
    m_vecWaiting.clear();
    size_t k = 0;
    std::erase_if(kept, [&](const CKeptStatement&) { return placedKept[k++]; });
    size_t w = 0;
    std::erase_if(m_vecWarnings, [&](const CWarning&) { return placedWarning[w++]; });
    for (CWarning& warning : nowUnplaced) {
        // Among the warnings of the statements around it, by line.
        const auto at =
            std::find_if(m_vecWarnings.begin(), m_vecWarnings.end(),
                         [&](const CWarning& other) { return other.line > warning.line; });
        m_vecWarnings.insert(at, std::move(warning));
    }
}

void CDbcReader::ReportWarnings() {
    if (m_policy == EPolicy::kRefuse || m_vecWarnings.empty()) return;
    m_sink.BeginGroup();
    for (const CWarning& warning : m_vecWarnings) m_sink.ShowWarning(warning.text, warning.line);
    m_sink.EndGroup();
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

CDbcReader::COutcome CDbcReader::Notice(std::string box) {
    COutcome outcome;
    outcome.Details().box = std::move(box);
    return outcome;
}

CDbcReader::COutcome CDbcReader::Malformed(std::string reason, std::string box) {
    COutcome outcome;
    outcome.kind = EOutcome::kMalformed;
    outcome.Details().reason = std::move(reason);
    outcome.details->box = std::move(box);
    return outcome;
}

CDbcReader::COutcome CDbcReader::Unresolved(std::string reason) {
    COutcome outcome;
    outcome.kind = EOutcome::kUnresolved;
    outcome.Details().reason = std::move(reason);
    return outcome;
}

CDbcReader::COutcome CDbcReader::NoMessage(std::string_view id, std::string_view what) {
    return Unresolved("no message has the identifier " + std::string(id) + " (" +
                      std::string(what) + ")");
}

CDbcReader::COutcome CDbcReader::NoSignal(std::string_view id, std::string_view name,
                                          std::string_view what) {
    return Unresolved("message " + std::string(id) + " has no signal " + std::string(name) + " (" +
                      std::string(what) + ")");
}

CMSGData* CDbcReader::FindMessageNamed(std::string_view id) const {
    return m_db.FindMessageById(static_cast<uint64_t>(ParseInteger(id)));
}

bool CDbcReader::StartsStatement(std::string_view line) const {
    CTokenCursor tokens(line);
    std::string_view token;
    if (!tokens.Take(' ', &token)) return true;  // a blank line
    const CKeywordRow* row = FindKeyword(token);
    return token.substr(0, 2) == "//" || (row && row->tolerant != EKeyword::kNone);
}

std::string_view CDbcReader::TrimKeepingCut(std::string_view statement) const {
    const std::string_view trimmed = TrimTrailingBlanks(statement);
    const size_t lastBreak = trimmed.find_last_of("\r\n");
    if (trimmed.size() == statement.size() || lastBreak == std::string_view::npos) return trimmed;
    // A last line that its blanks kept from starting a statement ("SGTYPE_VAL_"
    // and a tab is no keyword) keeps them: else the text kept would be cut
    // into two statements when read again.
    return StartsStatement(trimmed.substr(lastBreak + 1)) ? statement : trimmed;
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
        CCutComment comment{{}, rest};
        const size_t end = ParseComment(span.start, rest, &comment.ref);
        if (comment.ref.textFault) out->flags |= kTextFault;
        out->flags |= kParsed;
        out->restOffset = static_cast<uint32_t>(m_comments.size());
        m_comments.push_back(comment);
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
            statement = TrimKeepingCut(m_text.substr(span.start, end2 - span.start));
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
        statement = TrimKeepingCut(statement);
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
        out->restOffset = static_cast<uint32_t>(m_joined.size());
        m_joined.push_back(std::move(joined));
    }
    *lines += breaks + 1;
    *following = after;
    return true;
}

void CDbcReader::CutStatements() {
    m_statements.clear();
    m_joined.clear();
    m_comments.clear();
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
    m_comments.clear();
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
    if ((statement.flags & kJoined) != 0) return m_joined[statement.restOffset];
    if ((statement.flags & kParsed) != 0) return m_comments[statement.restOffset].rest;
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

CDbcReader::COutcome CDbcReader::ReadUnknown(const CStatement& statement) {
    // The tolerant column holds every word the reader knows, the strict one
    // the words it supports.
    const char* const what = m_dialect.tolerantKeywords ? "known" : "supported";
    return Malformed("the line starts with \"" + std::string(KeywordOf(statement)) +
                         "\", which is not a " + what + " keyword",
                     VersionText());
}

CDbcReader::COutcome CDbcReader::ReadKeptWhole(const CStatement& statement) {
    Keep(RowOf(statement)->section, TextOf(statement), false);
    return Placed();
}

CDbcReader::COutcome CDbcReader::ReadRelation(const CStatement&) {
    if (m_db.m_bRelTagsReported) return Placed();
    m_db.m_bRelTagsReported = 1;
    return Notice(kRelationText);
}

CDbcReader::COutcome CDbcReader::ReadNamespace(const CStatement& statement) {
    if ((statement.flags & kUnended) == 0) return Placed();
    long passed = 0;
    SkipNamespaceBlock(statement.start, &passed);
    m_nLine += passed - 1;
    return Malformed("the namespace block (NS_) has no BS_: line after it");
}

CDbcReader::COutcome CDbcReader::ReadVersion(const CStatement& statement) {
    const std::string_view rest = RestOf(statement);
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
        if (length == 0) return Placed();  // an open quote takes the rest of the line
    }
    // Text after the version: a "//" note is kept like a line of its own.
    tokens.SkipBlanks();
    const std::string_view after = token.substr(0, 2) == "//"
                                       ? TrimTrailingBlanks(rest.substr(rest.find("//")))
                                       : TrimTrailingBlanks(tokens.Rest());
    if (m_dialect.lineComments && after.substr(0, 2) == "//") {
        Keep(kKeptHead, after, true, "a comment line (//)");
    }
    return Placed();
}

CDbcReader::COutcome CDbcReader::ReadBitTiming(const CStatement& statement) {
    // "BS_:" as one token, or "BS_" and a colon apart.
    std::string_view rest = RestOf(statement);
    rest = rest.substr(std::min(rest.find_first_not_of(" \t"), rest.size()));
    if (rest.substr(0, 1) == ":") rest.remove_prefix(1);
    rest = rest.substr(std::min(rest.find_first_not_of(" \t"), rest.size()));
    m_db.m_szBitTiming.assign(TrimTrailingBlanks(rest));
    return Placed();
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
