// The lock the SDK is entered under: a ticket lock. Threads get in in the
// order they came, so a frame thread's call is not starved by a thread that
// pumps in a tight loop; one that finds it held waits a moment awake if it
// is next in line, then sleeps until its turn, and the release before its
// turn wakes it. Taking it when nobody else is inside
// is one atomic read-modify-write and a load, letting it go the same.
#pragma once

#include <atomic>
#include <cstdint>

#include "bridge/base/thread_safety.h"

namespace velmora_discord {

class VELMORA_CAPABILITY("mutex") SdkMutex {
public:
    constexpr SdkMutex() noexcept = default;
    SdkMutex(SdkMutex const&) = delete;
    SdkMutex& operator=(SdkMutex const&) = delete;

    void lock() VELMORA_ACQUIRE() {
        uint32_t const ticket = nextTicket_.fetch_add(1);
        if (nowServing_.load() != ticket) {
            waitForTurn(ticket);
        }
    }

    void unlock() VELMORA_RELEASE() {
        uint32_t const next = nowServing_.fetch_add(1) + 1;
        // A ticket taken after this one's holder: somebody waits, or is about to.
        if (nextTicket_.load() != next) {
            wakeTurn(next);
        }
    }

private:
    // Whether the turn came while this thread, next in line, waited awake.
    bool spinWhileNextInLine(uint32_t ticket) noexcept;
    void waitForTurn(uint32_t ticket) noexcept;
    void wakeTurn(uint32_t ticket) noexcept;

    // Sequentially consistent throughout: a taker reads nowServing_ after it
    // takes its ticket, a releaser reads nextTicket_ after it moves on, so
    // one of the two always sees the other and no waiter sleeps unwoken.
    std::atomic<uint32_t> nextTicket_{0};
    std::atomic<uint32_t> nowServing_{0};
};

}  // namespace velmora_discord
