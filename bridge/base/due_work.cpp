/*
 * Keeps at most one time per kind of work and caches the earliest, which is recomputed by a scan
 * whenever a time is set or cleared.
 */
#include "bridge/base/due_work.h"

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
    // A zero or negative step is ignored, so this cannot move the clock back.
    if (by > DueClock::duration::zero()) {
        g_advancedBy.fetch_add(by.count(), std::memory_order_relaxed);
    }
}

void DueWork::armAt(Due due, DueClock::time_point when) noexcept {
    times_[index(due)] = when;
    findNext();
}

void DueWork::disarm(Due due) noexcept {
    times_[index(due)].reset();
    findNext();
}

void DueWork::findNext() noexcept {
    next_ = kNothingDue;
    for (auto const& time : times_) {
        if (time && time->time_since_epoch().count() < next_) {
            next_ = time->time_since_epoch().count();
        }
    }
}

std::optional<Due> DueWork::takeDue(DueClock::time_point now) noexcept {
    std::optional<Due> earliest;
    for (std::size_t kind = 0; kind < kDueWorkKinds; ++kind) {
        auto const& time = times_[kind];
        // The strict comparison gives a tie to the lower-numbered kind. With times 5 and 3 and now
        // at 4, only the 3 qualifies.
        if (time && *time <= now && (!earliest || *time < *times_[index(*earliest)])) {
            earliest = static_cast<Due>(kind);
        }
    }
    if (earliest) {
        // Clears just this kind; others already due stay armed for the next call.
        disarm(*earliest);
    }
    return earliest;
}

}  // namespace velmora_discord
