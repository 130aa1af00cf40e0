#include "counting_allocator.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace velmora_faults::allocations {
namespace {

struct ThreadArm {
    bool armed;
    bool failsAfterwards;
    bool reached;
    int pauses;
    size_t target;
    size_t seen;
};

// Constant-initialised, so reading it allocates nothing, even in a new thread.
constinit thread_local ThreadArm t_arm{};
constinit std::atomic<uint64_t> g_failuresInjected{0};

bool failsNow() {
    ThreadArm& arm = t_arm;
    if (!arm.armed || arm.pauses > 0) {
        return false;
    }
    ++arm.seen;
    bool const failing = arm.seen == arm.target || (arm.failsAfterwards && arm.seen > arm.target);
    if (failing) {
        arm.reached = true;
        g_failuresInjected.fetch_add(1, std::memory_order_relaxed);
    }
    return failing;
}

void* tryAllocate(size_t size, size_t alignment) noexcept {
    if (failsNow()) {
        return nullptr;
    }
    size = size == 0 ? 1 : size;
    if (alignment <= alignof(std::max_align_t)) {
        return std::malloc(size);
    }
    void* block = nullptr;
    return posix_memalign(&block, alignment, size) == 0 ? block : nullptr;
}

void* allocate(size_t size, size_t alignment) {
    void* const block = tryAllocate(size, alignment);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    return block;
}

size_t alignmentOf(std::align_val_t alignment) { return static_cast<size_t>(alignment); }

}  // namespace

void arm(size_t k, Failing failing) {
    t_arm = ThreadArm{true, failing == Failing::FromTheKthOn, false, 0, k, 0};
}

bool disarm() {
    bool const reached = t_arm.reached;
    t_arm = ThreadArm{};
    return reached;
}

Pause::Pause() { ++t_arm.pauses; }

Pause::~Pause() { --t_arm.pauses; }

uint64_t failuresInjected() { return g_failuresInjected.load(); }

}  // namespace velmora_faults::allocations

using velmora_faults::allocations::allocate;
using velmora_faults::allocations::alignmentOf;
using velmora_faults::allocations::tryAllocate;

constexpr size_t kPlain = alignof(std::max_align_t);

void* operator new(size_t size) { return allocate(size, kPlain); }
void* operator new[](size_t size) { return allocate(size, kPlain); }
void* operator new(size_t size, std::nothrow_t const&) noexcept { return tryAllocate(size, kPlain); }
void* operator new[](size_t size, std::nothrow_t const&) noexcept { return tryAllocate(size, kPlain); }
void* operator new(size_t size, std::align_val_t alignment) { return allocate(size, alignmentOf(alignment)); }
void* operator new[](size_t size, std::align_val_t alignment) { return allocate(size, alignmentOf(alignment)); }
void* operator new(size_t size, std::align_val_t alignment, std::nothrow_t const&) noexcept {
    return tryAllocate(size, alignmentOf(alignment));
}
void* operator new[](size_t size, std::align_val_t alignment, std::nothrow_t const&) noexcept {
    return tryAllocate(size, alignmentOf(alignment));
}

void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, size_t) noexcept { std::free(block); }
void operator delete[](void* block, size_t) noexcept { std::free(block); }
void operator delete(void* block, std::nothrow_t const&) noexcept { std::free(block); }
void operator delete[](void* block, std::nothrow_t const&) noexcept { std::free(block); }
void operator delete(void* block, std::align_val_t) noexcept { std::free(block); }
void operator delete[](void* block, std::align_val_t) noexcept { std::free(block); }
void operator delete(void* block, size_t, std::align_val_t) noexcept { std::free(block); }
void operator delete[](void* block, size_t, std::align_val_t) noexcept { std::free(block); }
void operator delete(void* block, std::align_val_t, std::nothrow_t const&) noexcept { std::free(block); }
void operator delete[](void* block, std::align_val_t, std::nothrow_t const&) noexcept { std::free(block); }
