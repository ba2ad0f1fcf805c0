#pragma once
// Where a record came from in the file it was read from: the bytes of its
// statement, from its keyword to its line end (included). A save that keeps
// the file's layout writes an unchanged record's statement back from there.
//
// A large file has millions of statements, so a record keeps only where its
// statement starts (CSourceMark, 4 bytes); where it ends is found again from
// the file's bytes, by cutting the statement there as the reader cut it
// (CSourceTable::RangeOf; for many marks CSourceRanges, core/reader).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace kestrel {

struct CSourceRange {
    uint32_t m_nOffset = 0;
    uint32_t m_nLength = 0;  // 0: the record came from no statement (made by an edit)

    bool Empty() const { return m_nLength == 0; }
    bool operator==(const CSourceRange&) const = default;
};

// Cuts the statement that starts at offset in bytes as the reader cut the
// file (tolerant: the tolerant reader). The reader gives the table its cutter
// when it reads: the model knows no grammar.
using CStatementCut = CSourceRange (*)(std::string_view bytes, size_t offset, bool tolerant);

// What a record keeps of its statement: where it starts in the file, or (for
// the few ranges that cutting the file there would not give) the number of
// its range in the database's CSourceTable. Empty for a record made by an edit.
class CSourceMark {
  public:
    CSourceMark() = default;
    bool Empty() const { return m_nValue == kNone; }
    bool operator==(const CSourceMark&) const = default;

  private:
    friend class CSourceTable;
    friend class CSourceRanges;
    static constexpr uint32_t kNone = 0xFFFFFFFFu;
    static constexpr uint32_t kKept = 0x80000000u;  // the rest: an index into m_kept
    explicit CSourceMark(uint32_t value) : m_nValue(value) {}
    uint32_t m_nValue = kNone;
};

// Statements an element has at most a few of, and records without a place of
// their own: their marks are kept beside the elements rather than in each,
// so that a signal without a comment holds no comment mark. The owner is
// the element (the database for the network and its lists); an owner's
// marks of one kind are in the order of its records.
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
    // Marks, as the reader makes them. Statement: range is what cutting the
    // file at its offset gives. Exact: any other range, kept whole.
    CSourceMark Statement(CSourceRange range);
    CSourceMark Exact(CSourceRange range);
    // How the file was cut: by the tolerant reader or the strict one, and
    // what cuts a statement again.
    void SetTolerant(bool tolerant) { m_bTolerant = tolerant; }
    bool Tolerant() const { return m_bTolerant; }
    void SetCutter(CStatementCut cut) { m_cut = cut; }
    // The range mark stands for in bytes, the file the database was read
    // from (empty for an empty mark, or bytes that are not that file's).
    // Each call cuts the statement again: for many marks use CSourceRanges
    // (core/reader/SourceRanges.h).
    CSourceRange RangeOf(CSourceMark mark, std::string_view bytes) const;

    // Records a statement of that owner after those recorded before.
    void Add(ESourceKind kind, const void* owner, CSourceMark mark);
    // The owner's marks of that kind, in the order of its records.
    std::vector<CSourceMark> Marks(ESourceKind kind, const void* owner) const;
    // The first of them, or an empty mark.
    CSourceMark First(ESourceKind kind, const void* owner) const;
    // Replaces the owner's first mark of that kind (a first comment that was
    // empty gives way to the next one, as in the model).
    void ReplaceFirst(ESourceKind kind, const void* owner, CSourceMark mark);

    // An attribute definition's "BA_DEF_DEF_", by the definition's own mark
    // (a definition made by an edit has none; the last default read holds).
    void SetDefault(CSourceMark definition, CSourceMark defaultStatement);
    CSourceMark DefaultOf(CSourceMark definition) const;

    // Drops what reading left over (the table's spare room).
    void Compact();
    void Clear();
    // Bytes held, for measurements.
    size_t Bytes() const;

  private:
    // The owner's address in two halves: 12 bytes an entry, not 16.
    struct CEntry {
        uint32_t ownerLow;
        uint32_t ownerHigh;
        CSourceMark mark;
        const void* Owner() const;
    };
    static CEntry MakeEntry(const void* owner, CSourceMark mark);
    // The owner's entries of that kind (sealed).
    std::pair<const CEntry*, const CEntry*> EntriesOf(ESourceKind kind, const void* owner) const;
    // Sorts the entries by owner once reading is done, keeping each owner's in
    // order; of a kind where the last statement holds, only the last is kept.
    void Seal() const;
    mutable std::vector<CEntry> m_entries[static_cast<int>(ESourceKind::kCount)];
    mutable bool m_bSealed[static_cast<int>(ESourceKind::kCount)] = {};
    std::vector<CSourceRange> m_kept;  // the ranges of Exact marks
    // Definition and default marks, in the order of the definitions' marks.
    std::vector<std::pair<CSourceMark, CSourceMark>> m_defaults;
    size_t DefaultIndex(CSourceMark definition) const;  // where it is or goes
    bool m_bTolerant = false;
    CStatementCut m_cut = nullptr;
};

}  // namespace kestrel
