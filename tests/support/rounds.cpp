#include "support/rounds.h"

#include <utility>

namespace velmora_tests {

Rounds::Rounds(int threads, std::function<void()> decideNextRound)
    : threads_(threads), decideNextRound_(std::move(decideNextRound)) {}

void Rounds::arriveAndWait() {
    std::unique_lock lock(mutex_);
    uint64_t const round = round_;
    if (++arrived_ < threads_) {
        nextRound_.wait(lock, [&] { return round_ != round; });
        return;
    }
    decideNextRound_();
    arrived_ = 0;
    ++round_;
    nextRound_.notify_all();
}

}  // namespace velmora_tests
