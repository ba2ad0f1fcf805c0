#include "reader/Reader.h"
#include "reader/Tokens.h"

namespace kestrel {

namespace {

enum class EKeyword {
    kNone,
    kVersion,
    kBitTiming,
    kNamespace,
    kNodes,
    kMessage,
    kSignal,
    kAttrDef,
    kAttrDefault,
    kAttrValue,
    kValueDescs,
    kComment,
    kValueTable,
    kEnvVar,
    kSigValType,
    kSignalGroup,
    kRelation,
};

EKeyword ClassifyKeyword(std::string_view token) {
    switch (token.size()) {
        case 3:
            if (token == "NS_") return EKeyword::kNamespace;
            if (token == "BU_") return EKeyword::kNodes;
            if (token == "BO_") return EKeyword::kMessage;
            if (token == "SG_") return EKeyword::kSignal;
            if (token == "BA_") return EKeyword::kAttrValue;
            if (token == "CM_") return EKeyword::kComment;
            if (token == "EV_") return EKeyword::kEnvVar;
            break;
        case 4:
            if (token == "BS_:") return EKeyword::kBitTiming;
            if (token == "BU_:") return EKeyword::kNodes;
            if (token == "VAL_") return EKeyword::kValueDescs;
            break;
        default:
            if (token == "VERSION") return EKeyword::kVersion;
            if (token == "BA_DEF_") return EKeyword::kAttrDef;
            if (token == "BA_DEF_DEF_") return EKeyword::kAttrDefault;
            if (token == "VAL_TABLE_") return EKeyword::kValueTable;
            if (token == "SIG_VALTYPE_") return EKeyword::kSigValType;
            if (token == "SIG_GROUP_") return EKeyword::kSignalGroup;
            if (token == "BA_DEF_REL_" || token == "BA_DEF_DEF_REL_") return EKeyword::kRelation;
            break;
    }
    return EKeyword::kNone;
}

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

int CDbcReader::RefuseNoMessage(std::string_view id, std::string_view what) {
    return Refuse("no message has the identifier " + std::string(id) + " (" + std::string(what) +
                  ")");
}

int CDbcReader::RefuseNoSignal(std::string_view id, std::string_view name, std::string_view what) {
    return Refuse("message " + std::string(id) + " has no signal " + std::string(name) + " (" +
                  std::string(what) + ")");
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

int CDbcReader::Load(std::string_view text, IReadProgress* progress) {
    constexpr size_t kProgressStep = size_t{1} << 20;
    size_t nextProgress = kProgressStep;
    m_db.Clear();
    for (auto& index : m_defIndex) index.clear();
    m_text = text;
    m_nLine = 1;
    m_strReason.clear();
    size_t cursor = 0;
    while (cursor < m_text.size()) {
        if (progress && cursor >= nextProgress) {
            progress->Consumed(cursor);
            nextProgress = cursor + kProgressStep;
        }
        const CLineSpan span = NextLine(m_text, cursor);
        const std::string_view line = m_text.substr(span.start, span.end - span.start);
        cursor = span.next;
        if (line.empty() || IsBlankLine(line)) {
            ++m_nLine;
            continue;
        }
        CTokenCursor tokens(line);
        std::string_view keyword;
        size_t length = 0;
        tokens.Take(' ', &keyword, &length);
        if (length == 0) {
            ++m_nLine;
            continue;
        }
        const std::string_view rest = tokens.Rest();
        int result = 1;
        switch (ClassifyKeyword(keyword)) {
            case EKeyword::kVersion:
            case EKeyword::kBitTiming:
                break;
            case EKeyword::kNamespace: {
                long passed = 0;
                const size_t bs = SkipNamespaceBlock(span.start, &passed);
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
                result = HandleNodes(rest);
                break;
            case EKeyword::kMessage:
                result = HandleMessage(rest);
                break;
            case EKeyword::kSignal:
                result = HandleSignal(rest);
                break;
            case EKeyword::kAttrDef:
                result = HandleAttrDef(rest);
                break;
            case EKeyword::kAttrDefault:
                result = HandleAttrDefault(rest);
                break;
            case EKeyword::kAttrValue:
                result = HandleAttrValue(rest);
                break;
            case EKeyword::kValueDescs:
                result = HandleValueDescs(rest);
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
                continue;
            }
            case EKeyword::kValueTable:
                result = HandleValueTable(rest);
                break;
            case EKeyword::kEnvVar:
                result = HandleEnvVar(rest);
                break;
            case EKeyword::kSigValType:
                result = HandleSigValType(rest);
                break;
            case EKeyword::kSignalGroup:
                result = Refuse("signal groups (SIG_GROUP_) are not supported");
                break;
            case EKeyword::kRelation:
                if (!m_db.m_bRelTagsReported) {
                    Show(kRelationText);
                    m_db.m_bRelTagsReported = 1;
                }
                break;
            case EKeyword::kNone:
                Refuse("the line starts with \"" + std::string(keyword) +
                       "\", which is not a supported keyword");
                Show(VersionText());
                result = 0;
                break;
        }
        if (result == 0) {
            Refuse("the line could not be read");
            Show(ReadErrorText());
            return 0;
        }
        ++m_nLine;
    }
    m_nLine = m_nLine > 1 ? m_nLine - 1 : 1;
    return 1;
}

int CDBCFileOperate::Load(std::string_view bytes, IMessageSink& sink, IReadProgress* progress) {
    CDbcReader reader(*this, sink);
    const int result = reader.Load(bytes, progress);
    m_nLoadLine = reader.Line();
    m_strLoadReason = result == 1 ? std::string() : reader.Reason();
    return result;
}

}  // namespace kestrel
