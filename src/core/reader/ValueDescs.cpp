#include "core/reader/Reader.h"
#include "core/reader/Tokens.h"
#include "core/text/Numbers.h"

namespace kestrel {

int CDbcReader::HandleValueDescs(std::string_view rest) {
    CTokenCursor tokens(StripFinalSemicolon(rest));
    std::string_view token;
    if (!tokens.Take(' ', &token)) return Refuse("the value descriptions (VAL_) name nothing");
    if (!IsAllDigits(token)) {
        // Value descriptions of an environment variable.
        const int index = m_db.FindEnvVar(token);
        if (index < 0) {
            return Refuse("value descriptions for " + std::string(token) +
                          ", which is neither a message identifier nor an environment variable "
                          "(EV_) defined before it");
        }
        CEnvVarRecord& record = m_db.m_vecEnvVars[static_cast<size_t>(index)];
        record.m_szValueDescs.assign(tokens.Rest());
        record.m_bHasValueDescs = 1;
        return 1;
    }
    CMSGData* message = m_db.FindMessageById(static_cast<uint64_t>(ParseInteger(token)));
    if (!message) return RefuseNoMessage(token, "value descriptions");
    const std::string_view id = token;
    if (!tokens.Take(' ', &token)) {
        return Refuse("the value descriptions for message " + std::string(id) + " name no signal");
    }
    CSIGData* signal = m_db.FindSignalOfId(message->m_nId, token);
    if (!signal) return RefuseNoSignal(id, token, "value descriptions");
    // Kept as written, from the separator after the name; a later line replaces it.
    signal->m_szValueDescs.assign(tokens.Rest());
    signal->m_bHasValueDescs = 1;
    m_db.m_sources.Add(ESourceKind::kValueDescs, signal, MarkOf(m_statementSource));
    return 1;
}

int CDbcReader::HandleValueTable(std::string_view rest) {
    CTokenCursor tokens(StripFinalSemicolon(rest));
    std::string_view token;
    if (!tokens.Take(' ', &token)) return Refuse("the value table (VAL_TABLE_) has no name");
    CValueTableRecord record;
    record.m_szName.assign(token);
    tokens.SkipBlanks();
    record.m_szText.assign(tokens.Rest());
    m_db.m_vecValueTables.push_back(std::move(record));
    m_db.m_sources.Add(ESourceKind::kValueTable, &m_db, MarkOf(m_statementSource));
    return 1;
}

int CDbcReader::HandleSigValType(std::string_view rest) {
    CTokenCursor tokens(StripFinalSemicolon(rest));
    std::string_view token;
    if (!tokens.Take(' ', &token))
        return Refuse("the signal value type (SIG_VALTYPE_) names nothing");
    if (!IsAllDigits(token)) {
        return Refuse("the signal value type names \"" + std::string(token) +
                      "\", which is not a message identifier");
    }
    CMSGData* message = m_db.FindMessageById(static_cast<uint64_t>(ParseInteger(token)));
    if (!message) return RefuseNoMessage(token, "signal value type");
    const std::string_view id = token;
    if (!tokens.Take(' ', &token)) {
        return Refuse("the signal value type for message " + std::string(id) + " names no signal");
    }
    CSIGData* signal = m_db.FindSignalOfId(message->m_nId, token);
    if (!signal) return RefuseNoSignal(id, token, "signal value type");
    std::string_view kind;
    tokens.Take(' ', &token);  // the colon
    tokens.Take(' ', &kind);
    signal->ConvertNumberKind(static_cast<ENumberKind>(static_cast<int32_t>(ParseInteger(kind))));
    signal->m_bHasValueType = 1;
    m_db.m_sources.Add(ESourceKind::kValueType, signal, MarkOf(m_statementSource));
    return 1;
}

}  // namespace kestrel
