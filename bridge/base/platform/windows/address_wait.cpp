// Windows: WaitOnAddress; a wake wakes one waiter (WakeByAddressSingle).
#include <windows.h>

#include "bridge/base/platform.h"

namespace velmora_discord {

static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t) && std::atomic<uint32_t>::is_always_lock_free,
              "the system reads the word as a plain 32-bit integer");

void waitWhileEqual(std::atomic<uint32_t>& word, uint32_t expected) noexcept {
    // The value to compare goes in by address, and the parameter outlives the call. INFINITE sets
    // no time limit, so a sleeping thread depends on a wake after the word changes.
    WaitOnAddress(&word, &expected, sizeof expected, INFINITE);
}

void wakeOneWaiter(std::atomic<uint32_t>& word) noexcept { WakeByAddressSingle(&word); }

void relaxCpu() noexcept { YieldProcessor(); }

}  // namespace velmora_discord
