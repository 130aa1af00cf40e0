#include <malloc.h>

#include <cstdint>
#include <cstdlib>

#include "heap_blocks.h"

namespace velmora_faults::heap {
namespace {

// msvcrt.dll aligns blocks with _aligned_malloc but cannot tell their size
// (_aligned_msize came with later runtimes), so an over-aligned block is cut
// from a plain one, with this just below the address handed out.
struct OverAligned {
    void* plain;
    size_t size;
};

bool overAligned(size_t alignment) { return alignment > alignof(std::max_align_t); }

OverAligned* headerOf(void* block) { return static_cast<OverAligned*>(block) - 1; }

}  // namespace

void* take(size_t size, size_t alignment) noexcept {
    if (!overAligned(alignment)) {
        return std::malloc(size);
    }
    if (size > SIZE_MAX - alignment - sizeof(OverAligned)) {
        return nullptr;
    }
    void* const plain = std::malloc(size + alignment + sizeof(OverAligned));
    if (plain == nullptr) {
        return nullptr;
    }
    uintptr_t const first = reinterpret_cast<uintptr_t>(plain) + sizeof(OverAligned);
    auto* const block = reinterpret_cast<void*>((first + alignment - 1) & ~(alignment - 1));
    *headerOf(block) = OverAligned{plain, size};
    return block;
}

void giveBack(void* block, size_t alignment) noexcept {
    std::free(block != nullptr && overAligned(alignment) ? headerOf(block)->plain : block);
}

size_t usableSize(void* block, size_t alignment) noexcept {
    return overAligned(alignment) ? headerOf(block)->size : _msize(block);
}

}  // namespace velmora_faults::heap
