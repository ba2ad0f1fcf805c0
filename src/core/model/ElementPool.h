#pragma once
// A pool of fixed-size blocks for the element classes. A large database holds
// hundreds of thousands of signals; taking them from big chunks (backed by
// huge pages where the system allows) instead of one heap allocation each
// makes reading a file several times cheaper in page faults and allocator work.
// Freed blocks are kept for reuse, not returned to the system.

#include <cstddef>
#include <mutex>
#include <vector>

namespace kestrel {

class CFixedPool {
  public:
    // Blocks of objectSize rounded up to alignment (a power of two, at least a
    // pointer's): the alignment of the class the pool serves.
    explicit CFixedPool(size_t objectSize, size_t alignment = alignof(std::max_align_t));
    ~CFixedPool();
    CFixedPool(const CFixedPool&) = delete;
    CFixedPool& operator=(const CFixedPool&) = delete;

    void* Allocate();
    void Free(void* block) noexcept;

  private:
    struct FreeBlock {
        FreeBlock* next;
    };
    std::mutex m_mutex;
    size_t m_nObjectSize;
    FreeBlock* m_pFree = nullptr;
    char* m_pCursor = nullptr;
    char* m_pEnd = nullptr;
    std::vector<void*> m_chunks;
};

}  // namespace kestrel
