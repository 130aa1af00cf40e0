// Replaces every form of operator new and delete in the executable that links
// counting_allocator.cpp, SQLite-style: armed on one thread, the k-th
// allocation from then on throws std::bad_alloc (or returns null, for the
// nothrow forms), and in the second mode every allocation after it fails
// too. The blocks come from malloc, so AddressSanitizer's leak check still
// sees each of them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace velmora_faults::allocations {

enum class Failing {
    OnlyTheKth,
    FromTheKthOn,
};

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

}  // namespace velmora_faults::allocations
