// Linux: a futex; a wake wakes one waiter.
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <immintrin.h>

#include "bridge/base/platform.h"

namespace velmora_discord {
namespace {

static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t) && std::atomic<uint32_t>::is_always_lock_free,
              "the kernel reads the word as a plain 32-bit integer");

uint32_t* futexWord(std::atomic<uint32_t>& word) { return reinterpret_cast<uint32_t*>(&word); }

}  // namespace

void waitWhileEqual(std::atomic<uint32_t>& word, uint32_t expected) noexcept {
    // The kernel compares the word and goes to sleep as one step, so a change followed by a wake
    // is not lost in between. A mismatch or a signal returns at once, and the result is ignored.
    syscall(SYS_futex, futexWord(word), FUTEX_WAIT_PRIVATE, expected, nullptr, nullptr, 0);
}

void wakeOneWaiter(std::atomic<uint32_t>& word) noexcept {
    // The 1 is how many waiters to wake; both calls use the private form, so they match within
    // this process.
    syscall(SYS_futex, futexWord(word), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

void relaxCpu() noexcept { _mm_pause(); }

}  // namespace velmora_discord
