#pragma once
// Editing attribute values, attribute definitions, value descriptions and
// value tables. What a user types is read and checked here; an edit is
// planned as the records it leaves behind, so that the program's commands
// only store the planned records and the ones they replace.
//
// Every check returns the text the user is shown when the input is refused,
// or an empty text when it is accepted.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/AttrRecord.h"

namespace kestrel {

class CDBCFileOperate;
class CDBCElementBase;
class CSIGData;

// The object type an attribute definition is made for.
enum EAttrObject : int {
    kAttrNetwork = 0,
    kAttrNode = 1,
    kAttrMessage = 2,
    kAttrSignal = 3,
};

std::vector<CAttrRecord>& AttrDefinitions(CDBCFileOperate& db, EAttrObject object);
const std::vector<CAttrRecord>& AttrDefinitions(const CDBCFileOperate& db, EAttrObject object);
// The definition of that name in object's list (first match), or null.
const CAttrRecord* FindAttrDefinition(const CDBCFileOperate& db, EAttrObject object,
                                      std::string_view name);
// The own attribute values of a node, message or signal; null for other elements.
std::vector<CAttrValue>* OwnAttrValues(CDBCElementBase& element);

// An INT, HEX or FLOAT range limits the values unless it is 0 to 0, the
// file format's way of writing "no limit".
bool HasAttrRange(const CAttrRecord& def);

// Reads a value (or default) typed for definition def into slot. INT takes a
// decimal whole number, HEX a decimal one or 0x followed by hex digits, both
// within the range; FLOAT a number within the range; STRING any text without
// a double quote; ENUM one of its value names, as written.
[[nodiscard]] std::string ParseAttrInput(const CAttrRecord& def, std::string_view text,
                                         CAttrSlot& slot);
// The text an editor of slot starts with: what ParseAttrInput reads back to
// the same slot (ENUM the value's name, FLOAT a text that keeps the double).
std::string AttrInputText(const CAttrRecord& def, const CAttrSlot& slot);

// Own values of a node, message or signal. SetOwnValue gives the record at
// index (one of values, an own value of def) the value slot, or with index
// -1 appends a value of def. ResetOwnValue removes every own value named
// name; false when there was none.
void SetOwnValue(std::vector<CAttrValue>& values, const CAttrRecord& def, int index,
                 const CAttrSlot& slot);
bool ResetOwnValue(std::vector<CAttrValue>& values, std::string_view name);

// The network value of the network definition at defIndex: kept in the
// definition and in every network value record of its name (the file's
// lines). Setting it without such a record appends one; resetting removes
// them all and leaves the definition without a value.
void SetNetworkValue(CDBCFileOperate& db, size_t defIndex, const CAttrSlot& slot);
bool ResetNetworkValue(CDBCFileOperate& db, size_t defIndex);

// A definition as the definition dialog gives it: texts as typed.
struct CAttrDefInput {
    std::string m_szName;
    int m_nValueType = kAttrInt;
    std::string m_szMin;  // INT, HEX, FLOAT
    std::string m_szMax;
    std::vector<std::string> m_vecEnumNames;  // ENUM, in order
    std::string m_szDefault;
};

// The input that shows def in the dialog.
CAttrDefInput AttrDefInputOf(const CAttrRecord& def);

// Builds the definition record of input for object's list, where it replaces
// the definition at index (-1: a new one). Refuses a name that NameRefusal
// refuses or that another definition of the list has, a range that is not
// two numbers of the type with the lower first, ENUM names that are missing,
// repeated or hold a comma or double quote, and a default that the new
// definition would refuse.
[[nodiscard]] std::string BuildAttrDefinition(const CDBCFileOperate& db, EAttrObject object,
                                              int index, const CAttrDefInput& input,
                                              CAttrRecord& def);

// Where values of an attribute live: the own values of one element, or with
// a null element the network value records.
struct CAttrValueHolder {
    CDBCElementBase* m_pElement = nullptr;
    std::vector<CAttrValue> m_vecValues;  // the values after the edit
};

// An edit of one definition list and of every value it changes.
struct CAttrDefPlan {
    std::vector<CAttrRecord> m_vecDefinitions;   // object's whole list after the edit
    std::vector<CAttrValueHolder> m_vecHolders;  // only the holders whose values change
};

// Plans the edit of object's definition at index: replaced by def (index -1:
// def appended), or removed with every value of it (def null). A replacing
// definition renames every value of the old name and carries each value over
// to its type and range; a value that no longer fits refuses the edit, and
// the text names the element that holds it.
[[nodiscard]] std::string PlanAttrDefinitionEdit(const CDBCFileOperate& db, EAttrObject object,
                                                 int index, const CAttrRecord* def,
                                                 CAttrDefPlan& plan);
// The number of values of object's definition at index (they go with it when
// it is deleted).
size_t CountAttrValues(const CDBCFileOperate& db, EAttrObject object, size_t index);

// One pair of a value description or value table.
struct CValueDesc {
    int64_t m_nValue = 0;
    bool m_bUnsigned = false;  // m_nValue holds the bits of a value above INT64_MAX
    std::string m_szText;

    bool operator==(const CValueDesc&) const = default;
};

// Reads the pairs of a stored value-description or value-table text (whole
// numbers, each with a double-quoted text). False when the text is not such
// a run of pairs; pairs then holds those read before the fault.
[[nodiscard]] bool ParseValueDescs(std::string_view text, std::vector<CValueDesc>& pairs);
// The text the file holds for pairs, in their order: a signal's starts with
// a blank (it follows the signal name), a value table's does not; each pair
// is followed by one blank.
std::string FormatValueDescs(const std::vector<CValueDesc>& pairs, bool leadingBlank);
std::string FormatValueDescValue(const CValueDesc& pair);

// Reads one pair as typed: for a signal, a whole number its raw bits can
// hold (its length and sign); for a value table (signal null) any 64-bit
// whole number; a text without a double quote. The value must not be the
// value of another pair of pairs than the one at index (-1: a new pair).
[[nodiscard]] std::string ParseValueDesc(const CSIGData* signal,
                                         const std::vector<CValueDesc>& pairs, int index,
                                         std::string_view value, std::string_view text,
                                         CValueDesc& pair);

// A new name for the value table at index of tables (-1: a new table).
[[nodiscard]] std::string ValueTableNameRefusal(const std::vector<CValueTableRecord>& tables,
                                                int index, std::string_view name);

}  // namespace kestrel
