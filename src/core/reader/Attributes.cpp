/*
 * Reads attribute statements into the database: definitions (BA_DEF_), defaults (BA_DEF_DEF_) and
 * values (BA_). A definition goes into one of four lists, chosen by its target word, and is
 * indexed by name in m_defIndex. Definitions of types the model does not hold, and
 * environment-variable definitions, are kept as raw text when the dialect keeps definitions; their
 * names are remembered so that later defaults and values for them are kept quietly instead of
 * reported. Parse functions only split a statement into a ref, and Place functions resolve that
 * ref against the database and return an outcome. Each value holds a shared copy of its definition
 * that SharedDef builds on first use; a later default resets that copy, so the values after it see
 * the updated definition.
 */
#include <cmath>

#include "core/reader/Reader.h"
#include "core/reader/Tokens.h"
#include "core/text/Numbers.h"

namespace kestrel {

// Any selector other than the three named ones picks the network list.
std::vector<CAttrRecord>& CDbcReader::DefList(int which) {
    switch (which) {
        case kNodeDefs:
            return m_db.m_vecNodeAttrDefs;
        case kMessageDefs:
            return m_db.m_vecMessageAttrDefs;
        case kSignalDefs:
            return m_db.m_vecSignalAttrDefs;
        default:
            return m_db.m_vecNetworkAttrDefs;
    }
}

// The index holds positions, not pointers, so lookups survive list growth; the pointer returned
// points into the vector and lasts only until that list grows again.
CAttrRecord* CDbcReader::FindDef(int which, std::string_view name) {
    auto& index = m_defIndex[which];
    auto it = index.find(name);
    return it == index.end() ? nullptr : &DefList(which)[it->second];
}

// Derives def's position from its address in its list and grows the cache to that list's size. The
// copy is built only for an empty slot: e.g. the third definition's first value fills slot 2, and
// later values reuse it until a default clears it.
const std::shared_ptr<const CAttrRecord>& CDbcReader::SharedDef(int which, const CAttrRecord* def) {
    auto& shared = m_sharedDefs[which];
    const auto index = static_cast<size_t>(def - DefList(which).data());
    if (index >= shared.size()) shared.resize(DefList(which).size());
    if (!shared[index]) shared[index] = ShareDefinition(*def);
    return shared[index];
}

void CDbcReader::AppendDef(int which, CAttrRecord record) {
    auto& list = DefList(which);
    list.push_back(std::move(record));
    // emplace leaves an existing name's position as it was, so a repeated name still finds the
    // first definition while the list holds both.
    m_defIndex[which].emplace(list.back().m_szName, list.size() - 1);
}

// Without a target word the first token is already the attribute name, so text starts at fromName;
// with BU_, BO_ or SG_ it starts after that word.
CDbcReader::COutcome CDbcReader::HandleAttrDef(const CStatement& statement) {
    CTokenCursor tokens(RestOf(statement));
    tokens.SkipBlanks();
    const std::string_view fromName = tokens.Rest();
    std::string_view first;
    tokens.Take(' ', &first);
    int which = kNetworkDefs;
    std::string_view text = fromName;
    switch (TargetOfWord(first, ERefTarget::kNetwork)) {
        case ERefTarget::kNode:
            which = kNodeDefs;
            break;
        case ERefTarget::kMessage:
            which = kMessageDefs;
            break;
        case ERefTarget::kSignal:
            which = kSignalDefs;
            break;
        case ERefTarget::kEnvVar:
            // Environment-variable definitions are kept as text only in the dialect that keeps
            // definitions; otherwise the statement is malformed.
            if (m_dialect.keptDefinitions) return KeepAttrDef(tokens.Rest());
            return Malformed(
                "attribute definitions for environment variables (BA_DEF_ EV_) are not supported",
                "Please Send dbc file to Author " + m_db.m_strSupportEmail + " to Get support");
        default:
            break;
    }
    if (which != kNetworkDefs) text = tokens.Rest();
    CAttrRecord record;
    const int result = ParseAttrDef(record, text);
    // The mark is set before the checks, so a partial record passed on with a malformed outcome
    // carries it too.
    record.m_source = MarkOf(m_statementSource);
    // A missing semicolon leaves the record reset with an empty type name, so a 0 result with a
    // type name means the type word fell outside the supported range.
    if (result == 0 && m_dialect.keptDefinitions && !record.m_szTypeName.empty()) {
        // A type the model does not hold (BOOL, ...): the definition is kept as
        // written, and so are its default and values.
        return KeepAttrDef(text);
    }
    if (result == 1) {
        AppendDef(which, std::move(record));
        return Placed();
    }
    // The message is chosen in order: missing semicolon, missing type, unsupported type. The
    // partly read record then travels with the outcome together with its list selector.
    COutcome outcome =
        Malformed(text.empty() || text.back() != ';'
                      ? std::string("the attribute definition does not end with a semicolon")
                  : record.m_szTypeName.empty()
                      ? "attribute \"" + record.m_szName + "\" has no type"
                      : "attribute type \"" + record.m_szTypeName + "\" is not supported");
    // As for an environment variable (HandleEnvVar).
    outcome.Details().partial = std::make_unique<CPartial>(CPartialDef{which, std::move(record)});
    return outcome;
}

CDbcReader::COutcome CDbcReader::KeepAttrDef(std::string_view text) {
    CTokenCursor tokens(text);
    std::string_view name;
    // The name is remembered without quotes so IsKeptAttr can match defaults and values by name;
    // the statement is kept even when it has no name token.
    if (tokens.Take(' ', &name)) m_keptAttrNames.emplace(StripQuotes(name), 0);
    Keep(kKeptAttrDefs, m_statement, false);
    return Placed();
}

// The empty check skips hashing for files that kept no definitions.
bool CDbcReader::IsKeptAttr(std::string_view name) const {
    return !m_keptAttrNames.empty() && m_keptAttrNames.find(name) != m_keptAttrNames.end();
}

// The record is reset first, so a failed parse leaves nothing from an earlier record. The result
// is 1 only for a type classified from kAttrString to kAttrHex, and the text must end with a
// semicolon, which is removed before splitting.
int CDbcReader::ParseAttrDef(CAttrRecord& record, std::string_view text) {
    record = CAttrRecord();
    if (text.empty() || text.back() != ';') return 0;
    text.remove_suffix(1);
    CTokenCursor tokens(text);
    std::string_view token;
    if (tokens.Take(' ', &token)) record.m_szName.assign(StripQuotes(token));
    if (tokens.Take(' ', &token)) {
        record.m_nValueType = ClassifyValueType(token);
        record.m_szTypeName.assign(token);
    }
    switch (record.m_nValueType) {
        // The names are read as comma-separated items with quotes stripped, and blanks after each
        // comma are skipped; the list is shared through a pointer.
        case kAttrEnum: {
            auto names = std::make_shared<std::vector<std::string>>();
            tokens.SkipBlanks();
            while (!tokens.AtEnd()) {
                tokens.Next(',', &token);
                names->emplace_back(StripQuotes(token));
                tokens.Skip(1);  // the comma
                tokens.SkipBlanks();
            }
            record.m_pEnumValues = std::move(names);
            break;
        }
        case kAttrInt:
        case kAttrHex: {
            // A bound in float notation is the whole number it denotes, and is
            // written back as the file gave it.
            CAttrRangeTexts texts;
            // A missing bound token leaves the record's default. A bound outside 64 bits is
            // clamped and warned about with the value it was read as, and only a float-notation
            // bound keeps its text.
            auto bound = [&](int64_t* value, bool* isUnsigned, std::string* text) {
                if (!tokens.Take(' ', &token)) return;
                bool clamped = false;
                *value = ParseWholeBound(token, isUnsigned, &clamped);
                if (IsFloatNotation(token)) text->assign(token);
                if (clamped) {
                    Warn("attribute \"" + record.m_szName + "\": the bound " + std::string(token) +
                         " lies outside the 64-bit range; read as " +
                         FormatWideInt(*value, *isUnsigned));
                }
            };
            bound(&record.m_nMin, &record.m_bMinUnsigned, &texts.m_szMin);
            bound(&record.m_nMax, &record.m_bMaxUnsigned, &texts.m_szMax);
            // Range texts are allocated only when some bound needs its own spelling, so most
            // records hold a null pointer.
            if (!texts.m_szMin.empty() || !texts.m_szMax.empty()) {
                record.m_pRangeTexts = std::make_shared<const CAttrRangeTexts>(std::move(texts));
            }
            break;
        }
        case kAttrFloat: {
            CAttrRangeTexts texts;
            if (tokens.Take(' ', &token)) {
                record.m_dMin = ParseAtof(token);
                // A bound that reads as infinite or NaN keeps its token, so it can be written back
                // as given.
                if (!std::isfinite(record.m_dMin)) texts.m_szMin.assign(token);
            }
            if (tokens.Take(' ', &token)) {
                record.m_dMax = ParseAtof(token);
                if (!std::isfinite(record.m_dMax)) texts.m_szMax.assign(token);
            }
            if (!texts.m_szMin.empty() || !texts.m_szMax.empty()) {
                record.m_pRangeTexts = std::make_shared<const CAttrRangeTexts>(std::move(texts));
            }
            break;
        }
        default:
            break;
    }
    // Unknown type words also give 0, even though the name and type name are already filled in.
    return record.m_nValueType >= kAttrString && record.m_nValueType <= kAttrHex ? 1 : 0;
}

// named is set once a first token exists; the value stays absent when only the name is given.
void CDbcReader::Parse(const CStatement& statement, CAttrDefaultRef* out) const {
    CTokenCursor tokens(StripFinalSemicolon(RestOf(statement)));
    std::string_view token;
    if (!tokens.Take(' ', &token)) return;
    out->named = true;
    out->name = StripQuotes(token);
    if (tokens.Take(' ', &token)) out->value = StripQuotes(token);
}

// A default is applied to every list holding a definition of that name, not only the first match.
CDbcReader::COutcome CDbcReader::Place(const CAttrDefaultRef& ref) {
    if (!ref.named) return Malformed("the attribute default names no attribute");
    bool found = false;
    for (int which = kNetworkDefs; which < kDefListCount; ++which) {
        if (CAttrRecord* def = FindDef(which, ref.name)) {
            SetAttrDefault(*def, ref.value);
            // Values read before keep the definition as it was.
            const auto index = static_cast<size_t>(def - DefList(which).data());
            // Clearing the cached copy makes the next value build a new one from the updated
            // definition, while values placed earlier keep the old copy.
            if (index < m_sharedDefs[which].size()) m_sharedDefs[which][index] = nullptr;
            // The default's mark is keyed by the definition's mark; SetDefault ignores an empty
            // one.
            m_db.m_sources.SetDefault(def->m_source, MarkOf(m_statementSource));
            found = true;
        }
    }
    if (found) return Placed();
    // A default for a definition kept as text is not reported as an error.
    if (IsKeptAttr(ref.name)) return KeptUndefined();  // as a value (UndefinedAttr)
    return Unresolved("default for attribute \"" + std::string(ref.name) +
                      "\", which no definition (BA_DEF_) before it defines");
}

// An unresolved outcome with no message, marked quiet.
CDbcReader::COutcome CDbcReader::KeptUndefined() {
    COutcome outcome = Unresolved({});
    outcome.quiet = true;
    return outcome;
}

// tokens counts what was found (name, target) and keys counts the element keys; Place uses them to
// say which part is missing.
void CDbcReader::Parse(const CStatement& statement, CAttrValueRef* out) const {
    CTokenCursor tokens(RestOf(statement));
    std::string_view token;
    if (!tokens.Take(' ', &token)) return;
    out->tokens = 1;
    out->name = StripQuotes(token);
    std::string_view target;
    if (!tokens.Take(' ', &target)) return;
    out->tokens = 2;
    out->target = TargetOfWord(target, CAttrValueRef::kNetwork);
    // E.g. BA_ "X" BO_ 100 5; gives target message, one key, id 100, value 5, while BA_ "X" SG_
    // 100 Sig 5; reads two keys. An unknown word counts as the network's, and that word is the
    // value.
    const int keys = KeysOfTarget(out->target);
    if (keys == 0) {
        // A network value: the second token is the value.
        out->value = StripQuotes(target);
        return;
    }
    if (!tokens.Take(' ', &out->id)) return;
    out->keys = 1;
    if (keys == 2) {
        if (!tokens.Take(' ', &out->signal)) return;
        out->keys = 2;
    }
    tokens.SkipBlanks();
    // The value is the rest after the keys, with the semicolon, trailing blanks and quotes
    // removed, so a string value may hold blanks.
    out->value = StripQuotes(TrimTrailingBlanks(StripFinalSemicolon(tokens.Rest())));
}

CDbcReader::COutcome CDbcReader::Place(const CAttrValueRef& ref) {
    if (ref.tokens < 1) return Malformed("the attribute value names no attribute");
    if (ref.tokens < 2) {
        return Malformed("the value of attribute \"" + std::string(ref.name) + "\" is missing");
    }
    const CAttrValueRef::ETarget target = ref.target;
    // An environment-variable value is kept as text in the dialect that keeps definitions;
    // otherwise it only gives a notice and is not placed.
    if (target == CAttrValueRef::kEnvVar && m_dialect.keptDefinitions) {
        Keep(kKeptAttrValues, m_statement, false);
        return Placed();
    }
    if (target == CAttrValueRef::kEnvVar) {
        return Notice("Please Send to Author " + m_db.m_strSupportEmail + " to Get support1");
    }
    if (target == CAttrValueRef::kNetwork) {
        return PlaceNetworkValue(ref);
    }
    int which = kNetworkDefs;
    CAttrRecord* def = nullptr;
    std::vector<CAttrValue>* values = nullptr;
    COutcome outcome = ResolveValueOwner(ref, &which, &def, &values);
    // A placed outcome with no value list comes from a message value that names no message, which
    // places nothing.
    if (outcome.kind != EOutcome::kPlaced || !values) return outcome;
    // The value takes both the cached shared copy and the live definition.
    CAttrValue& value = values->emplace_back(SharedDef(which, def), *def);
    value.m_source = MarkOf(m_statementSource);
    SetAttrValue(value, ref.value);
    return Placed();
}

// Names the kind of element in the message, for the three element kinds and the network.
CDbcReader::COutcome CDbcReader::UndefinedAttr(std::string_view name, const char* objects) const {
    // A value of an attribute whose definition was kept as text is kept too.
    if (IsKeptAttr(name)) return KeptUndefined();
    return Unresolved("attribute \"" + std::string(name) + "\" is not defined for " + objects +
                      " (BA_DEF_)");
}

CDbcReader::COutcome CDbcReader::ResolveValueOwner(const CAttrValueRef& ref, int* which,
                                                   CAttrRecord** def,
                                                   std::vector<CAttrValue>** values) {
    const std::string_view name = ref.name;
    // Built only when the line is not placed.
    auto what = [name] { return "attribute \"" + std::string(name) + "\""; };
    auto valueOf = [&] { return "value of " + what(); };
    if (ref.target == CAttrValueRef::kMessage) {
        *which = kMessageDefs;
        *def = FindDef(kMessageDefs, name);
        if (!*def) return UndefinedAttr(name, "messages");
        // A message value without an id is accepted silently, whereas signal and node values
        // without keys are malformed.
        if (ref.keys < 1) return Placed();  // of no message: nothing to place
        COutcome missing;
        CMSGData* message = MessageNamed(ref.id, valueOf, &missing);
        if (!message) return missing;
        *values = &message->m_vecAttrValues;
    } else if (ref.target == CAttrValueRef::kSignal) {
        *which = kSignalDefs;
        *def = FindDef(kSignalDefs, name);
        if (!*def) return UndefinedAttr(name, "signals");
        if (ref.keys < 1) return Malformed("the value of " + what() + " names no message");
        COutcome missing;
        // The flag tells SignalNamed whether a signal name followed the message id; the last
        // lambda gives the message used when none did.
        CSIGData* signal = SignalNamed(
            ref.id, ref.keys >= 2, ref.signal, valueOf,
            [&] { return "the value of " + what() + " names no signal"; }, &missing);
        if (!signal) return missing;
        *values = &signal->MutableRare().m_vecAttrValues;
    } else {
        *which = kNodeDefs;
        *def = FindDef(kNodeDefs, name);
        if (!*def) return UndefinedAttr(name, "nodes");
        if (ref.keys < 1) return Malformed("the value of " + what() + " names no node");
        // Nodes are looked up in the database directly by their id token.
        CNODEData* node = m_db.FindNode(ref.id);
        if (!node) {
            return Unresolved("node " + std::string(ref.id) + " of the value of " + what() +
                              " is not in the node list");
        }
        *values = &node->m_vecAttrValues;
    }
    return Placed();
}

// A network value: the second token is the value; the definition takes it too.
CDbcReader::COutcome CDbcReader::PlaceNetworkValue(const CAttrValueRef& ref) {
    CAttrRecord* networkDef = FindDef(kNetworkDefs, ref.name);
    if (!networkDef) return UndefinedAttr(ref.name, "the network");
    // The definition takes the value first, so a shared copy built by this call already holds it;
    // a copy built for an earlier value is reused as it was.
    SetAttrValue(*networkDef, ref.value);
    CAttrValue& value =
        m_db.m_vecNetworkAttrValues.emplace_back(SharedDef(kNetworkDefs, networkDef), *networkDef);
    SetAttrValue(value, ref.value);
    value.m_source = MarkOf(m_statementSource);
    return Placed();
}

}  // namespace kestrel
