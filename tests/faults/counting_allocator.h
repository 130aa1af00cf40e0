// Replaces every form of operator new and delete in the executable that links
// counting_allocator.cpp, SQLite-style: armed on one thread, the k-th
// allocation from then on throws std::bad_alloc (or returns null, for the
// nothrow forms), and in the second mode every allocation after it fails
// too. The blocks come from the C runtime's heap (heap_blocks.h), so
// AddressSanitizer's leak check still sees each of them. A thread can also
// have each block it frees shown to an observer first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>

namespace velmora_faults::allocations {

enum class Failing {
    OnlyTheKth,
    FromTheKthOn,
};
inline void PrintTo(Failing failing, std::ostream* out) {
    *out << (failing == Failing::OnlyTheKth ? "only the k-th" : "from the k-th on");
}

// Arms the calling thread; allocations on other threads are never failed.
void arm(size_t k, Failing failing);
// Disarms the calling thread and says whether its k-th allocation was reached.
bool disarm();

// While one lives, the calling thread's allocations neither count nor fail:
// for work that stands for something outside the process, such as the JVM.
class Pause {
public:
    Pause();
    Pause(Pause const&) = delete;
    Pause& operator=(Pause const&) = delete;
    ~Pause();
};

// Allocations failed so far, over all threads and arms.
uint64_t failuresInjected();

// Called for each block freed on the thread that set it, while no Pause
// lives there, with the block's size (its usable size for an unsized
// delete), before the block goes back to the heap.
using FreeObserver = void (*)(void const* block, size_t size);
// Sets the calling thread's observer; null removes it.
void observeFrees(FreeObserver observer);

// While on, every new block is zero-filled up to its usable size, so the
// bytes an unsized delete shows past the size asked for were never another
// block's.
void zeroFillNewBlocks(bool on);

// The allocator's delete path carries this attribute, and so must a
// FreeObserver and what it calls before it looks at the stack: code that
// isAllocatorHook tells apart from its callers. Defined with the
// freed-block scan (freed_blocks.cpp), which reads ELF's section bounds.
#define VELMORA_ALLOCATOR_HOOK [[gnu::section("velmora_allocator_hook"), gnu::noinline]]
bool isAllocatorHook(void const* code);

}  // namespace velmora_faults::allocations
