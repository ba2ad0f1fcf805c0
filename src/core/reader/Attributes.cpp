#include <cmath>

#include "core/reader/Reader.h"
#include "core/reader/Tokens.h"
#include "core/text/Numbers.h"

namespace kestrel {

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

CAttrRecord* CDbcReader::FindDef(int which, std::string_view name) {
    auto& index = m_defIndex[which];
    auto it = index.find(name);
    return it == index.end() ? nullptr : &DefList(which)[it->second];
}

void CDbcReader::AppendDef(int which, CAttrRecord record) {
    auto& list = DefList(which);
    list.push_back(std::move(record));
    m_defIndex[which].emplace(list.back().m_szName, list.size() - 1);
}

int CDbcReader::HandleAttrDef(std::string_view rest) {
    CTokenCursor tokens(rest);
    tokens.SkipBlanks();
    const std::string_view fromName = tokens.Rest();
    std::string_view first;
    tokens.Take(' ', &first);
    int which = kNetworkDefs;
    std::string_view text = fromName;
    if (first == "BU_" || first == "BU_:") {
        which = kNodeDefs;
    } else if (first == "BO_") {
        which = kMessageDefs;
    } else if (first == "SG_") {
        which = kSignalDefs;
    } else if (first == "EV_" && m_dialect.keptDefinitions) {
        return KeepAttrDef(tokens.Rest());
    } else if (first == "EV_") {
        Refuse("attribute definitions for environment variables (BA_DEF_ EV_) are not supported");
        Show("Please Send dbc file to Author " + m_db.m_strSupportEmail + " to Get support");
        return 0;
    }
    if (which != kNetworkDefs) text = tokens.Rest();
    CAttrRecord record;
    const int result = ParseAttrDef(record, text);
    record.m_source = MarkOf(m_statementSource);
    if (result == 0 && m_dialect.keptDefinitions && !record.m_szTypeName.empty()) {
        // A type the model does not hold (BOOL, ...): the definition is kept as
        // written, and so are its default and values.
        return KeepAttrDef(text);
    }
    if (result == 0) {
        if (text.empty() || text.back() != ';') {
            Refuse("the attribute definition does not end with a semicolon");
        } else if (record.m_szTypeName.empty()) {
            Refuse("attribute \"" + record.m_szName + "\" has no type");
        } else {
            Refuse("attribute type \"" + record.m_szTypeName + "\" is not supported");
        }
    }
    // As for an environment variable (HandleEnvVar).
    if (result == 1 || m_policy == EPolicy::kRefuse) AppendDef(which, std::move(record));
    return result;
}

int CDbcReader::KeepAttrDef(std::string_view text) {
    CTokenCursor tokens(text);
    std::string_view name;
    if (tokens.Take(' ', &name)) m_keptAttrNames.emplace(StripQuotes(name), 0);
    Keep(kKeptAttrDefs, m_statement, false);
    return 1;
}

bool CDbcReader::IsKeptAttr(std::string_view name) const {
    return !m_keptAttrNames.empty() && m_keptAttrNames.find(name) != m_keptAttrNames.end();
}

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
            if (!texts.m_szMin.empty() || !texts.m_szMax.empty()) {
                record.m_pRangeTexts = std::make_shared<const CAttrRangeTexts>(std::move(texts));
            }
            break;
        }
        case kAttrFloat: {
            CAttrRangeTexts texts;
            if (tokens.Take(' ', &token)) {
                record.m_dMin = ParseAtof(token);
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
    return record.m_nValueType >= kAttrString && record.m_nValueType <= kAttrHex ? 1 : 0;
}

int CDbcReader::HandleAttrDefault(std::string_view rest) {
    CTokenCursor tokens(StripFinalSemicolon(rest));
    std::string_view token;
    if (!tokens.Take(' ', &token)) return Refuse("the attribute default names no attribute");
    const std::string_view name = StripQuotes(token);
    std::string_view value;
    if (tokens.Take(' ', &token)) value = StripQuotes(token);
    bool found = false;
    for (int which = kNetworkDefs; which < kDefListCount; ++which) {
        if (CAttrRecord* def = FindDef(which, name)) {
            SetAttrDefault(*def, value);
            m_db.m_sources.SetDefault(def->m_source, MarkOf(m_statementSource));
            found = true;
        }
    }
    if (!found && IsKeptAttr(name)) {
        KeepUntilDefined(kKeptAttrDefaults);
        return 1;
    }
    if (!found) {
        return Refuse("default for attribute \"" + std::string(name) +
                      "\", which no definition (BA_DEF_) before it defines");
    }
    return 1;
}

int CDbcReader::HandleAttrValue(std::string_view rest) {
    CTokenCursor tokens(rest);
    std::string_view token;
    if (!tokens.Take(' ', &token)) return Refuse("the attribute value names no attribute");
    const std::string_view name = StripQuotes(token);
    std::string_view target;
    if (!tokens.Take(' ', &target)) {
        return Refuse("the value of attribute \"" + std::string(name) + "\" is missing");
    }
    if (m_dialect.keptDefinitions && target == "EV_") {
        Keep(kKeptAttrValues, m_statement, false);
        return 1;
    }
    // Built only when the line is refused.
    auto what = [name] { return "attribute \"" + std::string(name) + "\""; };
    auto undefined = [&](const char* objects) {
        // A value of an attribute whose definition was kept as text is kept too.
        if (IsKeptAttr(name)) {
            KeepUntilDefined(kKeptAttrValues);
            return 1;
        }
        return Refuse(what() + " is not defined for " + objects + " (BA_DEF_)");
    };

    std::vector<CAttrRecord>* values = nullptr;
    CAttrRecord* def = nullptr;
    if (target == "BU_" || target == "BU_:") {
        def = FindDef(kNodeDefs, name);
        if (!def) return undefined("nodes");
        if (!tokens.Take(' ', &token)) return Refuse("the value of " + what() + " names no node");
        CNODEData* node = m_db.FindNode(token);
        if (!node) {
            return Refuse("node " + std::string(token) + " of the value of " + what() +
                          " is not in the node list");
        }
        values = &node->m_vecAttrValues;
    } else if (target == "BO_") {
        def = FindDef(kMessageDefs, name);
        if (!def) return undefined("messages");
        if (!tokens.Take(' ', &token)) return 1;
        CMSGData* message = m_db.FindMessageById(static_cast<uint64_t>(ParseInteger(token)));
        if (!message) return RefuseNoMessage(token, "value of " + what());
        values = &message->m_vecAttrValues;
    } else if (target == "SG_") {
        def = FindDef(kSignalDefs, name);
        if (!def) return undefined("signals");
        if (!tokens.Take(' ', &token))
            return Refuse("the value of " + what() + " names no message");
        CMSGData* message = m_db.FindMessageById(static_cast<uint64_t>(ParseInteger(token)));
        if (!message) return RefuseNoMessage(token, "value of " + what());
        const std::string_view id = token;
        if (!tokens.Take(' ', &token)) return Refuse("the value of " + what() + " names no signal");
        CSIGData* signal = m_db.FindSignalOfId(message->m_nId, token);
        if (!signal) return RefuseNoSignal(id, token, "value of " + what());
        values = &signal->m_vecAttrValues;
    } else if (target == "EV_") {
        Show("Please Send to Author " + m_db.m_strSupportEmail + " to Get support1");
        return 1;
    } else {
        // A network value: the second token is the value.
        CAttrRecord* networkDef = FindDef(kNetworkDefs, name);
        if (!networkDef) return undefined("the network");
        const std::string_view value = StripQuotes(target);
        SetAttrValue(*networkDef, value);
        CAttrRecord copy = *networkDef;
        SetAttrValue(copy, value);
        copy.m_source = MarkOf(m_statementSource);
        m_db.m_vecNetworkAttrValues.push_back(std::move(copy));
        return 1;
    }
    tokens.SkipBlanks();
    const std::string_view value =
        StripQuotes(TrimTrailingBlanks(StripFinalSemicolon(tokens.Rest())));
    values->push_back(*def);
    values->back().m_source = MarkOf(m_statementSource);
    SetAttrValue(values->back(), value);
    return 1;
}

}  // namespace kestrel
