#include "core/model/SourceRange.h"

#include <algorithm>
#include <functional>

namespace kestrel {

namespace {

bool LastHolds(int kind) {
    return kind == static_cast<int>(ESourceKind::kValueDescs) ||
           kind == static_cast<int>(ESourceKind::kValueType);
}

}  // namespace

CSourceMark CSourceTable::Statement(CSourceRange range) {
    if (range.Empty()) return {};
    if (range.m_nOffset >= CSourceMark::kKept) return Exact(range);
    return CSourceMark(range.m_nOffset);
}

CSourceMark CSourceTable::Exact(CSourceRange range) {
    if (range.Empty()) return {};
    m_kept.push_back(range);
    return CSourceMark(CSourceMark::kKept | static_cast<uint32_t>(m_kept.size() - 1));
}

const void* CSourceTable::CEntry::Owner() const {
    return reinterpret_cast<const void*>((static_cast<uintptr_t>(ownerHigh) << 32) | ownerLow);
}

CSourceTable::CEntry CSourceTable::MakeEntry(const void* owner, CSourceMark mark) {
    const auto bits = reinterpret_cast<uintptr_t>(owner);
    return {static_cast<uint32_t>(bits), static_cast<uint32_t>(bits >> 32), mark};
}

void CSourceTable::Add(ESourceKind kind, const void* owner, CSourceMark mark) {
    const int k = static_cast<int>(kind);
    m_entries[k].push_back(MakeEntry(owner, mark));
    m_bSealed[k] = false;
}

void CSourceTable::Seal() const {
    for (int k = 0; k < static_cast<int>(ESourceKind::kCount); ++k) {
        if (m_bSealed[k]) continue;
        auto& entries = m_entries[k];
        std::stable_sort(entries.begin(), entries.end(), [](const CEntry& a, const CEntry& b) {
            return std::less<const void*>()(a.Owner(), b.Owner());
        });
        if (LastHolds(k)) {
            // Of each owner's run, the last entry.
            auto out = entries.begin();
            for (auto it = entries.begin(); it != entries.end(); ++it) {
                if (it + 1 != entries.end() && (it + 1)->Owner() == it->Owner()) continue;
                *out++ = *it;
            }
            entries.erase(out, entries.end());
        }
        entries.shrink_to_fit();
        m_bSealed[k] = true;
    }
}

std::vector<CSourceMark> CSourceTable::Marks(ESourceKind kind, const void* owner) const {
    Seal();
    const auto& entries = m_entries[static_cast<int>(kind)];
    const auto less = std::less<const void*>();
    auto it = std::lower_bound(entries.begin(), entries.end(), owner,
                               [&](const CEntry& e, const void* o) { return less(e.Owner(), o); });
    std::vector<CSourceMark> marks;
    for (; it != entries.end() && it->Owner() == owner; ++it) marks.push_back(it->mark);
    return marks;
}

CSourceMark CSourceTable::First(ESourceKind kind, const void* owner) const {
    const std::vector<CSourceMark> marks = Marks(kind, owner);
    return marks.empty() ? CSourceMark() : marks.front();
}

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

void CSourceTable::SetDefault(CSourceMark definition, CSourceMark defaultStatement) {
    if (definition.Empty()) return;
    for (auto& [def, statement] : m_defaults) {
        if (def == definition) {
            statement = defaultStatement;
            return;
        }
    }
    m_defaults.emplace_back(definition, defaultStatement);
}

CSourceMark CSourceTable::DefaultOf(CSourceMark definition) const {
    if (definition.Empty()) return {};
    for (const auto& [def, statement] : m_defaults) {
        if (def == definition) return statement;
    }
    return {};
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
        m_bSealed[k] = true;
    }
    m_kept.clear();
    m_kept.shrink_to_fit();
    m_defaults.clear();
    m_defaults.shrink_to_fit();
    m_bTolerant = false;
}

size_t CSourceTable::Bytes() const {
    size_t bytes = sizeof(*this);
    for (const auto& entries : m_entries) bytes += entries.capacity() * sizeof(CEntry);
    bytes += m_kept.capacity() * sizeof(CSourceRange);
    bytes += m_defaults.capacity() * sizeof(m_defaults[0]);
    return bytes;
}

}  // namespace kestrel
