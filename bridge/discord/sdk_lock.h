// One thread inside the SDK at a time. The SDK promises no thread safety, so
// every call into it, every read of one of its values and every run of its
// pump holds g_sdkMutex; the callbacks a pump runs, and the SDK calls they
// make, run inside the pump's holding. A client's end is such a call too:
// every holder of one lets go of it inside the SDK.
//
// The lock itself is a ticket lock. Threads get in in the order they came,
// so a frame thread's call is not starved by a thread that pumps in a tight
// loop; one that finds it held waits a moment awake if it is next in line,
// then sleeps until its turn, and the release before its turn wakes it.
// Taking it when nobody else is inside is one atomic read-modify-write and a
// load, letting it go the same.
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

extern SdkMutex g_sdkMutex;

// Holds g_sdkMutex for the scope. Never taken again by a thread that holds it.
class VELMORA_SCOPED_CAPABILITY SdkLock {
public:
    SdkLock() VELMORA_ACQUIRE(g_sdkMutex) { g_sdkMutex.lock(); }
    SdkLock(SdkLock const&) = delete;
    SdkLock& operator=(SdkLock const&) = delete;
    ~SdkLock() VELMORA_RELEASE() { g_sdkMutex.unlock(); }
};

// Tells the checker what the pump guarantees: a callback the SDK runs finds
// g_sdkMutex held for it by the pumping thread.
inline void runByThePump() VELMORA_ASSERT_CAPABILITY(g_sdkMutex) {}

}  // namespace velmora_discord
