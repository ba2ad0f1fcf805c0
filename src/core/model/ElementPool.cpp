/*
 * Hands out fixed-size blocks, reusing freed blocks first and otherwise cutting them one after
 * another from 2 MiB chunks, all under one mutex. Chunks go back to the system only when the pool
 * is destroyed.
 */
#include "core/model/ElementPool.h"

#include <sys/mman.h>

#include <cstdlib>
#include <new>

namespace kestrel {

namespace {
constexpr size_t kChunkSize = size_t{2} << 20;  // one huge page
}  // namespace

CFixedPool::CFixedPool(size_t objectSize, size_t alignment)
    : m_nObjectSize((objectSize + alignment - 1) / alignment * alignment) {}

CFixedPool::~CFixedPool() {
    for (void* chunk : m_chunks) std::free(chunk);
}

void* CFixedPool::Allocate() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_pFree) {
        FreeBlock* block = m_pFree;
        m_pFree = block->next;
        return block;
    }
    // When the current chunk has less than one block left, that tail is abandoned and a fresh
    // chunk is started.
    if (m_pCursor == nullptr || static_cast<size_t>(m_pEnd - m_pCursor) < m_nObjectSize) {
        void* chunk = std::aligned_alloc(kChunkSize, kChunkSize);
        if (!chunk) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
        madvise(chunk, kChunkSize, MADV_HUGEPAGE);
#endif
        m_chunks.push_back(chunk);
        m_pCursor = static_cast<char*>(chunk);
        m_pEnd = m_pCursor + kChunkSize;
    }
    void* block = m_pCursor;
    m_pCursor += m_nObjectSize;
    return block;
}

void CFixedPool::Free(void* block) noexcept {
    if (!block) return;
    std::lock_guard<std::mutex> lock(m_mutex);
    // A freed block's own first bytes hold the next-free link, which is why blocks must be at
    // least a pointer in size.
    auto* freed = static_cast<FreeBlock*>(block);
    freed->next = m_pFree;
    m_pFree = freed;
}

}  // namespace kestrel
