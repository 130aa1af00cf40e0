// The C runtime's heap as the counting allocator takes its blocks from it,
// so that AddressSanitizer's leak check still sees each of them: blocks of
// any alignment, how many bytes each can hold, and giving them back. What
// differs by platform is in heap_blocks_<name>.cpp.
#pragma once

#include <cstddef>

namespace velmora_faults::heap {

// Null when the heap has no room.
void* take(size_t size, size_t alignment) noexcept;
// A block from take with the same alignment; null is allowed.
void giveBack(void* block, size_t alignment) noexcept;
// The block's usable size, at least the size it was taken with.
size_t usableSize(void* block, size_t alignment) noexcept;

}  // namespace velmora_faults::heap
