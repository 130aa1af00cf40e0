// What a session leaves for later: no native waits and the library starts no
// threads, so a reconnect after its backoff, a request sent again, the
// presence's next slot or a reconnect that lasts too long is a due time that
// the pump looks at. Each is one of a few named pieces of work, owned by the
// session it belongs to and gone with it.
//
// Everything runs on DueClock: the steady clock, moved on by what the tests
// advanced it by, so that they reach a minute's wait without waiting it out;
// nothing else moves it.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <limits>
#include <optional>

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

enum class Due : std::size_t {
    Reconnect,        // a dropped connection is connected again
    StuckConnection,  // a connection that stayed between Disconnected and Ready too long is ended
    TokenRequest,     // the sign-in's refresh, exchange or token update goes (again)
    PresenceSlot,     // the presence's next request goes
    InviteDeadline,   // an invite that waited its longest for the presence goes
    Revocation,       // a signed-out grant is revoked (again)
};
inline constexpr std::size_t kDueWorkKinds = 6;

// One due time per kind; arming a kind again replaces its time.
class DueWork {
public:
    void arm(Due due, DueClock::duration delay) noexcept { armAt(due, DueClock::now() + delay); }
    void armAt(Due due, DueClock::time_point when) noexcept;
    // Arms it unless it is armed already.
    void armOnce(Due due, DueClock::duration delay) noexcept {
        if (!armed(due)) {
            arm(due, delay);
        }
    }
    void disarm(Due due) noexcept;
    bool armed(Due due) const noexcept { return times_[index(due)].has_value(); }

    // The earliest due time, in the clock's ticks; kNothingDue when none is
    // armed. The idle pump compares it before it reads the clock.
    static constexpr DueClock::rep kNothingDue = std::numeric_limits<DueClock::rep>::max();
    DueClock::rep next() const noexcept { return next_; }

    // Disarms and answers the earliest kind due by now, if any.
    std::optional<Due> takeDue(DueClock::time_point now) noexcept;

private:
    static constexpr std::size_t index(Due due) noexcept { return static_cast<std::size_t>(due); }
    void findNext() noexcept;

    std::array<std::optional<DueClock::time_point>, kDueWorkKinds> times_{};
    DueClock::rep next_ = kNothingDue;
};

}  // namespace velmora_discord
