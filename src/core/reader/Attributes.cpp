#include "reader/Reader.h"
#include "reader/Tokens.h"
#include "text/Numbers.h"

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
    } else if (first == "EV_") {
        Show("Please Send dbc file to Author " + m_db.m_strSupportEmail + " to Get support");
        return 0;
    }
    if (which != kNetworkDefs) text = tokens.Rest();
    CAttrRecord record;
    const int result = ParseAttrDef(record, text);
    AppendDef(which, std::move(record));
    return result;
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
        case kAttrHex:
            if (tokens.Take(' ', &token)) record.m_nMin = ParseInteger(token);
            if (tokens.Take(' ', &token)) record.m_nMax = ParseInteger(token);
            break;
        case kAttrFloat:
            if (tokens.Take(' ', &token)) record.m_dMin = ParseAtof(token);
            if (tokens.Take(' ', &token)) record.m_dMax = ParseAtof(token);
            break;
        default:
            break;
    }
    return record.m_nValueType >= kAttrString && record.m_nValueType <= kAttrHex ? 1 : 0;
}

int CDbcReader::HandleAttrDefault(std::string_view rest) {
    CTokenCursor tokens(StripFinalSemicolon(rest));
    std::string_view token;
    if (!tokens.Take(' ', &token)) return 0;
    const std::string_view name = StripQuotes(token);
    std::string_view value;
    if (tokens.Take(' ', &token)) value = StripQuotes(token);
    bool found = false;
    for (int which = kNetworkDefs; which < kDefListCount; ++which) {
        if (CAttrRecord* def = FindDef(which, name)) {
            SetAttrDefault(*def, value);
            found = true;
        }
    }
    return found ? 1 : 0;
}

int CDbcReader::HandleAttrValue(std::string_view rest) {
    CTokenCursor tokens(rest);
    std::string_view token;
    if (!tokens.Take(' ', &token)) return 0;
    const std::string_view name = StripQuotes(token);
    std::string_view target;
    if (!tokens.Take(' ', &target)) return 0;

    std::vector<CAttrRecord>* values = nullptr;
    CAttrRecord* def = nullptr;
    if (target == "BU_" || target == "BU_:") {
        def = FindDef(kNodeDefs, name);
        if (!def || !tokens.Take(' ', &token)) return 0;
        CNODEData* node = m_db.FindNode(token);
        if (!node) return 0;
        values = &node->m_vecAttrValues;
    } else if (target == "BO_") {
        def = FindDef(kMessageDefs, name);
        if (!def) return 0;
        if (!tokens.Take(' ', &token)) return 1;
        CMSGData* message = m_db.FindMessageById(static_cast<uint64_t>(ParseInteger(token)));
        if (!message) return 0;
        values = &message->m_vecAttrValues;
    } else if (target == "SG_") {
        def = FindDef(kSignalDefs, name);
        if (!def || !tokens.Take(' ', &token)) return 0;
        CMSGData* message = m_db.FindMessageById(static_cast<uint64_t>(ParseInteger(token)));
        if (!message || !tokens.Take(' ', &token)) return 0;
        CSIGData* signal = m_db.FindSignal(token, message);
        if (!signal) return 0;
        values = &signal->m_vecAttrValues;
    } else if (target == "EV_") {
        Show("Please Send to Author " + m_db.m_strSupportEmail + " to Get support1");
        return 1;
    } else {
        // A network value: the second token is the value.
        CAttrRecord* networkDef = FindDef(kNetworkDefs, name);
        if (!networkDef) return 0;
        const std::string_view value = StripQuotes(target);
        SetAttrValue(*networkDef, value);
        CAttrRecord copy = *networkDef;
        SetAttrValue(copy, value);
        m_db.m_vecNetworkAttrValues.push_back(std::move(copy));
        ++m_db.m_nNetworkAttrValueCount;
        return 1;
    }
    tokens.SkipBlanks();
    const std::string_view value =
        StripQuotes(TrimTrailingBlanks(StripFinalSemicolon(tokens.Rest())));
    values->push_back(*def);
    SetAttrValue(values->back(), value);
    return 1;
}

}  // namespace kestrel
