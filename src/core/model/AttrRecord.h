#pragma once
// Attribute definitions and values, environment variables and value tables.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/SourceRange.h"

namespace kestrel {

enum EAttrValueType : int {
    kAttrUnknown = 0,
    kAttrString = 1,
    kAttrEnum = 2,
    kAttrFloat = 3,
    kAttrInt = 4,
    kAttrHex = 5,
};

// One slot of an attribute record: the default or the value. Which member is
// meaningful follows the record's value type: STRING m_text, ENUM/INT/HEX m_int
// (an ENUM holds the index of its value name, or kEnumTextOnly), FLOAT m_float
// (and in m_text the text as read when the double could not hold it). INT and HEX hold
// whole numbers from -2^63 to 2^64 - 1: m_bUnsigned marks the values above
// INT64_MAX, whose bits m_int holds (see ParseIntegerWide in text/Numbers.h).
// The index of an ENUM default whose text names none of the values: the slot
// keeps that text in m_text.
inline constexpr int64_t kEnumTextOnly = -1;

struct CAttrSlot {
    std::string m_text;
    int64_t m_int = 0;
    bool m_bUnsigned = false;
    double m_float = 0.0;

    bool operator==(const CAttrSlot&) const = default;
};

// The texts of a definition's range bounds that the model does not hold
// exactly (a FLOAT bound past the double's range, an INT bound written in
// float notation or past 64 bits), as the file wrote them; the others empty.
struct CAttrRangeTexts {
    std::string m_szMin;
    std::string m_szMax;
};

// An attribute definition. m_value is the network value of a network
// definition (values of other definitions are CAttrValue below). The
// enumeration names are shared between a definition and its copies, since
// values never change them.
struct CAttrRecord {
    int m_bValueSet = 0;
    // The statement it came from: a definition's "BA_DEF_" (a value's "BA_");
    // empty when made by an edit. A definition's "BA_DEF_DEF_" is in the
    // database's m_sources (DefaultOf).
    CSourceMark m_source;
    std::string m_szName;
    int m_nValueType = kAttrUnknown;
    // m_nMin and m_nMax above INT64_MAX (as CAttrSlot::m_bUnsigned); here to
    // fill the bytes after m_nValueType.
    bool m_bMinUnsigned = false;
    bool m_bMaxUnsigned = false;
    std::string m_szTypeName;
    int64_t m_nMin = 0;  // INT, HEX
    int64_t m_nMax = 0;
    double m_dMin = 0.0;  // FLOAT
    double m_dMax = 0.0;
    std::shared_ptr<std::vector<std::string>> m_pEnumValues;  // ENUM names, may be null
    std::shared_ptr<const CAttrRangeTexts> m_pRangeTexts;     // may be null
    CAttrSlot m_default;
    CAttrSlot m_value;

    int EnumCount() const { return m_pEnumValues ? static_cast<int>(m_pEnumValues->size()) : 0; }
    const std::string* EnumName(int64_t index) const;
    bool SameContent(const CAttrRecord& other) const;
};

// An attribute value of the network, a node, a message or a signal: the
// definition it was made from and the value's own slot. The definition is
// shared by every value made from it and never changed: a value holds the
// definition as it was when the value was made (an edit of a definition
// gives its values a new one, see PlanAttrDefinitionEdit). The shared record's
// value slot, value flag and source mark are empty: a value has its own.
class CAttrValue {
  public:
    CAttrValue() = default;
    // A value made as a copy of record (a definition, or a record that stands
    // for a value): record's value slot, value flag and source mark become
    // the value's own. Each such value shares a new copy of the definition;
    // values of one definition made together share one (the next constructor).
    CAttrValue(const CAttrRecord& record);  // NOLINT(google-explicit-constructor)
    // The same with the definition already shared (ShareDefinition(record)).
    CAttrValue(std::shared_ptr<const CAttrRecord> shared, const CAttrRecord& record);

    // The definition the value was made from; an empty record for a value
    // made by the default constructor.
    const CAttrRecord& Def() const;
    const std::string& Name() const { return Def().m_szName; }
    int ValueType() const { return Def().m_nValueType; }
    const std::shared_ptr<const CAttrRecord>& SharedDef() const { return m_pDef; }
    // The record the value stands for: the definition with the value's slot,
    // flag and source mark.
    CAttrRecord Record() const;
    bool SameContent(const CAttrValue& other) const;

    int m_bValueSet = 0;
    CSourceMark m_source;  // the value's "BA_" statement; empty when made by an edit
    CAttrSlot m_value;

  private:
    std::shared_ptr<const CAttrRecord> m_pDef;
};

// The definition part of a record or value, for code that takes either
// (both have m_bValueSet, m_value and m_source of their own).
inline const CAttrRecord& DefinitionOf(const CAttrRecord& record) {
    return record;
}
inline const CAttrRecord& DefinitionOf(const CAttrValue& value) {
    return value.Def();
}

// The part of definition record that values share: a copy without its value
// slot, value flag and source mark.
std::shared_ptr<const CAttrRecord> ShareDefinition(const CAttrRecord& record);

int ClassifyValueType(std::string_view keyword);
void SetAttrValue(CAttrRecord& record, std::string_view text);
void SetAttrValue(CAttrValue& value, std::string_view text);
void SetAttrDefault(CAttrRecord& record, std::string_view text);
// Texts shown to the user, in the model's 8-bit code page.
std::string FormatRange(const CAttrRecord& record);
std::string FormatValue(const CAttrRecord& record);
std::string FormatValue(const CAttrValue& value);
// The text of slot, read as def's value type says (as FormatValue).
std::string FormatAttrSlot(const CAttrRecord& def, const CAttrSlot& slot);
std::string FormatDefault(const CAttrRecord& record);

struct CEnvVarRecord {
    int64_t m_nId = 0;
    std::string m_szName;
    int64_t m_nType = 0;
    double m_dMin = 0.0;
    double m_dMax = 0.0;
    std::string m_szUnit;
    double m_dInitial = 0.0;
    // A number a double cannot hold (1E+400), as the file gave it; empty for
    // every number the double above holds. Written back in its place.
    std::string m_szMinText;
    std::string m_szMaxText;
    std::string m_szInitialText;
    std::string m_szAccessType;
    std::string m_szAccessNodes;  // the rest of the "EV_" line, final semicolon included
    std::string m_szValueDescs;
    int m_bHasValueDescs = 0;

    bool operator==(const CEnvVarRecord&) const = default;
};

struct CValueTableRecord {
    std::string m_szName;
    std::string m_szText;  // number and quoted-text pairs as written, no final semicolon

    bool operator==(const CValueTableRecord&) const = default;
};

}  // namespace kestrel
