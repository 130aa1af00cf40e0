// Linux: a futex. Each waiter sleeps on its own bit of the word's wait
// queue, so a release wakes the thread whose turn it is, not all of them.
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <immintrin.h>
#include <climits>

#include "bridge/base/platform.h"

namespace velmora_discord {
namespace {

static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t) && std::atomic<uint32_t>::is_always_lock_free,
              "the kernel reads the word as a plain 32-bit integer");

uint32_t* futexWord(std::atomic<uint32_t>& word) { return reinterpret_cast<uint32_t*>(&word); }

uint32_t bitOf(uint32_t turn) { return 1U << (turn % 32U); }

}  // namespace

void waitWhileEqual(std::atomic<uint32_t>& word, uint32_t expected, uint32_t turn) noexcept {
    syscall(SYS_futex, futexWord(word), FUTEX_WAIT_BITSET_PRIVATE, expected, nullptr, nullptr, bitOf(turn));
}

void wakeWaitersFor(std::atomic<uint32_t>& word, uint32_t turn) noexcept {
    syscall(SYS_futex, futexWord(word), FUTEX_WAKE_BITSET_PRIVATE, INT_MAX, nullptr, nullptr, bitOf(turn));
}

void relaxCpu() noexcept { _mm_pause(); }

}  // namespace velmora_discord
