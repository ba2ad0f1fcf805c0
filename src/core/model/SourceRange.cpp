/*
 * Records where each model record's statement lies in the file it was read from, packing that
 * place into a 4-byte CSourceMark. A mark is either a plain file offset, when cutting the file
 * there gives the range back, or a flagged index into m_kept for any other range. Per-kind entry
 * lists pair an owner's address with a mark: Add appends unsorted and clears the kind's sealed
 * flag, and the next lookup sorts that kind by owner. For kinds where the last statement holds,
 * that lookup also drops all but each owner's last entry. Attribute defaults sit in m_defaults,
 * sorted by the definition mark's value for binary search. RangeOf turns a mark back into a range,
 * using the cutter the reader installed for offset marks.
 */
#include "core/model/SourceRange.h"

#include <algorithm>
#include <functional>

namespace kestrel {

namespace {

// True for the two kinds whose later statement for an owner replaces the earlier one, so Seal
// keeps only the last entry of these kinds.
bool LastHolds(int kind) {
    return kind == static_cast<int>(ESourceKind::kValueDescs) ||
           kind == static_cast<int>(ESourceKind::kValueType);
}

}  // namespace

CSourceMark CSourceTable::Statement(CSourceRange range) {
    if (range.Empty()) return {};
    // An offset with the top bit set would read back as a kept index, so such a range is stored
    // whole instead; e.g. offset 0x80000010 becomes an Exact mark.
    if (range.m_nOffset >= CSourceMark::kKept) return Exact(range);
    return CSourceMark(range.m_nOffset);
}

CSourceMark CSourceTable::Exact(CSourceRange range) {
    if (range.Empty()) return {};
    m_kept.push_back(range);
    // The mark is the top bit plus the range's position in m_kept: the first Exact range gives
    // 0x80000000 and the third gives 0x80000002.
    return CSourceMark(CSourceMark::kKept | static_cast<uint32_t>(m_kept.size() - 1));
}

const void* CSourceTable::CEntry::Owner() const {
    // Rejoins the halves MakeEntry split off, so Owner() compares equal to the address that was
    // added.
    return reinterpret_cast<const void*>((static_cast<uintptr_t>(ownerHigh) << 32) | ownerLow);
}

CSourceTable::CEntry CSourceTable::MakeEntry(const void* owner, CSourceMark mark) {
    const auto bits = reinterpret_cast<uintptr_t>(owner);
    return {static_cast<uint32_t>(bits), static_cast<uint32_t>(bits >> 32), mark};
}

void CSourceTable::Add(ESourceKind kind, const void* owner, CSourceMark mark) {
    const int k = static_cast<int>(kind);
    m_entries[k].push_back(MakeEntry(owner, mark));
    // A new entry can break the owner order, so this kind must be sorted again before its next
    // lookup.
    m_bSealed[k] = false;
}

// Seal is const because the const lookups call it; m_entries and m_bSealed are mutable for that
// reason.
void CSourceTable::Seal() const {
    for (int k = 0; k < static_cast<int>(ESourceKind::kCount); ++k) {
        if (m_bSealed[k]) continue;
        auto& entries = m_entries[k];
        // stable_sort keeps one owner's entries in the order Add appended them, which Marks
        // promises and which the last-holds pass below relies on.
        std::stable_sort(entries.begin(), entries.end(), [](const CEntry& a, const CEntry& b) {
            return std::less<const void*>()(a.Owner(), b.Owner());
        });
        if (LastHolds(k)) {
            // Of each owner's run, the last entry.
            auto out = entries.begin();
            for (auto it = entries.begin(); it != entries.end(); ++it) {
                // An entry followed by another of the same owner is skipped, so only the last of
                // each run survives; e.g. an owner with VAL_ marks m1 then m2 keeps m2.
                if (it + 1 != entries.end() && (it + 1)->Owner() == it->Owner()) continue;
                *out++ = *it;
            }
            entries.erase(out, entries.end());
        }
        entries.shrink_to_fit();
        m_bSealed[k] = true;
    }
}

// A binary search on the sealed list finds the first entry not below owner, and the scan walks to
// the end of that owner's run; an owner with no entries gives an empty pair.
std::pair<const CSourceTable::CEntry*, const CSourceTable::CEntry*> CSourceTable::EntriesOf(
    ESourceKind kind, const void* owner) const {
    Seal();
    const auto& entries = m_entries[static_cast<int>(kind)];
    const auto less = std::less<const void*>();
    const CEntry* begin = entries.data();
    const CEntry* end = begin + entries.size();
    const CEntry* first = std::lower_bound(
        begin, end, owner, [&](const CEntry& e, const void* o) { return less(e.Owner(), o); });
    const CEntry* last = first;
    while (last != end && last->Owner() == owner) ++last;
    return {first, last};
}

std::vector<CSourceMark> CSourceTable::Marks(ESourceKind kind, const void* owner) const {
    const auto [first, last] = EntriesOf(kind, owner);
    std::vector<CSourceMark> marks;
    for (const CEntry* it = first; it != last; ++it) marks.push_back(it->mark);
    return marks;
}

CSourceMark CSourceTable::First(ESourceKind kind, const void* owner) const {
    const auto [first, last] = EntriesOf(kind, owner);
    return first != last ? first->mark : CSourceMark();
}

// Rewrites the owner's earliest added entry, since both the unsorted and the stably sorted lists
// keep that order; changing a mark in place keeps the owner order, so the sealed flag is left
// alone. An owner with no entry gets one added.
void CSourceTable::ReplaceFirst(ESourceKind kind, const void* owner, CSourceMark mark) {
    auto& entries = m_entries[static_cast<int>(kind)];
    for (CEntry& entry : entries) {
        if (entry.Owner() == owner) {
            entry.mark = mark;
            return;
        }
    }
    Add(kind, owner, mark);
}

// lower_bound on the raw mark value gives either the index of a matching definition or the place
// where inserting one keeps m_defaults sorted.
size_t CSourceTable::DefaultIndex(CSourceMark definition) const {
    const auto it = std::lower_bound(
        m_defaults.begin(), m_defaults.end(), definition.m_nValue,
        [](const auto& entry, uint32_t value) { return entry.first.m_nValue < value; });
    return static_cast<size_t>(it - m_defaults.begin());
}

// A definition made by an edit has an empty mark and nothing to key by, so it is ignored; a
// repeated definition overwrites its default, so the last one read holds.
void CSourceTable::SetDefault(CSourceMark definition, CSourceMark defaultStatement) {
    if (definition.Empty()) return;
    const size_t at = DefaultIndex(definition);
    if (at < m_defaults.size() && m_defaults[at].first == definition) {
        m_defaults[at].second = defaultStatement;
    } else {
        m_defaults.emplace(m_defaults.begin() + static_cast<ptrdiff_t>(at), definition,
                           defaultStatement);
    }
}

CSourceMark CSourceTable::DefaultOf(CSourceMark definition) const {
    if (definition.Empty()) return {};
    const size_t at = DefaultIndex(definition);
    return at < m_defaults.size() && m_defaults[at].first == definition ? m_defaults[at].second
                                                                        : CSourceMark();
}

// Kept ranges are checked against m_kept and against bytes, so bytes shorter than the range give
// an empty range rather than one past their end. Offset marks go to the cutter; with no cutter
// set, the result is empty.
CSourceRange CSourceTable::RangeOf(CSourceMark mark, std::string_view bytes) const {
    if (mark.Empty()) return {};
    if ((mark.m_nValue & CSourceMark::kKept) != 0) {
        const size_t index = mark.m_nValue & ~CSourceMark::kKept;
        if (index >= m_kept.size()) return {};
        const CSourceRange range = m_kept[index];
        if (static_cast<size_t>(range.m_nOffset) + range.m_nLength > bytes.size()) return {};
        return range;
    }
    return m_cut != nullptr ? m_cut(bytes, mark.m_nValue, m_bTolerant) : CSourceRange();
}

void CSourceTable::Compact() {
    for (auto& entries : m_entries) entries.shrink_to_fit();
    m_kept.shrink_to_fit();
    m_defaults.shrink_to_fit();
}

void CSourceTable::Clear() {
    for (int k = 0; k < static_cast<int>(ESourceKind::kCount); ++k) {
        m_entries[k].clear();
        m_entries[k].shrink_to_fit();
        // Empty lists need no sort, so every kind is marked sealed.
        m_bSealed[k] = true;
    }
    m_kept.clear();
    m_kept.shrink_to_fit();
    m_defaults.clear();
    m_defaults.shrink_to_fit();
    m_bTolerant = false;
}

// Counts capacity rather than size, so spare room that Compact would release is included.
size_t CSourceTable::Bytes() const {
    size_t bytes = sizeof(*this);
    for (const auto& entries : m_entries) bytes += entries.capacity() * sizeof(CEntry);
    bytes += m_kept.capacity() * sizeof(CSourceRange);
    bytes += m_defaults.capacity() * sizeof(m_defaults[0]);
    return bytes;
}

}  // namespace kestrel
