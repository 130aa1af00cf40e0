#include "counting_allocator.h"

#include <atomic>
#include <cstring>
#include <new>

#include "heap_blocks.h"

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
constinit thread_local FreeObserver t_freeObserver = nullptr;
constinit std::atomic<bool> g_zeroFillNewBlocks{false};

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
    void* const block = heap::take(size == 0 ? 1 : size, alignment);
    if (block != nullptr && g_zeroFillNewBlocks.load(std::memory_order_relaxed)) {
        std::memset(block, 0, heap::usableSize(block, alignment));
    }
    return block;
}

void* allocate(size_t size, size_t alignment) {
    void* const block = tryAllocate(size, alignment);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    return block;
}

size_t alignmentOf(std::align_val_t alignment) { return static_cast<size_t>(alignment); }

// The observer is taken away while it runs, so a block it frees is not observed.
VELMORA_ALLOCATOR_HOOK void release(void* block, size_t size, size_t alignment) noexcept {
    FreeObserver const observer = t_freeObserver;
    if (block != nullptr && observer != nullptr && t_arm.pauses == 0) {
        t_freeObserver = nullptr;
        observer(block, size);
        t_freeObserver = observer;
    }
    heap::giveBack(block, alignment);
}

VELMORA_ALLOCATOR_HOOK void releaseUnsized(void* block, size_t alignment) noexcept {
    release(block, block == nullptr ? 0 : heap::usableSize(block, alignment), alignment);
}

}  // namespace

void observeFrees(FreeObserver observer) { t_freeObserver = observer; }

void zeroFillNewBlocks(bool on) { g_zeroFillNewBlocks.store(on); }

void arm(size_t k, Failing failing) { t_arm = ThreadArm{true, failing == Failing::FromTheKthOn, false, 0, k, 0}; }

bool disarm() {
    bool const reached = t_arm.reached;
    t_arm = ThreadArm{};
    return reached;
}

Pause::Pause() { ++t_arm.pauses; }

Pause::~Pause() { --t_arm.pauses; }

uint64_t failuresInjected() { return g_failuresInjected.load(); }

}  // namespace velmora_faults::allocations

using velmora_faults::allocations::alignmentOf;
using velmora_faults::allocations::allocate;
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

using velmora_faults::allocations::release;
using velmora_faults::allocations::releaseUnsized;

VELMORA_ALLOCATOR_HOOK void operator delete(void* block) noexcept { releaseUnsized(block, kPlain); }
VELMORA_ALLOCATOR_HOOK void operator delete[](void* block) noexcept { releaseUnsized(block, kPlain); }
VELMORA_ALLOCATOR_HOOK void operator delete(void* block, size_t size) noexcept { release(block, size, kPlain); }
VELMORA_ALLOCATOR_HOOK void operator delete[](void* block, size_t size) noexcept { release(block, size, kPlain); }
VELMORA_ALLOCATOR_HOOK void operator delete(void* block, std::nothrow_t const&) noexcept {
    releaseUnsized(block, kPlain);
}
VELMORA_ALLOCATOR_HOOK void operator delete[](void* block, std::nothrow_t const&) noexcept {
    releaseUnsized(block, kPlain);
}
VELMORA_ALLOCATOR_HOOK void operator delete(void* block, std::align_val_t alignment) noexcept {
    releaseUnsized(block, alignmentOf(alignment));
}
VELMORA_ALLOCATOR_HOOK void operator delete[](void* block, std::align_val_t alignment) noexcept {
    releaseUnsized(block, alignmentOf(alignment));
}
VELMORA_ALLOCATOR_HOOK void operator delete(void* block, size_t size, std::align_val_t alignment) noexcept {
    release(block, size, alignmentOf(alignment));
}
VELMORA_ALLOCATOR_HOOK void operator delete[](void* block, size_t size, std::align_val_t alignment) noexcept {
    release(block, size, alignmentOf(alignment));
}
VELMORA_ALLOCATOR_HOOK void operator delete(void* block, std::align_val_t alignment, std::nothrow_t const&) noexcept {
    releaseUnsized(block, alignmentOf(alignment));
}
VELMORA_ALLOCATOR_HOOK void operator delete[](void* block, std::align_val_t alignment, std::nothrow_t const&) noexcept {
    releaseUnsized(block, alignmentOf(alignment));
}
