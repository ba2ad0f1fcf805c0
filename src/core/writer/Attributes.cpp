#include <cmath>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/text/Numbers.h"
#include "core/writer/WriterSections.h"

namespace kestrel::dbcwriter {

namespace {

// An ENUM default that names none of the values is written as it was read.
std::string_view EnumDefaultText(const CAttrRecord& def) {
    return def.m_default.m_int == kEnumTextOnly ? std::string_view(def.m_default.m_text)
                                                : std::string_view();
}

// A whole-number bound: as the file wrote it while it still denotes the value.
void AppendBound(std::string& out, int64_t value, bool isUnsigned, std::string_view asRead) {
    if (!asRead.empty()) {
        bool readUnsigned = false;
        bool clamped = false;
        if (ParseWholeBound(asRead, &readUnsigned, &clamped) == value &&
            readUnsigned == isUnsigned) {
            out += asRead;
            return;
        }
    }
    AppendWideInt(out, value, isUnsigned);
}

}  // namespace

void AppendAttrDefinition(std::string& out, const CAttrRecord& def) {
    AppendToken(out, def.m_szName);
    out += ' ';
    switch (def.m_nValueType) {
        case kAttrString:
            out += "STRING ;";
            break;
        case kAttrEnum: {
            out += "ENUM ";
            const int count = def.EnumCount();
            for (int i = 0; i < count; ++i) {
                if (i > 0) out += ',';
                AppendToken(out, (*def.m_pEnumValues)[static_cast<size_t>(i)]);
            }
            out += ';';
            break;
        }
        case kAttrFloat:
            out += "FLOAT ";
            AppendDoubleAsRead(out, def.m_dMin,
                               def.m_pRangeTexts ? def.m_pRangeTexts->m_szMin : "");
            out += ' ';
            AppendDoubleAsRead(out, def.m_dMax,
                               def.m_pRangeTexts ? def.m_pRangeTexts->m_szMax : "");
            out += " ;";
            break;
        case kAttrInt:
        case kAttrHex:
            out += def.m_nValueType == kAttrInt ? "INT " : "HEX ";
            AppendBound(out, def.m_nMin, def.m_bMinUnsigned,
                        def.m_pRangeTexts ? def.m_pRangeTexts->m_szMin : "");
            out += ' ';
            AppendBound(out, def.m_nMax, def.m_bMaxUnsigned,
                        def.m_pRangeTexts ? def.m_pRangeTexts->m_szMax : "");
            out += " ;";
            break;
        default:
            // A type the reader does not know; keep the keyword as held.
            out += def.m_szTypeName;
            out += " ;";
            break;
    }
    out += kCrLf;
}

void AppendAttrDefault(std::string& out, const CAttrRecord& def) {
    AppendToken(out, def.m_szName);
    out += ' ';
    switch (def.m_nValueType) {
        case kAttrString:
            AppendToken(out, def.m_default.m_text);
            out += ';';
            break;
        case kAttrEnum: {
            const std::string* name = def.EnumName(def.m_default.m_int);
            AppendToken(out, name ? std::string_view(*name) : EnumDefaultText(def));
            out += ';';
            break;
        }
        case kAttrFloat:
            AppendDoubleAsRead(out, def.m_default.m_float, def.m_default.m_text);
            out += " ;";
            break;
        case kAttrInt:
        case kAttrHex:
            AppendWideInt(out, def.m_default.m_int, def.m_default.m_bUnsigned);
            out += " ;";
            break;
        default:
            out += ';';
            break;
    }
    out += kCrLf;
}

// wholeLine: the reader takes the value as the rest of the line (values of
// nodes, messages and signals), not as one token (network values).
void AppendAttrValuePart(std::string& out, const CAttrRecord& def, const CAttrSlot& value,
                         bool wholeLine) {
    switch (def.m_nValueType) {
        case kAttrString:
            if (wholeLine) {
                AppendQuoted(out, value.m_text);
            } else {
                AppendToken(out, value.m_text);
                // A bare token would take the semicolon in.
                if (value.m_text.find('"') != std::string::npos) out += ' ';
            }
            break;
        case kAttrEnum:
            AppendInt(out, value.m_int);
            break;
        case kAttrInt:
        case kAttrHex:
            AppendWideInt(out, value.m_int, value.m_bUnsigned);
            break;
        case kAttrFloat:
            AppendDoubleAsRead(out, value.m_float, value.m_text);
            break;
        default:
            break;
    }
}

namespace {

void AppendAttrValueLine(std::string& out, const CAttrValue& value, std::string_view object) {
    const CAttrRecord& def = value.Def();
    out += "BA_ ";
    AppendToken(out, def.m_szName);
    out += ' ';
    out += object;
    AppendAttrValuePart(out, def, value.m_value, !object.empty());
    out += ';';
    out += kCrLf;
}

// The text the reader hands to SetAttrDefault for a definition's default line.
std::string DefaultText(const CAttrRecord& def) {
    std::string text;
    switch (def.m_nValueType) {
        case kAttrString:
            return def.m_default.m_text;
        case kAttrEnum: {
            const std::string* name = def.EnumName(def.m_default.m_int);
            return name ? *name : std::string(EnumDefaultText(def));
        }
        case kAttrFloat:
            AppendDoubleAsRead(text, def.m_default.m_float, def.m_default.m_text);
            return text;
        case kAttrInt:
        case kAttrHex:
            AppendWideInt(text, def.m_default.m_int, def.m_default.m_bUnsigned);
            return text;
        default:
            return text;
    }
}

bool SameDefault(const CAttrRecord& def, const CAttrSlot& slot) {
    switch (def.m_nValueType) {
        case kAttrString:
            return slot.m_text == def.m_default.m_text;
        case kAttrEnum:
            return slot.m_int == def.m_default.m_int && slot.m_text == def.m_default.m_text;
        case kAttrInt:
        case kAttrHex:
            return slot.m_int == def.m_default.m_int &&
                   slot.m_bUnsigned == def.m_default.m_bUnsigned;
        case kAttrFloat:
            return slot.m_float == def.m_default.m_float ||
                   (std::isnan(slot.m_float) && std::isnan(def.m_default.m_float));
        default:
            return true;
    }
}

// True when reading the default line of candidate gives every definition of
// the group its own default.
bool ServesAll(const CAttrRecord& candidate, const std::vector<const CAttrRecord*>& group) {
    const std::string text = DefaultText(candidate);
    for (const CAttrRecord* def : group) {
        CAttrRecord fresh = *def;
        fresh.m_default = CAttrSlot();
        SetAttrDefault(fresh, text);
        if (!SameDefault(*def, fresh.m_default)) return false;
    }
    return true;
}

}  // namespace

// The reader applies a "BA_DEF_DEF_" line to the first definition of that name
// in each of the four lists. A later definition of a name in the same list
// therefore never got a default from a file, and a line written for it would
// overwrite the first one's default when read back; and one line sets the
// default of every list's definition of the name. So one line is written per
// name: the default of its first definition, or, when the name is defined in
// several lists, of the first definition whose text gives every one of them
// its default.
void AppendAttrDefaults(const CDBCFileOperate& db, std::string& out) {
    std::vector<std::string_view> order;
    std::unordered_map<std::string_view, std::vector<const CAttrRecord*>> groups;
    for (const auto* list : {&db.m_vecNetworkAttrDefs, &db.m_vecNodeAttrDefs,
                             &db.m_vecMessageAttrDefs, &db.m_vecSignalAttrDefs}) {
        std::unordered_set<std::string_view> inList;
        for (const CAttrRecord& def : *list) {
            if (!inList.insert(def.m_szName).second) continue;
            auto& group = groups[def.m_szName];
            if (group.empty()) order.push_back(def.m_szName);
            group.push_back(&def);
        }
    }
    for (std::string_view name : order) {
        const auto& group = groups[name];
        const CAttrRecord* chosen = group.front();
        if (group.size() > 1) {
            for (const CAttrRecord* candidate : group) {
                if (ServesAll(*candidate, group)) {
                    chosen = candidate;
                    break;
                }
            }
        }
        out += "BA_DEF_DEF_ ";
        AppendAttrDefault(out, *chosen);
    }
}

// Attribute definitions in four runs: network, nodes, messages, signals.
void AppendAttrDefinitions(const CDBCFileOperate& db, std::string& out) {
    for (const CAttrRecord& def : db.m_vecNetworkAttrDefs) {
        out += "BA_DEF_ ";
        AppendAttrDefinition(out, def);
    }
    for (const CAttrRecord& def : db.m_vecNodeAttrDefs) {
        out += "BA_DEF_ BU_ ";
        AppendAttrDefinition(out, def);
    }
    for (const CAttrRecord& def : db.m_vecMessageAttrDefs) {
        out += "BA_DEF_ BO_ ";
        AppendAttrDefinition(out, def);
    }
    for (const CAttrRecord& def : db.m_vecSignalAttrDefs) {
        out += "BA_DEF_ SG_ ";
        AppendAttrDefinition(out, def);
    }
}

// Attribute values: network, nodes, messages, signals.
void AppendAttrValues(const CDBCFileOperate& db, std::string& out) {
    for (const CAttrValue& value : db.m_vecNetworkAttrValues) {
        if (value.m_bValueSet == 1) AppendAttrValueLine(out, value, {});
    }
    std::string object;
    for (const auto& node : db.m_arrNodes) {
        object.assign("BU_ ");
        object += node->m_szName;
        object += ' ';
        for (const CAttrValue& value : node->m_vecAttrValues) {
            if (value.m_bValueSet == 1) AppendAttrValueLine(out, value, object);
        }
    }
    for (const auto& node : db.m_arrNodes) {
        for (const auto& message : node->m_arrMessages) {
            const CMessageRun run(out, *message);
            if (run.Skipped()) continue;
            if (message->m_vecAttrValues.empty()) continue;
            object.assign("BO_ ");
            AppendInt(object, static_cast<int64_t>(message->m_nId));
            object += ' ';
            for (const CAttrValue& value : message->m_vecAttrValues) {
                if (value.m_bValueSet == 1) AppendAttrValueLine(out, value, object);
            }
        }
    }
    for (const auto& node : db.m_arrNodes) {
        for (const auto& message : node->m_arrMessages) {
            const CMessageRun run(out, *message);
            if (run.Skipped()) continue;
            for (const auto& signal : message->m_arrSignals) {
                if (signal->AttrValues().empty()) continue;
                object.assign("SG_ ");
                AppendInt(object, static_cast<int64_t>(message->m_nId));
                object += ' ';
                object += signal->m_szName;
                object += ' ';
                for (const CAttrValue& value : signal->AttrValues()) {
                    if (value.m_bValueSet == 1) AppendAttrValueLine(out, value, object);
                }
            }
        }
    }
}

}  // namespace kestrel::dbcwriter
