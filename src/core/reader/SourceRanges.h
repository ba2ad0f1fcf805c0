#pragma once
// Finding records' source ranges again from their marks (CSourceMark, in the
// model): a statement is cut again at its offset, as the reader cut the file.

#include <cstddef>
#include <memory>
#include <string_view>

#include "core/model/SourceRange.h"

namespace kestrel {

// Cuts statements of a file again as a reader of one policy cut them: a reader
// of its own, which looks at no model.
class CStatementCutter {
  public:
    explicit CStatementCutter(bool tolerant);
    ~CStatementCutter();
    CStatementCutter(const CStatementCutter&) = delete;
    CStatementCutter& operator=(const CStatementCutter&) = delete;
    bool Tolerant() const { return m_bTolerant; }
    // The range of the statement that starts at offset in bytes; empty where
    // none does.
    CSourceRange At(std::string_view bytes, size_t offset);

  private:
    struct CReader;
    bool m_bTolerant;
    std::unique_ptr<CReader> m_pReader;
};

// The cutter a reader gives the database's CSourceTable (RangeOf): one
// statement cut again, with a cutter made for it.
CSourceRange CutStatementAt(std::string_view bytes, size_t offset, bool tolerant);

// The ranges of many marks of one file (a save that keeps the layout asks for
// every record's), with one cutter for all. bytes must outlive it.
class CSourceRanges {
  public:
    CSourceRanges(const CSourceTable& table, std::string_view bytes);
    ~CSourceRanges();
    CSourceRanges(const CSourceRanges&) = delete;
    CSourceRanges& operator=(const CSourceRanges&) = delete;
    CSourceRange Of(CSourceMark mark) const;

  private:
    const CSourceTable& m_table;
    std::string_view m_bytes;
    std::unique_ptr<CStatementCutter> m_pCutter;
};

}  // namespace kestrel
