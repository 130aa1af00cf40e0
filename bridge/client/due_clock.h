// The clock of everything the library waits for: backoffs, the presence
// pace, an invite's wait, a reconnect that lasts too long, a code's life.
// It is the steady clock, moved on by what the tests advanced it by, so that
// they reach a minute's wait without waiting it out; nothing else moves it.
#pragma once

#include <chrono>

namespace velmora_discord {

struct DueClock {
    using duration = std::chrono::steady_clock::duration;
    using rep = duration::rep;
    using period = duration::period;
    using time_point = std::chrono::time_point<DueClock>;
    static constexpr bool is_steady = true;

    static time_point now() noexcept;
};

// For the tests alone.
void advanceDueClock(DueClock::duration by) noexcept;

}  // namespace velmora_discord
