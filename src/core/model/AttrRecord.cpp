/*
 * Builds, compares and shares attribute definitions and values, and converts their slots to and
 * from text. Two private helpers hold every per-type rule. SetSlot reads text into a slot, and
 * FormatSlot turns a slot back into text. The public setters and formatters only pick the slot and
 * the definition to read it by. A CAttrValue keeps only its own slot, flag and source mark, so its
 * value type and enum names always come from Def(). Values read an ENUM as a number, while
 * defaults read it as a name.
 */
#include "core/model/AttrRecord.h"

#include <cmath>

#include "core/text/Numbers.h"

namespace kestrel {

const std::string* CAttrRecord::EnumName(int64_t index) const {
    // A null name list, or any index outside 0 to size - 1, gives null; for example, index 3 with
    // three names. FormatSlot then falls back to the slot's text or number.
    if (!m_pEnumValues || index < 0 || index >= static_cast<int64_t>(m_pEnumValues->size())) {
        return nullptr;
    }
    return &(*m_pEnumValues)[static_cast<size_t>(index)];
}

bool CAttrRecord::SameContent(const CAttrRecord& other) const {
    // A null name list and an empty one count as equal. Otherwise the lists are compared by
    // content, not by pointer.
    const bool enumsEqual =
        (EnumCount() == 0 && other.EnumCount() == 0) ||
        (m_pEnumValues && other.m_pEnumValues && *m_pEnumValues == *other.m_pEnumValues);
    return m_bValueSet == other.m_bValueSet && m_szName == other.m_szName &&
           m_nValueType == other.m_nValueType && m_szTypeName == other.m_szTypeName &&
           m_nMin == other.m_nMin && m_nMax == other.m_nMax &&
           m_bMinUnsigned == other.m_bMinUnsigned && m_bMaxUnsigned == other.m_bMaxUnsigned &&
           m_dMin == other.m_dMin && m_dMax == other.m_dMax && enumsEqual &&
           m_default == other.m_default && m_value == other.m_value;
}

std::shared_ptr<const CAttrRecord> ShareDefinition(const CAttrRecord& record) {
    auto shared = std::make_shared<CAttrRecord>(record);
    // The value parts are cleared so that no value sharing this copy carries the definition's own
    // network value.
    shared->m_bValueSet = 0;
    shared->m_source = CSourceMark();
    shared->m_value = CAttrSlot();
    return shared;
}

// ShareDefinition copies record and leaves it unchanged, so the value's slot, flag and source mark
// can still be taken from record afterwards.
CAttrValue::CAttrValue(const CAttrRecord& record) : CAttrValue(ShareDefinition(record), record) {}

CAttrValue::CAttrValue(std::shared_ptr<const CAttrRecord> shared, const CAttrRecord& record)
    : m_bValueSet(record.m_bValueSet),
      m_source(record.m_source),
      m_value(record.m_value),
      m_pDef(std::move(shared)) {}

const CAttrRecord& CAttrValue::Def() const {
    // A value made by the default constructor has a null m_pDef. It returns this empty record
    // instead, whose kAttrUnknown type makes the setters do nothing and the formatters return
    // empty text.
    static const CAttrRecord kNone;
    return m_pDef ? *m_pDef : kNone;
}

CAttrRecord CAttrValue::Record() const {
    CAttrRecord record = Def();
    record.m_bValueSet = m_bValueSet;
    record.m_source = m_source;
    record.m_value = m_value;
    return record;
}

bool CAttrValue::SameContent(const CAttrValue& other) const {
    // The source mark is not compared. Definitions match when they share one pointer or have the
    // same content.
    if (m_bValueSet != other.m_bValueSet || !(m_value == other.m_value)) return false;
    return m_pDef == other.m_pDef || Def().SameContent(other.Def());
}

int ClassifyValueType(std::string_view keyword) {
    if (keyword == "STRING") return kAttrString;
    if (keyword == "ENUM") return kAttrEnum;
    if (keyword == "FLOAT") return kAttrFloat;
    if (keyword == "INT") return kAttrInt;
    if (keyword == "HEX") return kAttrHex;
    return kAttrUnknown;
}

namespace {

// Fills one slot from a text as the record's value type says.
void SetSlot(const CAttrRecord& record, CAttrSlot& slot, std::string_view text, bool enumByName) {
    switch (record.m_nValueType) {
        case kAttrString:
            slot.m_text.assign(text);
            break;
        case kAttrEnum:
            // With enumByName and no names to match against, the slot is left exactly as it was.
            if (enumByName && record.EnumCount() == 0) {
                break;  // no values to name: the index stays
            }
            if (enumByName) {
                // A text that names none of the values is kept as written,
                // with the index -1, so that it is shown and saved as it was.
                slot.m_int = kEnumTextOnly;
                slot.m_text.assign(text);
                for (int i = 0; i < record.EnumCount(); ++i) {
                    if ((*record.m_pEnumValues)[static_cast<size_t>(i)] == text) {
                        slot.m_int = i;
                        slot.m_text.clear();
                        break;
                    }
                }
            } else {
                // A value's ENUM text is read as an index. It is not checked against the name
                // count, so FormatSlot prints any unnamed index as its number.
                slot.m_int = ParseAtol(text);
            }
            break;
        case kAttrFloat:
            slot.m_float = ParseAtof(text);
            if (std::isfinite(slot.m_float)) {
                // This clears any text left from an earlier unreadable number, so a finite value
                // is always written from m_float.
                slot.m_text.clear();
            } else {
                slot.m_text.assign(text);  // written back as read (1E+481)
            }
            break;
        case kAttrInt:
        case kAttrHex:
            slot.m_int = ParseAtolWide(text, &slot.m_bUnsigned);
            break;
        default:
            break;
    }
}

std::string FormatSlot(const CAttrRecord& record, const CAttrSlot& slot) {
    switch (record.m_nValueType) {
        case kAttrString:
            return slot.m_text;
        case kAttrEnum: {
            // kEnumTextOnly is -1, which EnumName rejects, so the name lookup fails and control
            // reaches the text-only case below.
            const std::string* name = record.EnumName(slot.m_int);
            if (name) return *name;
            if (slot.m_int == kEnumTextOnly) return slot.m_text;
            return FormatInt(slot.m_int);  // a number the list does not name
        }
        case kAttrFloat:
            return FormatFixed6(slot.m_float);
        case kAttrInt:
        case kAttrHex:
            return FormatWideInt(slot.m_int, slot.m_bUnsigned);
        default:
            return {};
    }
}

}  // namespace

void SetAttrValue(CAttrRecord& record, std::string_view text) {
    // A record of unknown type is left untouched and is not marked as holding a value.
    if (record.m_nValueType < kAttrString || record.m_nValueType > kAttrHex) return;
    SetSlot(record, record.m_value, text, false);
    record.m_bValueSet = 1;
}

void SetAttrValue(CAttrValue& value, std::string_view text) {
    const CAttrRecord& def = value.Def();
    if (def.m_nValueType < kAttrString || def.m_nValueType > kAttrHex) return;
    SetSlot(def, value.m_value, text, false);
    value.m_bValueSet = 1;
}

// Defaults match ENUM names, and m_bValueSet stays as it was, since it concerns only m_value.
void SetAttrDefault(CAttrRecord& record, std::string_view text) {
    SetSlot(record, record.m_default, text, true);
}

std::string FormatRange(const CAttrRecord& record) {
    switch (record.m_nValueType) {
        case kAttrEnum: {
            std::string out;
            // Each name is followed by one blank; for example, names A and B give "A B ".
            for (int i = 0; i < record.EnumCount(); ++i) {
                out += (*record.m_pEnumValues)[static_cast<size_t>(i)];
                out += ' ';
            }
            return out;
        }
        case kAttrFloat:
            return "Min:" + FormatFixed6(record.m_dMin) + " ~ Max:" + FormatFixed6(record.m_dMax);
        case kAttrInt:
        case kAttrHex:
            return "Min:" + FormatWideInt(record.m_nMin, record.m_bMinUnsigned) +
                   " ~ Max:" + FormatWideInt(record.m_nMax, record.m_bMaxUnsigned);
        default:
            return {};
    }
}

std::string FormatValue(const CAttrRecord& record) {
    return FormatSlot(record, record.m_value);
}

std::string FormatValue(const CAttrValue& value) {
    return FormatSlot(value.Def(), value.m_value);
}

// Formats a slot held outside the record, read with def's type and enum names.
std::string FormatAttrSlot(const CAttrRecord& def, const CAttrSlot& slot) {
    return FormatSlot(def, slot);
}

std::string FormatDefault(const CAttrRecord& record) {
    return FormatSlot(record, record.m_default);
}

}  // namespace kestrel
