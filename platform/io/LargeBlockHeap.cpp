#include "platform/io/LargeBlockHeap.h"

#include <malloc.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

namespace platform::io {

void PrepareHeapForLargeBlocks() {
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 128 << 20);
    // The heap is grown by a block that is given back at once: it stays the heap's free top,
    // which later blocks are cut from, and its whole 2 MB stretches are marked for huge pages
    // (only the pages written are ever backed by memory).
    constexpr size_t kReserve = size_t(48) << 20, kHugePage = size_t(2) << 20;
    void* block = std::malloc(kReserve);
    if (!block) return;
    const uintptr_t from = (reinterpret_cast<uintptr_t>(block) + kHugePage - 1) & ~uintptr_t(kHugePage - 1);
    const uintptr_t to = (reinterpret_cast<uintptr_t>(block) + kReserve) & ~uintptr_t(kHugePage - 1);
    if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
    std::free(block);
}

}  // namespace platform::io
