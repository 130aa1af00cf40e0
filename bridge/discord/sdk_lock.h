// One thread inside the SDK at a time. The SDK promises no thread safety, so
// every call into it, every read of one of its values and every run of its
// pump holds g_sdkMutex; the callbacks a pump runs, and the SDK calls they
// make, run inside the pump's holding. A client's end is such a call too:
// every holder of one lets go of it inside the SDK.
//
// The lock is free for whichever thread comes to it free, also while a
// thread woken for it has yet to run: no thread waits for one the scheduler
// has not run. A thread that finds it held waits a moment awake while nobody
// sleeps on it, then sleeps. A release wakes at most one sleeper, and none
// while the one woken before is still on its way. A woken thread that finds
// the lock taken again has been passed over: it sleeps again, ahead of those
// never passed over, and once a thread has been passed over for half a
// millisecond a release hands the lock to it directly (the next one that
// wakes a sleeper, or one of the next 16), so a thread that re-takes the
// lock in a tight loop cannot keep it out. A thread that
// was only woken is never handed the lock: it takes its chance with the
// others, so a busy processor that has yet to run it keeps nobody out.
//
// Taking it when nobody is inside is one atomic read-modify-write, letting
// it go when nobody waits another; the clock is read only by a thread that
// waits, or, now and then, by one that lets go while a passed-over thread
// waits.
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
        if ((state_.fetch_or(kLocked, std::memory_order_acquire) & kLocked) != 0) {
            lockContended();
        }
    }

    void unlock() VELMORA_RELEASE() {
        uint32_t state = kLocked;
        if (!state_.compare_exchange_strong(state, 0, std::memory_order_release, std::memory_order_relaxed)) {
            unlockContended(state);
        }
    }

private:
    static constexpr uint32_t kLocked = 1;
    static constexpr int64_t kNobodyPassedOver = INT64_MIN;

    void lockContended() noexcept;
    void unlockContended(uint32_t state) noexcept;
    // Whether this thread took the lock while it waited awake.
    bool spinWhileHeld() noexcept;
    // Takes the lock if it is free, else counts this thread in as a sleeper
    // never passed over; whether it took it.
    bool takeOrCountIn() noexcept;
    // After a wake: takes the lock if it is free or, for a passed-over
    // sleeper, handed over; else counts this thread in as passed over.
    // Whether it is now inside.
    bool takeOrCountInPassedOver(bool passedOver) noexcept;
    // For a thread that is now inside, from the state it took the lock in.
    void tookLock(uint32_t state) noexcept;

    // The lock, what was handed over, the wakes on their way and the
    // sleepers of each kind (see sdk_lock.cpp). Every acquiring exchange is
    // an acquire, every releasing one a release: a thread inside sees what
    // the one before it did.
    std::atomic<uint32_t> state_{0};
    // Wakes sent and not yet taken, one word for each kind of sleeper: a
    // sleeper sleeps while its word is 0 and takes one to leave, so a wake
    // sent before it fell asleep is not lost.
    std::atomic<uint32_t> freshWakes_{0};
    std::atomic<uint32_t> passedOverWakes_{0};
    // When a release first saw a passed-over sleeper (steady clock, ns), or
    // kNobodyPassedOver. Read and written only by the thread inside.
    int64_t passedOverSince_ = kNobodyPassedOver;
    // Contended releases since one read the clock. Also the inside thread's.
    uint32_t releasesSinceClockRead_ = 0;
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
