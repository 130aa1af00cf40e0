#include "bridge/discord/sdk_lock.h"

#include <algorithm>
#include <chrono>

#include "bridge/base/platform.h"

namespace velmora_discord {
namespace {

// The state word, besides kLocked (bit 0, a thread is inside): whether the
// last release handed the lock to a passed-over sleeper, which is then
// inside in its name until one takes it; whether a wake to a sleeper never
// passed over, or to a passed-over one, is on its way; and how many
// sleepers of each kind wait for a wake (a woken one is no longer counted).
constexpr uint32_t kHandedOver = 1U << 1;
constexpr uint32_t kFreshWakeOnItsWay = 1U << 2;
constexpr uint32_t kPassedOverWakeOnItsWay = 1U << 3;
constexpr uint32_t kWakeOnItsWay = kFreshWakeOnItsWay | kPassedOverWakeOnItsWay;
constexpr uint32_t kFreshSleeper = 1U << 4;
constexpr uint32_t kPassedOverSleeper = 1U << 18;  // up to 16383 sleepers of each kind
constexpr uint32_t kFreshSleepers = kPassedOverSleeper - kFreshSleeper;
constexpr uint32_t kPassedOverSleepers = ~(kPassedOverSleeper - 1U);

// Most SDK calls and idle pumps are over within this: a thread that finds
// the lock held while nobody sleeps on it waits that long awake, so it is in
// the moment the holder lets go, and only then sleeps.
constexpr std::chrono::microseconds kLongestSpin{50};
constexpr int kLooksBetweenClockReads = 32;
// A thread that waits awake looks at the lock less and less often: each
// look takes the lock's cache line from the holder, which would otherwise
// lose it on every release to a waiter on another processor.
constexpr int kMostPausesBetweenLooks = 16;

// How long a thread may be passed over before a release hands it the lock.
// A waiter beside a tight re-taker is then in within about this, one hold
// and a wake, well inside a millisecond.
constexpr std::chrono::nanoseconds kLongestPassedOver = std::chrono::microseconds{500};
// Reading the clock costs about as much as a lock and unlock, so a release
// reads it only where a passed-over thread is first seen, where it wakes a
// sleeper anyway, and otherwise every so many releases: threads that take
// the lock in a tight loop read it seldom, and a hand-off comes at most
// that many releases late.
constexpr uint32_t kReleasesBetweenClockReads = 16;

bool passedOverWaits(uint32_t state) { return (state & (kPassedOverSleepers | kPassedOverWakeOnItsWay)) != 0; }

int64_t nowNanos() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Sleeps until a wake is there to take, and takes it.
void sleepUntilWoken(std::atomic<uint32_t>& wakes) noexcept {
    for (;;) {
        uint32_t available = wakes.load(std::memory_order_relaxed);
        while (available != 0) {
            if (wakes.compare_exchange_weak(available, available - 1, std::memory_order_acquire,
                                            std::memory_order_relaxed)) {
                return;
            }
        }
        waitWhileEqual(wakes, 0);
    }
}

void sendWake(std::atomic<uint32_t>& wakes) noexcept {
    wakes.fetch_add(1, std::memory_order_release);
    wakeOneWaiter(wakes);
}

}  // namespace

void SdkMutex::lockContended() noexcept {
    if (spinWhileHeld() || takeOrCountIn()) {
        return;
    }
    for (bool passedOver = false;; passedOver = true) {
        sleepUntilWoken(passedOver ? passedOverWakes_ : freshWakes_);
        if (takeOrCountInPassedOver(passedOver)) {
            return;
        }
    }
}

bool SdkMutex::spinWhileHeld() noexcept {
    // Most spins end within the first looks, before the clock is read at all.
    std::chrono::steady_clock::time_point giveUpAt;
    int pausesBetweenLooks = 1;
    for (bool firstLooks = true;; firstLooks = false) {
        for (int look = 0; look < kLooksBetweenClockReads; ++look) {
            uint32_t state = state_.load(std::memory_order_relaxed);
            if ((state & kLocked) == 0) {
                if (state_.compare_exchange_weak(state, state | kLocked, std::memory_order_acquire,
                                                 std::memory_order_relaxed)) {
                    tookLock(state);
                    return true;
                }
            } else if ((state & (kHandedOver | kFreshSleepers | kPassedOverSleepers)) != 0) {
                // Others sleep already: waiting awake would only keep their processors from them.
                return false;
            }
            for (int pause = 0; pause < pausesBetweenLooks; ++pause) {
                relaxCpu();
            }
            pausesBetweenLooks = std::min(2 * pausesBetweenLooks, kMostPausesBetweenLooks);
        }
        auto const now = std::chrono::steady_clock::now();
        if (firstLooks) {
            giveUpAt = now + kLongestSpin;
        } else if (now >= giveUpAt) {
            return false;
        }
    }
}

bool SdkMutex::takeOrCountIn() noexcept {
    uint32_t state = state_.load(std::memory_order_relaxed);
    for (;;) {
        if ((state & kLocked) == 0) {
            if (state_.compare_exchange_weak(state, state | kLocked, std::memory_order_acquire,
                                             std::memory_order_relaxed)) {
                tookLock(state);
                return true;
            }
        } else if (state_.compare_exchange_weak(state, state + kFreshSleeper, std::memory_order_relaxed)) {
            return false;
        }
    }
}

bool SdkMutex::takeOrCountInPassedOver(bool passedOver) noexcept {
    uint32_t state = state_.load(std::memory_order_relaxed);
    for (;;) {
        if (passedOver && (state & kHandedOver) != 0) {
            // Handed over to a passed-over sleeper, and this one is it.
            if (state_.compare_exchange_weak(state, state & ~kHandedOver, std::memory_order_acquire,
                                             std::memory_order_relaxed)) {
                tookLock(state);
                return true;
            }
            continue;
        }
        // This thread's wake has arrived: the next release may send another.
        uint32_t const back = state & ~kWakeOnItsWay;
        if ((state & kLocked) == 0) {
            if (state_.compare_exchange_weak(state, back | kLocked, std::memory_order_acquire,
                                             std::memory_order_relaxed)) {
                tookLock(back);
                return true;
            }
        } else if (state_.compare_exchange_weak(state, back + kPassedOverSleeper, std::memory_order_relaxed)) {
            return false;
        }
    }
}

void SdkMutex::tookLock(uint32_t state) noexcept {
    if (!passedOverWaits(state)) {
        passedOverSince_ = kNobodyPassedOver;
    }
}

void SdkMutex::unlockContended(uint32_t state) noexcept {
    int64_t const since = passedOverSince_;
    int64_t now = kNobodyPassedOver;
    ++releasesSinceClockRead_;
    for (;;) {
        // Written while still inside, before the exchange that lets go.
        bool const passedOver = passedOverWaits(state);
        if (passedOver && now == kNobodyPassedOver &&
            (since == kNobodyPassedOver || (state & kWakeOnItsWay) == 0 ||
             releasesSinceClockRead_ >= kReleasesBetweenClockReads)) {
            now = nowNanos();
            releasesSinceClockRead_ = 0;
        }
        int64_t const firstSeen = !passedOver ? kNobodyPassedOver : since == kNobodyPassedOver ? now : since;
        uint32_t next = state & ~kLocked;
        std::atomic<uint32_t>* wakes = nullptr;
        if ((state & kPassedOverSleepers) != 0 && now != kNobodyPassedOver &&
            now - firstSeen >= kLongestPassedOver.count()) {
            // Stays locked, for the passed-over sleeper the wake reaches; the
            // next one's time counts from here.
            passedOverSince_ = now;
            next = state - kPassedOverSleeper + kHandedOver;
            wakes = &passedOverWakes_;
        } else {
            passedOverSince_ = firstSeen;
            if ((state & kWakeOnItsWay) != 0) {
                // The thread woken before has yet to come back: no second wake.
            } else if ((state & kPassedOverSleepers) != 0) {
                next += kPassedOverWakeOnItsWay - kPassedOverSleeper;
                wakes = &passedOverWakes_;
            } else if ((state & kFreshSleepers) != 0) {
                next += kFreshWakeOnItsWay - kFreshSleeper;
                wakes = &freshWakes_;
            }
        }
        if (state_.compare_exchange_weak(state, next, std::memory_order_release, std::memory_order_relaxed)) {
            if (wakes != nullptr) {
                sendWake(*wakes);
            }
            return;
        }
    }
}

constinit SdkMutex g_sdkMutex;

}  // namespace velmora_discord
