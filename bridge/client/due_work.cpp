#include "bridge/client/due_work.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "bridge/base/no_destructor.h"

namespace velmora_discord {
namespace {

struct DueWork {
    DueClock::time_point due;
    uint64_t epoch;
    std::function<void()> work;
};

NoDestructor<std::vector<DueWork>> g_dueWork VELMORA_GUARDED_BY(g_socialMutex);

void publishNextDue() VELMORA_REQUIRES(g_socialMutex) {
    DueClock::rep next = kNothingDue;
    for (DueWork const& scheduled : *g_dueWork) {
        next = std::min(next, scheduled.due.time_since_epoch().count());
    }
    g_nextDue.store(next, std::memory_order_release);
}

// The work due by now, taken out of the schedule.
std::vector<std::function<void()>> takeDueWork(DueClock::time_point now) VELMORA_EXCLUDES(g_socialMutex) {
    std::vector<std::function<void()>> due;
    Lock socialLock(g_socialMutex);
    // Room first, so that nothing leaves the schedule unless it arrives here.
    due.reserve(g_dueWork->size());
    auto const ready = std::stable_partition(g_dueWork->begin(), g_dueWork->end(),
                                             [now](DueWork const& scheduled) { return scheduled.due > now; });
    for (auto at = ready; at != g_dueWork->end(); ++at) {
        if (isCurrentEpoch(at->epoch)) {
            due.push_back(std::move(at->work));
        }
    }
    g_dueWork->erase(ready, g_dueWork->end());
    publishNextDue();
    return due;
}

}  // namespace

// Written under g_socialMutex.
std::atomic<DueClock::rep> g_nextDue{kNothingDue};

void scheduleDueWork(uint64_t epoch, DueClock::duration delay, std::function<void()> work) {
    Lock socialLock(g_socialMutex);
    if (!isCurrentEpoch(epoch)) {
        return;
    }
    g_dueWork->push_back({DueClock::now() + delay, epoch, std::move(work)});
    publishNextDue();
}

void runDueWorkFrom(DueClock::rep next) {
    DueClock::time_point const now = DueClock::now();
    if (now.time_since_epoch().count() < next) {
        return;
    }
    for (std::function<void()> const& work : takeDueWork(now)) {
        // Each piece ends its own failures; one that throws must not cost the others their turn.
        try {
            work();
        } catch (...) {
        }
    }
}

void dropDueWork() {
    g_dueWork->clear();
    publishNextDue();
}

}  // namespace velmora_discord
