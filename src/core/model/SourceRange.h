#pragma once
// Where a record came from in the file it was read from: the bytes of its
// statement, from its keyword to its line end (included). A save that keeps
// the file's layout writes an unchanged record's statement back from there.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kestrel {

struct CSourceRange {
    uint32_t m_nOffset = 0;
    uint32_t m_nLength = 0;  // 0: the record came from no statement (made by an edit)

    bool Empty() const { return m_nLength == 0; }
    bool operator==(const CSourceRange&) const = default;
};

// Statements an element has at most a few of, and records without a place of
// their own: their ranges are kept beside the elements rather than in each,
// so that a signal without a comment holds no comment range. The owner is
// the element (the database for the network and its lists); an owner's
// ranges of one kind are in the order of its records.
enum class ESourceKind : uint8_t {
    kComment,       // "CM_": first comment, then the further ones
    kValueDescs,    // a signal's "VAL_" (the last one read holds)
    kValueType,     // a signal's "SIG_VALTYPE_" (the last one read holds)
    kTransmitters,  // a message's "BO_TX_BU_" lines
    kMuxValues,     // a signal's "SG_MUL_VAL_" lines, as m_vecMuxValues
    kEnvVar,        // the database's "EV_" lines, as m_vecEnvVars
    kValueTable,    // the database's "VAL_TABLE_" lines, as m_vecValueTables
    kSignalGroup,   // the database's "SIG_GROUP_" lines, as m_vecSignalGroups
    kCount,
};

class CSourceTable {
  public:
    // Records a statement of that owner after those recorded before.
    void Add(ESourceKind kind, const void* owner, CSourceRange range);
    // The owner's ranges of that kind, in the order of its records.
    std::vector<CSourceRange> Ranges(ESourceKind kind, const void* owner) const;
    // The first of them, or an empty range.
    CSourceRange First(ESourceKind kind, const void* owner) const;
    // Replaces the owner's first range of that kind (a first comment that was
    // empty gives way to the next one, as in the model).
    void ReplaceFirst(ESourceKind kind, const void* owner, CSourceRange range);
    void Clear();
    // Bytes held, for measurements.
    size_t Bytes() const;

  private:
    struct CEntry {
        const void* owner;
        CSourceRange range;
    };
    // Sorts the entries by owner once reading is done, keeping each owner's in
    // order; of a kind where the last statement holds, only the last is kept.
    void Seal() const;
    mutable std::vector<CEntry> m_entries[static_cast<int>(ESourceKind::kCount)];
    mutable bool m_bSealed[static_cast<int>(ESourceKind::kCount)] = {};
};

}  // namespace kestrel
