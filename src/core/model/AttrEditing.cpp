/*
 * Checks and converts the attribute and value-description text a user types, and turns stored
 * values back into editable text. Every check returns a sentence for the user, or an empty string
 * when the input is accepted. BuildAttrDefinition turns a CAttrDefInput into a CAttrRecord.
 * PlanAttrDefinitionEdit then works out the new definition list and the rewritten value lists of
 * every holder as a CAttrDefPlan, leaving the database untouched. Whole numbers are carried as a
 * (bits, unsigned flag) pair, the flag set only above INT64_MAX, and such pairs are compared
 * through WideLess.
 */
#include "core/model/AttrEditing.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>
#include <unordered_map>

#include "core/model/Database.h"
#include "core/model/EditRules.h"
#include "core/model/Element.h"
#include "core/text/Numbers.h"

namespace kestrel {

namespace {

// Only spaces and tabs are removed; newlines and other whitespace stay and make the strict readers
// below refuse the text.
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// A whole number from -2^63 to 2^64 - 1 in the (bits, unsigned) form of
// ParseIntegerWide, read strictly: optional sign, then decimal digits (or,
// with hex, 0x and hex digits), nothing else.
bool ReadWhole(std::string_view text, bool hex, int64_t& bits, bool& isUnsigned) {
    // Trimming comes before the sign, so "- 5" is refused: from_chars meets the blank, and the
    // unsigned read also refuses a second sign.
    text = Trimmed(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    // The prefix is taken only in hex mode and only with a digit after it; "0x" alone stays base
    // 10, and from_chars stops at the x, so the read fails.
    if (hex && text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty()) return false;
    uint64_t magnitude = 0;
    // A magnitude above 2^64 - 1 makes from_chars report result_out_of_range, so such text is
    // refused rather than wrapped.
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
    if (error != std::errc() || end != text.data() + text.size()) return false;
    // 2^63 is the one magnitude a minus sign may take beyond INT64_MAX. "-9223372036854775808"
    // becomes INT64_MIN, and negating it as int64_t would overflow, hence the special case.
    constexpr uint64_t kMinMagnitude = uint64_t{1} << 63;
    if (negative) {
        if (magnitude > kMinMagnitude) return false;
        bits = magnitude == kMinMagnitude ? std::numeric_limits<int64_t>::min()
                                          : -static_cast<int64_t>(magnitude);
        isUnsigned = false;
    } else {
        bits = static_cast<int64_t>(magnitude);
        // For example, "18446744073709551615" stores bits -1 with isUnsigned true; values up to
        // INT64_MAX keep the flag false, so each value has exactly one representation.
        isUnsigned = magnitude > static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    }
    return true;
}

// a < b for wide whole numbers.
bool WideLess(int64_t a, bool aUnsigned, int64_t b, bool bUnsigned) {
    // An unsigned-flagged value always exceeds every value without the flag, so mixed pairs are
    // decided by the flags alone.
    if (aUnsigned && bUnsigned) return static_cast<uint64_t>(a) < static_cast<uint64_t>(b);
    if (aUnsigned) return false;  // a > INT64_MAX >= b
    if (bUnsigned) return true;
    return a < b;
}

// The leading '+' is stripped because from_chars refuses it. isfinite rejects "inf" and "nan",
// which from_chars would accept.
bool ReadFloat(std::string_view text, double& value) {
    text = Trimmed(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

// The minimum and maximum as shown in refusals; floats in their shortest form.
std::string RangeText(const CAttrRecord& def) {
    if (def.m_nValueType == kAttrFloat) {
        return FormatDoubleShortest(def.m_dMin) + " to " + FormatDoubleShortest(def.m_dMax);
    }
    return FormatWideInt(def.m_nMin, def.m_bMinUnsigned) + " to " +
           FormatWideInt(def.m_nMax, def.m_bMaxUnsigned);
}

std::string EnumList(const CAttrRecord& def) {
    std::string out;
    for (int i = 0; i < def.EnumCount(); ++i) {
        if (i > 0) out += ", ";
        out += *def.EnumName(i);
    }
    return out;
}

// What the user is told about an element that holds a value, at the start
// of a sentence.
std::string Describe(const CDBCElementBase* element) {
    // A null element stands for the network, which holds its values in the database rather than in
    // an element.
    if (element == nullptr) return "The network";
    switch (element->GetKind()) {
        case kKindNode:
            return "The node " + static_cast<const CNODEData*>(element)->m_szName;
        case kKindMessage:
            return "The message " + static_cast<const CMSGData*>(element)->m_szName;
        case kKindSignal: {
            const auto* signal = static_cast<const CSIGData*>(element);
            return "The signal " + signal->m_szName +
                   (signal->m_pMessage ? " of message " + signal->m_pMessage->m_szName : "");
        }
        default:
            return "An element";
    }
}

// Calls f(element, values) for every node, message or signal of object's
// kind that has own values, in file order.
template <typename F>
void ForEachHolder(const CDBCFileOperate& db, EAttrObject object, F f) {
    // For kAttrNetwork (or any other object) nothing is visited. Nodes are visited only for
    // kAttrNode, and signals are reached through every node's messages.
    for (const auto& node : db.m_arrNodes) {
        if (object == kAttrNode && !node->m_vecAttrValues.empty()) {
            f(static_cast<CDBCElementBase*>(node.get()), node->m_vecAttrValues);
        }
        // A node walk stops here, so message and signal lists are not scanned for it.
        if (object != kAttrMessage && object != kAttrSignal) continue;
        for (const auto& message : node->m_arrMessages) {
            if (object == kAttrMessage) {
                if (!message->m_vecAttrValues.empty()) {
                    f(static_cast<CDBCElementBase*>(message.get()), message->m_vecAttrValues);
                }
                continue;
            }
            for (const auto& signal : message->m_arrSignals) {
                if (!signal->AttrValues().empty()) {
                    f(static_cast<CDBCElementBase*>(signal.get()),
                      signal->MutableRare().m_vecAttrValues);
                }
            }
        }
    }
}

// The slot a value (of valueDef: slot, set flag valueSet) takes under def, or
// the refusal when the value does not fit def.
std::string CarrySlot(const CAttrRecord& valueDef, const CAttrSlot& value, int valueSet,
                      const CAttrRecord& def, bool convert, CAttrSlot& slot) {
    // The value is copied unchanged unless conversion is asked for and the value is set. A
    // converted value is written as text under its old definition and read back under the new one.
    // For example, INT 5 becomes FLOAT 5.0, while INT 300 under a new range of 0 to 255 yields the
    // refusal.
    slot = value;
    if (convert && valueSet == 1) {
        const std::string text = AttrInputText(valueDef, value);
        slot = CAttrSlot();
        std::string refusal = ParseAttrInput(def, text, slot);
        if (!refusal.empty()) return refusal;
    }
    return {};
}

// Whether values must be read again for newDef: its type, range or names differ.
bool ShapeChanged(const CAttrRecord& oldDef, const CAttrRecord& newDef) {
    // The name, default, value and set flag are cleared on both copies, so a rename or a new
    // default alone does not trigger conversion.
    CAttrRecord a = oldDef;
    CAttrRecord b = newDef;
    a.m_szName.clear();
    b.m_szName.clear();
    a.m_default = b.m_default = CAttrSlot();
    a.m_value = b.m_value = CAttrSlot();
    a.m_bValueSet = b.m_bValueSet = 0;
    return !a.SameContent(b);
}

// The definition list of object, as const as the database.
template <typename Database>
auto& DefinitionsOf(Database& db, EAttrObject object) {
    // Any object other than node, message or signal maps to the network list. auto& keeps the
    // database's constness, so both AttrDefinitions overloads share this switch.
    switch (object) {
        case kAttrNode:
            return db.m_vecNodeAttrDefs;
        case kAttrMessage:
            return db.m_vecMessageAttrDefs;
        case kAttrSignal:
            return db.m_vecSignalAttrDefs;
        default:
            return db.m_vecNetworkAttrDefs;
    }
}

}  // namespace

std::vector<CAttrRecord>& AttrDefinitions(CDBCFileOperate& db, EAttrObject object) {
    return DefinitionsOf(db, object);
}

const std::vector<CAttrRecord>& AttrDefinitions(const CDBCFileOperate& db, EAttrObject object) {
    return DefinitionsOf(db, object);
}

// The first definition of the name wins. PlanAttrDefinitionEdit and CountAttrValues compare
// against it to tell which of two same-named definitions owns the values.
const CAttrRecord* FindAttrDefinition(const CDBCFileOperate& db, EAttrObject object,
                                      std::string_view name) {
    for (const CAttrRecord& def : AttrDefinitions(db, object)) {
        if (def.m_szName == name) return &def;
    }
    return nullptr;
}

// Null for any other kind; the network's values live in the database's own list.
std::vector<CAttrValue>* OwnAttrValues(CDBCElementBase& element) {
    switch (element.GetKind()) {
        case kKindNode:
            return &static_cast<CNODEData&>(element).m_vecAttrValues;
        case kKindMessage:
            return &static_cast<CMSGData&>(element).m_vecAttrValues;
        case kKindSignal:
            return &static_cast<CSIGData&>(element).MutableRare().m_vecAttrValues;
        default:
            return nullptr;
    }
}

// A range of 0 to 0 (with neither bound flagged unsigned) means unlimited, so such a definition
// accepts any value of its type.
bool HasAttrRange(const CAttrRecord& def) {
    if (def.m_nValueType == kAttrFloat) return !(def.m_dMin == 0.0 && def.m_dMax == 0.0);
    return !(def.m_nMin == 0 && def.m_nMax == 0 && !def.m_bMinUnsigned && !def.m_bMaxUnsigned);
}

// Only the field of the value type is written; the caller passes a fresh slot when the other
// fields must not carry over. String and enum text is taken as given, without trimming, while
// numbers are trimmed by their readers.
std::string ParseAttrInput(const CAttrRecord& def, std::string_view text, CAttrSlot& slot) {
    const std::string& name = def.m_szName;
    switch (def.m_nValueType) {
        case kAttrString:
            if (text.find('"') != std::string_view::npos) {
                return "The value of " + name + " cannot hold a double quote.";
            }
            slot.m_text.assign(text);
            return {};
        case kAttrEnum:
            // The index of the first name that matches exactly is stored, so with repeated names
            // the earlier one is chosen.
            for (int i = 0; i < def.EnumCount(); ++i) {
                if (*def.EnumName(i) == text) {
                    slot.m_int = i;
                    return {};
                }
            }
            return "The value of " + name + " must be one of: " + EnumList(def) + ".";
        case kAttrInt:
        case kAttrHex: {
            const bool hex = def.m_nValueType == kAttrHex;
            const bool ranged = HasAttrRange(def);
            int64_t bits = 0;
            bool isUnsigned = false;
            const bool read = ReadWhole(text, hex, bits, isUnsigned);
            // Bounds are inclusive, and they are checked only when the definition has a range.
            if (!read || (ranged && (WideLess(bits, isUnsigned, def.m_nMin, def.m_bMinUnsigned) ||
                                     WideLess(def.m_nMax, def.m_bMaxUnsigned, bits, isUnsigned)))) {
                return "The value of " + name + " must be a whole number" +
                       (ranged ? " from " + RangeText(def) : std::string()) +
                       (hex ? " (0x... or decimal)." : ".");
            }
            slot.m_int = bits;
            slot.m_bUnsigned = isUnsigned;
            return {};
        }
        case kAttrFloat: {
            const bool ranged = HasAttrRange(def);
            double value = 0.0;
            // Inclusive bounds as well; a NaN never reaches this check because ReadFloat refuses
            // it.
            if (!ReadFloat(text, value) || (ranged && (value < def.m_dMin || value > def.m_dMax))) {
                return "The value of " + name + " must be a number" +
                       (ranged ? " from " + RangeText(def) : std::string()) + ".";
            }
            slot.m_float = value;
            return {};
        }
        default:
            return "The attribute " + name + " has a value type that cannot be edited.";
    }
}

// The inverse of ParseAttrInput for editing. Floats use the round-trip form, so reading the text
// back gives the same double.
std::string AttrInputText(const CAttrRecord& def, const CAttrSlot& slot) {
    switch (def.m_nValueType) {
        case kAttrString:
            return slot.m_text;
        case kAttrEnum: {
            // A slot that names no value keeps what the file wrote, if anything.
            const std::string* name = def.EnumName(slot.m_int);
            if (name != nullptr) return *name;
            return slot.m_text.empty() ? FormatInt(slot.m_int) : slot.m_text;
        }
        case kAttrFloat:
            return FormatDoubleRoundTrip(slot.m_float);
        case kAttrInt:
        case kAttrHex:
            return FormatWideInt(slot.m_int, slot.m_bUnsigned);
        default:
            return {};
    }
}

// An index outside the list appends a new value built from def; otherwise that entry is
// overwritten in place. Either way the value ends up set.
void SetOwnValue(std::vector<CAttrValue>& values, const CAttrRecord& def, int index,
                 const CAttrSlot& slot) {
    if (index < 0 || static_cast<size_t>(index) >= values.size()) {
        CAttrValue value(def);
        value.m_value = slot;
        value.m_bValueSet = 1;
        values.push_back(std::move(value));
        return;
    }
    CAttrValue& value = values[static_cast<size_t>(index)];
    value.m_value = slot;
    value.m_bValueSet = 1;
}

// Every entry of the name is removed, duplicates included; the return tells whether any was there.
bool ResetOwnValue(std::vector<CAttrValue>& values, std::string_view name) {
    const size_t before = values.size();
    std::erase_if(values, [&](const CAttrValue& value) { return value.Name() == name; });
    return values.size() != before;
}

// A network value is kept in two places: the definition's own slot and each matching entry of
// m_vecNetworkAttrValues. All matching entries are updated; when there are none, an entry made
// from the now-set definition is appended. An index outside the list does nothing.
void SetNetworkValue(CDBCFileOperate& db, size_t defIndex, const CAttrSlot& slot) {
    if (defIndex >= db.m_vecNetworkAttrDefs.size()) return;
    CAttrRecord& def = db.m_vecNetworkAttrDefs[defIndex];
    def.m_value = slot;
    def.m_bValueSet = 1;
    bool found = false;
    for (CAttrValue& value : db.m_vecNetworkAttrValues) {
        if (value.Name() == def.m_szName) {
            value.m_value = slot;
            value.m_bValueSet = 1;
            found = true;
        }
    }
    if (!found) {
        db.m_vecNetworkAttrValues.push_back(def);
    }
}

// True when the definition held a set value or any entry was removed; the definition's slot is
// cleared in both cases.
bool ResetNetworkValue(CDBCFileOperate& db, size_t defIndex) {
    if (defIndex >= db.m_vecNetworkAttrDefs.size()) return false;
    CAttrRecord& def = db.m_vecNetworkAttrDefs[defIndex];
    const bool removed = ResetOwnValue(db.m_vecNetworkAttrValues, def.m_szName);
    const bool had = def.m_bValueSet != 0 || removed;
    def.m_bValueSet = 0;
    def.m_value = CAttrSlot();
    return had;
}

// The editor's text form of a definition. Range texts are filled only for FLOAT, INT and HEX, and
// stay empty for STRING and ENUM.
CAttrDefInput AttrDefInputOf(const CAttrRecord& def) {
    CAttrDefInput input;
    input.m_szName = def.m_szName;
    input.m_nValueType = def.m_nValueType;
    if (def.m_nValueType == kAttrFloat) {
        input.m_szMin = FormatDoubleRoundTrip(def.m_dMin);
        input.m_szMax = FormatDoubleRoundTrip(def.m_dMax);
    } else if (def.m_nValueType == kAttrInt || def.m_nValueType == kAttrHex) {
        input.m_szMin = FormatWideInt(def.m_nMin, def.m_bMinUnsigned);
        input.m_szMax = FormatWideInt(def.m_nMax, def.m_bMaxUnsigned);
    }
    if (def.m_pEnumValues) input.m_vecEnumNames = *def.m_pEnumValues;
    input.m_szDefault = AttrInputText(def, def.m_default);
    if (def.m_nValueType == kAttrEnum && def.EnumName(def.m_default.m_int) == nullptr &&
        def.m_default.m_text.empty()) {
        input.m_szDefault.clear();  // names no value: nothing to offer
    }
    return input;
}

// An index outside the list (negative included) builds a new definition. Otherwise each field is
// compared with the old definition's text form, and fields left unchanged skip the checks.
std::string BuildAttrDefinition(const CDBCFileOperate& db, EAttrObject object, int index,
                                const CAttrDefInput& input, CAttrRecord& def) {
    const std::vector<CAttrRecord>& list = AttrDefinitions(db, object);
    // A definition edited in place: what the user left as the file has it
    // is not checked again (a file may hold names and values the rules for
    // typed ones refuse).
    const CAttrRecord* old = index >= 0 && static_cast<size_t>(index) < list.size()
                                 ? &list[static_cast<size_t>(index)]
                                 : nullptr;
    const CAttrDefInput shown = old != nullptr ? AttrDefInputOf(*old) : CAttrDefInput();
    const bool nameKept = old != nullptr && input.m_szName == old->m_szName;
    const bool typeKept = old != nullptr && input.m_nValueType == old->m_nValueType;
    const bool namesKept = typeKept && input.m_vecEnumNames == shown.m_vecEnumNames;
    const bool shapeKept =
        namesKept && input.m_szMin == shown.m_szMin && input.m_szMax == shown.m_szMax;
    // A kept name is not checked again, and the uniqueness loop below breaks at once.
    std::string refusal = nameKept ? std::string() : NameRefusal("attribute", input.m_szName);
    if (!refusal.empty()) return refusal;
    // A file holds one default per attribute name, so a name is one
    // definition's in the whole database (its own object type named first).
    // A pair a file already has keeps its name while edited.
    for (EAttrObject other : {object, kAttrNetwork, kAttrNode, kAttrMessage, kAttrSignal}) {
        if (nameKept) break;
        const std::vector<CAttrRecord>& defs = AttrDefinitions(db, other);
        for (size_t i = 0; i < defs.size(); ++i) {
            if ((other != object || static_cast<int>(i) != index) &&
                defs[i].m_szName == input.m_szName) {
                return "An attribute named " + input.m_szName + " is already defined for " +
                       (other == kAttrNetwork   ? "the network."
                        : other == kAttrNode    ? "nodes."
                        : other == kAttrMessage ? "messages."
                                                : "signals.");
            }
        }
    }
    CAttrRecord out;
    out.m_szName = input.m_szName;
    out.m_nValueType = input.m_nValueType;
    switch (input.m_nValueType) {
        case kAttrString:
            out.m_szTypeName = "STRING";
            break;
        case kAttrEnum: {
            out.m_szTypeName = "ENUM";
            // An empty name list passes only when the old ENUM definition also had none.
            if (input.m_vecEnumNames.empty() && !namesKept) {
                return "An ENUM attribute needs at least one value name.";
            }
            // Names as the file has them (repeated ones too) pass; a name
            // typed, or repeated once more, is checked.
            std::unordered_map<std::string_view, int> asRead;
            if (typeKept) {
                for (const std::string& name : shown.m_vecEnumNames) ++asRead[name];
            }
            std::unordered_map<std::string_view, int> seen;
            for (const std::string& name : input.m_vecEnumNames) {
                const int count = ++seen[name];
                const auto read = asRead.find(name);
                if (read != asRead.end() && count <= read->second) continue;
                if (name.empty() || name.find_first_of(",\"") != std::string::npos) {
                    return "The value name \"" + name +
                           "\" must not be empty and cannot hold a comma or a double quote.";
                }
                if (count > 1) {
                    return "The value name " + name + " is given twice.";
                }
            }
            out.m_pEnumValues = std::make_shared<std::vector<std::string>>(input.m_vecEnumNames);
            break;
        }
        case kAttrInt:
        case kAttrHex: {
            const bool hex = input.m_nValueType == kAttrHex;
            out.m_szTypeName = hex ? "HEX" : "INT";
            // Both bounds are read like values of the type, so a HEX range may be "0x10" to
            // "0xFF"; a maximum below the minimum is refused.
            if (!ReadWhole(input.m_szMin, hex, out.m_nMin, out.m_bMinUnsigned) ||
                !ReadWhole(input.m_szMax, hex, out.m_nMax, out.m_bMaxUnsigned) ||
                WideLess(out.m_nMax, out.m_bMaxUnsigned, out.m_nMin, out.m_bMinUnsigned)) {
                return std::string("The range must be two whole numbers") +
                       (hex ? " (0x... or decimal)" : "") + ", the minimum not above the maximum.";
            }
            break;
        }
        case kAttrFloat:
            out.m_szTypeName = "FLOAT";
            if (!ReadFloat(input.m_szMin, out.m_dMin) || !ReadFloat(input.m_szMax, out.m_dMax) ||
                out.m_dMax < out.m_dMin) {
                return "The range must be two numbers, the minimum not above the maximum.";
            }
            break;
        default:
            return "The value type must be INT, HEX, FLOAT, STRING or ENUM.";
    }
    // The default as read, while the user left it and what it is checked
    // against; an ENUM default that names no value until one is picked.
    const bool defaultKept =
        input.m_szDefault == shown.m_szDefault &&
        (shapeKept || (namesKept && input.m_nValueType == kAttrEnum) ||
         (typeKept && input.m_nValueType == kAttrEnum && input.m_szDefault.empty()));
    if (old != nullptr && defaultKept) {
        out.m_default = old->m_default;
    } else {
        // Otherwise the default is read under the new definition. An empty default is thus refused
        // for INT, HEX, FLOAT and for ENUM, since no value name can be empty; only STRING accepts
        // it.
        refusal = ParseAttrInput(out, input.m_szDefault, out.m_default);
        if (!refusal.empty()) return "Default: " + refusal;
    }
    // def is written only on success; a refusal leaves it as it was.
    def = std::move(out);
    return {};
}

// A null def deletes the definition at index, and a negative index adds def. plan always starts
// from a copy of the current list. An index outside the list yields that unchanged copy and no
// refusal.
std::string PlanAttrDefinitionEdit(const CDBCFileOperate& db, EAttrObject object, int index,
                                   const CAttrRecord* def, CAttrDefPlan& plan) {
    const std::vector<CAttrRecord>& list = AttrDefinitions(db, object);
    plan = CAttrDefPlan();
    plan.m_vecDefinitions = list;
    if (index < 0) {
        if (def == nullptr) return {};
        // An added definition holds no value; for the network, a value is set later through
        // SetNetworkValue.
        CAttrRecord added = *def;
        added.m_bValueSet = 0;
        added.m_value = CAttrSlot();
        plan.m_vecDefinitions.push_back(std::move(added));
        return {};
    }
    if (static_cast<size_t>(index) >= list.size()) return {};
    const CAttrRecord& old = list[static_cast<size_t>(index)];
    const std::string& oldName = old.m_szName;
    // Another definition of the same name (a file may hold two) keeps the
    // values: the reader gave them to the first one.
    const CAttrRecord* first = FindAttrDefinition(db, object, oldName);
    const bool ownsValues = first == &old;
    const bool convert = def != nullptr && ShapeChanged(old, *def);

    std::string refusal;
    // The values carried over share one copy of the new definition.
    const std::shared_ptr<const CAttrRecord> shared =
        def != nullptr ? ShareDefinition(*def) : nullptr;
    // Values of other names are copied as they are. Values of the edited name are dropped on
    // deletion or carried, possibly converted, into the new definition. It returns whether the
    // holder had any value of the name, so untouched holders stay out of the plan; a refusal
    // returns false as well.
    auto carryAll = [&](const CDBCElementBase* element, const std::vector<CAttrValue>& values,
                        std::vector<CAttrValue>& out) {
        out.clear();
        out.reserve(values.size());
        bool changed = false;
        for (const CAttrValue& value : values) {
            if (value.Name() != oldName) {
                out.push_back(value);
                continue;
            }
            changed = true;
            if (def == nullptr) continue;
            CAttrSlot slot;
            const std::string why =
                CarrySlot(value.Def(), value.m_value, value.m_bValueSet, *def, convert, slot);
            if (!why.empty()) {
                refusal = Describe(element) + " holds the value " +
                          AttrInputText(value.Def(), value.m_value) + " of " + oldName +
                          ", which the changed definition does not allow.\r\n" + why;
                return false;
            }
            CAttrValue& carried = out.emplace_back(shared, *def);
            carried.m_bValueSet = value.m_bValueSet;
            carried.m_value = std::move(slot);
        }
        return changed;
    };

    if (def == nullptr) {
        plan.m_vecDefinitions.erase(plan.m_vecDefinitions.begin() + index);
    } else {
        CAttrRecord& replaced = plan.m_vecDefinitions[static_cast<size_t>(index)];
        // The network definition carries its own value and keeps its set flag. Node, message and
        // signal definitions hold no value of their own; their values move through the holders
        // below.
        if (object == kAttrNetwork) {
            // The network definition holds the network value too.
            CAttrSlot slot;
            const std::string why =
                CarrySlot(old, old.m_value, old.m_bValueSet, *def, convert, slot);
            if (!why.empty()) {
                return "The network holds the value " + AttrInputText(old, old.m_value) + " of " +
                       oldName + ", which the changed definition does not allow.\r\n" + why;
            }
            const int valueSet = old.m_bValueSet;
            replaced = *def;
            replaced.m_bValueSet = valueSet;
            replaced.m_value = std::move(slot);
        } else {
            replaced = *def;
            replaced.m_bValueSet = 0;
            replaced.m_value = CAttrSlot();
        }
    }
    if (!ownsValues) return {};

    // The network holder keeps a null element, marking the database's own value list.
    if (object == kAttrNetwork) {
        CAttrValueHolder holder;
        if (carryAll(nullptr, db.m_vecNetworkAttrValues, holder.m_vecValues)) {
            plan.m_vecHolders.push_back(std::move(holder));
        }
        return refusal;
    }
    // ForEachHolder cannot be stopped, so once a refusal is recorded the remaining calls return at
    // once.
    ForEachHolder(db, object, [&](CDBCElementBase* element, const std::vector<CAttrValue>& values) {
        if (!refusal.empty()) return;
        CAttrValueHolder holder;
        holder.m_pElement = element;
        if (carryAll(element, values, holder.m_vecValues)) {
            plan.m_vecHolders.push_back(std::move(holder));
        }
    });
    // On a refusal the whole plan is cleared, so no holder already planned is applied.
    if (!refusal.empty()) plan = CAttrDefPlan();
    return refusal;
}

// Zero for an index outside the list and for a duplicate that is not the first of its name,
// because its values belong to the first. For the network, a value set only in the definition
// counts as one.
size_t CountAttrValues(const CDBCFileOperate& db, EAttrObject object, size_t index) {
    const std::vector<CAttrRecord>& list = AttrDefinitions(db, object);
    if (index >= list.size()) return 0;
    const std::string& name = list[index].m_szName;
    if (FindAttrDefinition(db, object, name) != &list[index]) return 0;
    size_t count = 0;
    auto countIn = [&](const std::vector<CAttrValue>& values) {
        for (const CAttrValue& value : values) count += value.Name() == name ? 1 : 0;
    };
    if (object == kAttrNetwork) {
        countIn(db.m_vecNetworkAttrValues);
        if (count == 0 && list[index].m_bValueSet != 0) count = 1;
        return count;
    }
    ForEachHolder(db, object, [&](CDBCElementBase*, const std::vector<CAttrValue>& values) {
        countIn(values);
    });
    return count;
}

// ---------------------------------------------------------------- value descriptions

bool ParseValueDescs(std::string_view text, std::vector<CValueDesc>& pairs) {
    // The text is a sequence of pairs: a decimal whole number, optional blanks, then text in
    // double quotes, which cannot itself hold a quote. For example, `0 "Off" 1 "On"` gives two
    // pairs, and empty or blank text gives none and true. On a malformed pair the result is false,
    // and pairs keeps those read before it.
    pairs.clear();
    size_t pos = 0;
    auto skipBlanks = [&] {
        while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
    };
    while (true) {
        skipBlanks();
        if (pos >= text.size()) return true;
        const size_t start = pos;
        // The number ends at a blank or a quote, so `5"On"` is read like `5 "On"`.
        while (pos < text.size() && text[pos] != ' ' && text[pos] != '\t' && text[pos] != '"') {
            ++pos;
        }
        CValueDesc pair;
        if (!ReadWhole(text.substr(start, pos - start), false, pair.m_nValue, pair.m_bUnsigned)) {
            return false;
        }
        skipBlanks();
        if (pos >= text.size() || text[pos] != '"') return false;
        const size_t close = text.find('"', pos + 1);
        if (close == std::string_view::npos) return false;
        pair.m_szText.assign(text.substr(pos + 1, close - pos - 1));
        pos = close + 1;
        pairs.push_back(std::move(pair));
    }
}

std::string FormatValueDescValue(const CValueDesc& pair) {
    return FormatWideInt(pair.m_nValue, pair.m_bUnsigned);
}

// Each pair is followed by one blank, so ` 0 "Off" 1 "On" ` results from two pairs with
// leadingBlank. The text is written without escaping.
std::string FormatValueDescs(const std::vector<CValueDesc>& pairs, bool leadingBlank) {
    std::string out;
    if (leadingBlank) out += ' ';
    for (const CValueDesc& pair : pairs) {
        out += FormatValueDescValue(pair);
        out += " \"";
        out += pair.m_szText;
        out += "\" ";
    }
    return out;
}

// Checks one pair typed at position index of pairs. With a signal, the value must be a raw value
// of the signal's bits: 8 unsigned bits allow 0 to 255, 8 signed bits allow -128 to 127. Without a
// signal, any wide whole number is accepted. pair is written only on success.
std::string ParseValueDesc(const CSIGData* signal, const std::vector<CValueDesc>& pairs, int index,
                           std::string_view value, std::string_view text, CValueDesc& pair) {
    CValueDesc read;
    bool fits = ReadWhole(value, false, read.m_nValue, read.m_bUnsigned);
    std::string range;
    if (signal != nullptr) {
        // A length outside 1 to 64 is treated as 1 or 64, so the shifts below stay defined.
        const int bits = std::clamp<int>(signal->m_nLength, 1, 64);
        int64_t lowBits = 0;
        bool lowUnsigned = false;
        int64_t highBits = 0;
        bool highUnsigned = false;
        if (signal->m_bSigned) {
            lowBits =
                bits == 64 ? std::numeric_limits<int64_t>::min() : -(int64_t{1} << (bits - 1));
            highBits =
                bits == 64 ? std::numeric_limits<int64_t>::max() : (int64_t{1} << (bits - 1)) - 1;
        } else {
            // With 64 unsigned bits the maximum is all ones, which needs the unsigned flag (bits
            // -1).
            const uint64_t high = bits == 64 ? ~uint64_t{0} : (uint64_t{1} << bits) - 1;
            highBits = static_cast<int64_t>(high);
            highUnsigned = high > static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
        }
        range = " from " + FormatWideInt(lowBits, lowUnsigned) + " to " +
                FormatWideInt(highBits, highUnsigned);
        fits = fits && !WideLess(read.m_nValue, read.m_bUnsigned, lowBits, lowUnsigned) &&
               !WideLess(highBits, highUnsigned, read.m_nValue, read.m_bUnsigned);
    }
    if (!fits) {
        return signal != nullptr ? "The value must be a whole number" + range +
                                       " (the raw values of " + std::to_string(signal->m_nLength) +
                                       (signal->m_bSigned ? " signed" : " unsigned") + " bits)."
                                 : std::string(
                                       "The value must be a whole number from "
                                       "-9223372036854775808 to 18446744073709551615.");
    }
    // The pair being edited is skipped, so keeping its value is no duplicate. Comparing bits and
    // flag is exact, because each value has one representation.
    for (size_t i = 0; i < pairs.size(); ++i) {
        if (static_cast<int>(i) != index && pairs[i].m_nValue == read.m_nValue &&
            pairs[i].m_bUnsigned == read.m_bUnsigned) {
            return "The value " + FormatValueDescValue(read) + " already has a description.";
        }
    }
    if (text.find('"') != std::string_view::npos) {
        return "A value description cannot hold a double quote.";
    }
    read.m_szText.assign(text);
    pair = std::move(read);
    return {};
}

// The general name rules come first, then uniqueness among the tables. Entry index is skipped so a
// table may keep its own name, and the comparison is case-sensitive.
std::string ValueTableNameRefusal(const std::vector<CValueTableRecord>& tables, int index,
                                  std::string_view name) {
    std::string refusal = NameRefusal("value table", name);
    if (!refusal.empty()) return refusal;
    for (size_t i = 0; i < tables.size(); ++i) {
        if (static_cast<int>(i) != index && tables[i].m_szName == name) {
            return "A value table named " + std::string(name) + " already exists.";
        }
    }
    return {};
}

}  // namespace kestrel
