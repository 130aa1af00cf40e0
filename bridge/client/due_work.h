// Work a callback leaves for later, such as a request sent again once Discord
// is reachable: no native waits and the library starts no threads, so the
// pump runs it when it is due. Each piece belongs to the client of its epoch
// and is dropped with it.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>

#include "bridge/client/due_clock.h"
#include "bridge/client/state.h"

namespace velmora_discord {

// Runs work from a pump, inside the SDK, once delay has passed, if epoch is
// still current then.
void scheduleDueWork(uint64_t epoch, DueClock::duration delay, std::function<void()> work)
    VELMORA_EXCLUDES(g_socialMutex);

// The earliest due time in the clock's ticks; kNothingDue when none is
// scheduled. Read by the pump without a lock.
inline constexpr DueClock::rep kNothingDue = std::numeric_limits<DueClock::rep>::max();
extern std::atomic<DueClock::rep> g_nextDue;

void runDueWorkFrom(DueClock::rep next) VELMORA_REQUIRES(g_sdkMutex) VELMORA_EXCLUDES(g_socialMutex);

// From the pump: runs the work that is due. With nothing scheduled it is one
// load and a comparison.
inline void runDueWork() VELMORA_REQUIRES(g_sdkMutex) VELMORA_EXCLUDES(g_socialMutex) {
    DueClock::rep const next = g_nextDue.load(std::memory_order_acquire);
    if (next != kNothingDue) {
        runDueWorkFrom(next);
    }
}

// Forgets every piece, as a new epoch begins.
void dropDueWork() VELMORA_REQUIRES(g_socialMutex);

}  // namespace velmora_discord
