#include <malloc.h>

#include <cstdlib>

#include "heap_blocks.h"

namespace velmora_faults::heap {

void* take(size_t size, size_t alignment) noexcept {
    if (alignment <= alignof(std::max_align_t)) {
        return std::malloc(size);
    }
    void* block = nullptr;
    return posix_memalign(&block, alignment, size) == 0 ? block : nullptr;
}

void giveBack(void* block, size_t) noexcept { std::free(block); }

size_t usableSize(void* block, size_t) noexcept { return malloc_usable_size(block); }

}  // namespace velmora_faults::heap
