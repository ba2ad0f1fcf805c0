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

void CSourceTable::Add(ESourceKind kind, const void* owner, CSourceRange range) {
    const int k = static_cast<int>(kind);
    m_entries[k].push_back({owner, range});
    m_bSealed[k] = false;
}

void CSourceTable::Seal() const {
    for (int k = 0; k < static_cast<int>(ESourceKind::kCount); ++k) {
        if (m_bSealed[k]) continue;
        auto& entries = m_entries[k];
        std::stable_sort(entries.begin(), entries.end(), [](const CEntry& a, const CEntry& b) {
            return std::less<const void*>()(a.owner, b.owner);
        });
        if (LastHolds(k)) {
            // Of each owner's run, the last entry.
            auto out = entries.begin();
            for (auto it = entries.begin(); it != entries.end(); ++it) {
                if (it + 1 != entries.end() && (it + 1)->owner == it->owner) continue;
                *out++ = *it;
            }
            entries.erase(out, entries.end());
        }
        entries.shrink_to_fit();
        m_bSealed[k] = true;
    }
}

std::vector<CSourceRange> CSourceTable::Ranges(ESourceKind kind, const void* owner) const {
    Seal();
    const auto& entries = m_entries[static_cast<int>(kind)];
    const auto less = std::less<const void*>();
    auto it = std::lower_bound(entries.begin(), entries.end(), owner,
                               [&](const CEntry& e, const void* o) { return less(e.owner, o); });
    std::vector<CSourceRange> ranges;
    for (; it != entries.end() && it->owner == owner; ++it) ranges.push_back(it->range);
    return ranges;
}

CSourceRange CSourceTable::First(ESourceKind kind, const void* owner) const {
    const std::vector<CSourceRange> ranges = Ranges(kind, owner);
    return ranges.empty() ? CSourceRange() : ranges.front();
}

void CSourceTable::ReplaceFirst(ESourceKind kind, const void* owner, CSourceRange range) {
    auto& entries = m_entries[static_cast<int>(kind)];
    for (CEntry& entry : entries) {
        if (entry.owner == owner) {
            entry.range = range;
            return;
        }
    }
    Add(kind, owner, range);
}

void CSourceTable::Clear() {
    for (int k = 0; k < static_cast<int>(ESourceKind::kCount); ++k) {
        m_entries[k].clear();
        m_entries[k].shrink_to_fit();
        m_bSealed[k] = true;
    }
}

size_t CSourceTable::Bytes() const {
    size_t bytes = 0;
    for (const auto& entries : m_entries) bytes += entries.capacity() * sizeof(CEntry);
    return bytes;
}

}  // namespace kestrel
