#include "bridge/client/due_clock.h"

#include <atomic>

namespace velmora_discord {
namespace {

std::atomic<DueClock::rep> g_advancedBy{0};

}  // namespace

DueClock::time_point DueClock::now() noexcept {
    return time_point(std::chrono::steady_clock::now().time_since_epoch() +
                      duration(g_advancedBy.load(std::memory_order_relaxed)));
}

void advanceDueClock(DueClock::duration by) noexcept {
    if (by > DueClock::duration::zero()) {
        g_advancedBy.fetch_add(by.count(), std::memory_order_relaxed);
    }
}

}  // namespace velmora_discord
