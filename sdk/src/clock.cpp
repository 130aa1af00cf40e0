// The simulator's own time: the steady clock, moved on by advanceClock so
// that tests reach Discord's timed behaviour without waiting for it.
#include <algorithm>

#include "simulator.h"

namespace velmora_sim {

std::chrono::steady_clock::time_point simulatedNow(Guard const&) {
    return std::chrono::steady_clock::now() + simulator().clockAdvance;
}

void advanceClock(std::chrono::milliseconds by) {
    Guard lock = simulator().lock();
    simulator().clockAdvance += std::max(by, std::chrono::milliseconds(0));
}

}  // namespace velmora_sim
