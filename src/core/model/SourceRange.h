#pragma once
// Where a record came from in the file it was read from: the bytes of its
// statement, from its keyword to its line end (included). A save that keeps
// the file's layout writes an unchanged record's statement back from there.

#include <cstdint>

namespace kestrel {

struct CSourceRange {
    uint32_t m_nOffset = 0;
    uint32_t m_nLength = 0;  // 0: the record came from no statement (made by an edit)

    bool Empty() const { return m_nLength == 0; }
    bool operator==(const CSourceRange&) const = default;
};

}  // namespace kestrel
