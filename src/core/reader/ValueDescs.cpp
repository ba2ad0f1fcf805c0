/*
 * Handles three DBC statements that attach text or a number kind to things already defined: VAL_
 * value descriptions, VAL_TABLE_ tables and SIG_VALTYPE_ value types. Each Parse splits a
 * statement into a ref with CTokenCursor and records in keys how many names it found. The matching
 * Place checks that ref against m_db, writes into the target and answers Placed, Malformed or
 * Unresolved. Each placement on a signal or a value table also records the statement's mark in
 * m_db.m_sources.
 */
#include "core/reader/Reader.h"
#include "core/reader/Tokens.h"
#include "core/text/Numbers.h"

namespace kestrel {

void CDbcReader::Parse(const CStatement& statement, CValueDescsRef* out) const {
    CTokenCursor tokens(StripFinalSemicolon(RestOf(statement)));
    // With no first token, out is left as it came in; Place reports a ref whose keys is below 1 as
    // malformed.
    if (!tokens.Take(' ', &out->id)) return;
    out->keys = 1;
    // An environment variable's descriptions follow its name.
    if (IsAllDigits(out->id) && tokens.Take(' ', &out->signal)) out->keys = 2;
    // Rest does not skip blanks, so text starts at the separator after the last name taken: for
    // the rest '100 Speed 0 "off"' it is ' 0 "off"'.
    out->text = tokens.Rest();
}

CDbcReader::COutcome CDbcReader::Place(const CValueDescsRef& ref) {
    if (ref.keys < 1) return Malformed("the value descriptions (VAL_) name nothing");
    if (!IsAllDigits(ref.id)) {
        // Value descriptions of an environment variable.
        const int index = m_db.FindEnvVar(ref.id);
        if (index < 0) {
            return Unresolved("value descriptions for " + std::string(ref.id) +
                              ", which is neither a message identifier nor an environment "
                              "variable (EV_) defined before it");
        }
        CEnvVarRecord& record = m_db.m_vecEnvVars[static_cast<size_t>(index)];
        // assign overwrites, so a later VAL_ for the same variable replaces the earlier text.
        record.m_szValueDescs.assign(ref.text);
        record.m_bHasValueDescs = 1;
        return Placed();
    }
    COutcome missing;
    CSIGData* signal = SignalNamed(
        ref.id, ref.keys >= 2, ref.signal, "value descriptions",
        [&] {
            return "the value descriptions for message " + std::string(ref.id) + " name no signal";
        },
        &missing);
    // SignalNamed has already filled missing, and it is passed back unchanged.
    if (!signal) return missing;
    // Kept as written, from the separator after the name; a later line replaces it.
    signal->MutableRare().m_szValueDescs.assign(ref.text);
    signal->m_bHasValueDescs = 1;
    m_db.m_sources.Add(ESourceKind::kValueDescs, signal, MarkOf(m_statementSource));
    return Placed();
}

CDbcReader::COutcome CDbcReader::HandleValueTable(const CStatement& statement) {
    CTokenCursor tokens(StripFinalSemicolon(RestOf(statement)));
    std::string_view token;
    if (!tokens.Take(' ', &token)) return Malformed("the value table (VAL_TABLE_) has no name");
    CValueTableRecord record;
    record.m_szName.assign(token);
    tokens.SkipBlanks();
    // Unlike VAL_, blanks after the name are skipped here, so the table text starts at its first
    // value.
    record.m_szText.assign(tokens.Rest());
    // Tables are appended in file order, and a second table with the same name is kept as a
    // separate record.
    m_db.m_vecValueTables.push_back(std::move(record));
    // The mark is recorded against the database itself, because a table belongs to no signal.
    m_db.m_sources.Add(ESourceKind::kValueTable, &m_db, MarkOf(m_statementSource));
    return Placed();
}

void CDbcReader::Parse(const CStatement& statement, CValueTypeRef* out) const {
    CTokenCursor tokens(StripFinalSemicolon(RestOf(statement)));
    if (!tokens.Take(' ', &out->id)) return;
    out->keys = 1;
    if (!IsAllDigits(out->id) || !tokens.Take(' ', &out->signal)) return;
    out->keys = 2;
    std::string_view colon;
    // The token after the signal name is taken and dropped; the kind is the token after it and
    // stays as it was if the line ends first.
    tokens.Take(' ', &colon);
    tokens.Take(' ', &out->kind);
}

CDbcReader::COutcome CDbcReader::Place(const CValueTypeRef& ref) {
    if (ref.keys < 1) return Malformed("the signal value type (SIG_VALTYPE_) names nothing");
    if (!IsAllDigits(ref.id)) {
        return Malformed("the signal value type names \"" + std::string(ref.id) +
                         "\", which is not a message identifier");
    }
    COutcome missing;
    CSIGData* signal = SignalNamed(
        ref.id, ref.keys >= 2, ref.signal, "signal value type",
        [&] {
            return "the signal value type for message " + std::string(ref.id) + " names no signal";
        },
        &missing);
    if (!signal) return missing;
    signal->ConvertNumberKind(
        static_cast<ENumberKind>(static_cast<int32_t>(ParseInteger(ref.kind))));
    signal->m_bHasValueType = 1;
    m_db.m_sources.Add(ESourceKind::kValueType, signal, MarkOf(m_statementSource));
    return Placed();
}

}  // namespace kestrel
