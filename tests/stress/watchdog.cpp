#include "watchdog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace velmora_stress {

Watchdog::Watchdog(std::span<std::atomic<uint64_t> const> progress, std::chrono::seconds patience)
    : progress_(progress), patience_(patience), thread_([this] { watch(); }) {}

Watchdog::~Watchdog() { stop(); }

void Watchdog::stop() {
    {
        std::lock_guard const lock(mutex_);
        stopping_ = true;
    }
    stopped_.notify_all();
    if (thread_.joinable()) {
        thread_.join();
    }
}

void Watchdog::watch() {
    std::unique_lock lock(mutex_);
    std::vector<uint64_t> seen(progress_.size());
    std::vector<std::chrono::steady_clock::time_point> lastProgress(progress_.size(), std::chrono::steady_clock::now());
    while (!stopped_.wait_for(lock, std::chrono::milliseconds(100), [this] { return stopping_; })) {
        auto const now = std::chrono::steady_clock::now();
        for (size_t thread = 0; thread < progress_.size(); ++thread) {
            uint64_t const calls = progress_[thread].load();
            if (calls != seen[thread]) {
                seen[thread] = calls;
                lastProgress[thread] = now;
            } else if (now - lastProgress[thread] > patience_) {
                // The stuck thread cannot be joined, so the run ends here.
                ADD_FAILURE() << "thread " << thread << " made no progress for " << patience_.count()
                              << " s: a deadlock";
                std::fprintf(stdout, "watchdog: thread %zu stuck after %llu calls; aborting\n", thread,
                             static_cast<unsigned long long>(calls));
                std::fflush(stdout);
                std::abort();
            }
        }
    }
}

}  // namespace velmora_stress
