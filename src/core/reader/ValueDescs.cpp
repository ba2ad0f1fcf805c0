#include "reader/Reader.h"
#include "reader/Tokens.h"
#include "text/Numbers.h"

namespace kestrel {

int CDbcReader::HandleValueDescs(std::string_view rest) {
    CTokenCursor tokens(StripFinalSemicolon(rest));
    std::string_view token;
    if (!tokens.Take(' ', &token)) return 0;
    if (!IsAllDigits(token)) {
        // Value descriptions of an environment variable.
        const int index = m_db.FindEnvVar(token);
        if (index < 0) return 0;
        CEnvVarRecord& record = m_db.m_vecEnvVars[static_cast<size_t>(index)];
        record.m_szValueDescs.assign(tokens.Rest());
        record.m_bHasValueDescs = 1;
        return 1;
    }
    CMSGData* message = m_db.FindMessageById(static_cast<uint64_t>(ParseInteger(token)));
    if (!message || !tokens.Take(' ', &token)) return 0;
    CSIGData* signal = m_db.FindSignal(token, message);
    if (!signal) return 0;
    // Kept as written, from the separator after the name; a later line replaces it.
    signal->m_szValueDescs.assign(tokens.Rest());
    signal->m_bHasValueDescs = 1;
    return 1;
}

int CDbcReader::HandleValueTable(std::string_view rest) {
    CTokenCursor tokens(StripFinalSemicolon(rest));
    std::string_view token;
    if (!tokens.Take(' ', &token)) return 0;
    CValueTableRecord record;
    record.m_szName.assign(token);
    tokens.SkipBlanks();
    record.m_szText.assign(tokens.Rest());
    m_db.m_vecValueTables.push_back(std::move(record));
    return 1;
}

int CDbcReader::HandleSigValType(std::string_view rest) {
    CTokenCursor tokens(StripFinalSemicolon(rest));
    std::string_view token;
    if (!tokens.Take(' ', &token) || !IsAllDigits(token)) return 0;
    CMSGData* message = m_db.FindMessageById(static_cast<uint64_t>(ParseInteger(token)));
    if (!message || !tokens.Take(' ', &token)) return 0;
    CSIGData* signal = m_db.FindSignal(token, message);
    if (!signal) return 0;
    std::string_view kind;
    tokens.Take(' ', &token);  // the colon
    tokens.Take(' ', &kind);
    signal->ConvertNumberKind(static_cast<int>(ParseInteger(kind)));
    signal->m_bHasValueType = 1;
    return 1;
}

}  // namespace kestrel
