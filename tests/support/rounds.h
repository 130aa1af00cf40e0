// Rounds for a fixed number of threads: each waits until all have arrived,
// and the last to arrive runs the decision for the next round before any of
// them goes on. It stands for std::barrier, which on platforms without a
// futex (MinGW-w64's GCC 12 libstdc++) checks the value it waits for outside
// the lock its notification never takes, so a wakeup can be lost and a
// thread wait forever.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace velmora_tests {

class Rounds {
public:
    Rounds(int threads, std::function<void()> decideNextRound);
    Rounds(Rounds const&) = delete;
    Rounds& operator=(Rounds const&) = delete;

    void arriveAndWait();

private:
    int const threads_;
    std::function<void()> const decideNextRound_;
    std::mutex mutex_;
    std::condition_variable nextRound_;
    int arrived_ = 0;     // mutex_
    uint64_t round_ = 0;  // mutex_
};

}  // namespace velmora_tests
