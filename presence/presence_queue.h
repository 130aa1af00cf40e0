// The presence Discord shows, kept in the order the game asked for it, at
// Discord's pace: at most one request (an activity or a clear) with Discord
// at a time and one every four seconds, the first at once; the newest
// request made meanwhile waits in one slot and goes once the one in flight
// has answered. One Discord refused for now goes again after the wait the
// failure asks for, unless a newer one replaced it. Invites that need the
// activity wait for it here. Plain state: the session sends what it answers.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "bridge/base/due_work.h"
#include "presence/activity.h"

namespace velmora_discord {

// The game asks for no activity.
struct ClearPresence {};

// What the game asks Discord to show: no activity, or this one.
using PresenceRequest = std::variant<ClearPresence, FittedPresence>;

class PresenceQueue {
public:
    // Discord takes five updates per twenty seconds from a user; a request
    // every four seconds stays within that.
    static constexpr std::chrono::milliseconds kPace{4000};
    // An invite that waits for the presence goes after this long whatever
    // the presence does, so the game has its outcome soon.
    static constexpr std::chrono::milliseconds kLongestInviteWait{5000};

    void ask(PresenceRequest request);

    // The request that goes now, taken: the newest, when Discord does not
    // have it, nothing is in flight and its slot has come.
    std::optional<PresenceRequest> takeNext(DueClock::time_point now);
    // The request taken never reached Discord (the SDK threw, which the game
    // hears of): its slot is given back and nothing is in flight.
    void notSent();
    // When takeNext may answer a request that waits for its slot, if one does.
    std::optional<DueClock::time_point> nextSlot() const;

    // Discord answered the request in flight (a clear answers as it returns).
    void answered();
    // It refused it for now: it goes again no sooner than wait from now;
    // firm, the wait holds at the client's next Ready too.
    void answeredLater(DueClock::time_point now, std::chrono::milliseconds wait, bool firm);

    // The client became Ready, and Discord dropped what it showed before: the
    // activity the game asked for goes again at the pace's next slot, and a
    // wait the outage left behind ends.
    void atReady();

    // Every request has answered and Discord has the newest.
    bool settled() const;

    // An invite waits until the presence is settled, kLongestInviteWait at most.
    void waitToInvite(uint64_t userId, DueClock::time_point now);
    bool invitesWaiting() const { return !invitees_.empty(); }
    // Once settled: every invite that waited, oldest first.
    std::vector<uint64_t> takeInvitesIfSettled();
    // The invites that have waited their longest by now, oldest first.
    std::vector<uint64_t> takeOverdueInvites(DueClock::time_point now);
    std::optional<DueClock::time_point> nextInviteDeadline() const;

private:
    // Nothing asked of Discord yet: it shows what it showed before the client started.
    struct NothingAsked {};
    struct WaitingInvite {
        uint64_t userId;
        DueClock::time_point sendBy;
    };

    bool asked() const { return !std::holds_alternative<NothingAsked>(requested_); }
    bool discordHasTheNewest() const { return !asked() || requestedVersion_ == sentVersion_; }

    std::variant<NothingAsked, ClearPresence, FittedPresence> requested_;
    uint64_t requestedVersion_ = 0;
    // The version Discord has: the last one sent, 0 once Discord dropped it.
    uint64_t sentVersion_ = 0;
    bool inFlight_ = false;
    // No request goes before the pace's next slot, nor before a failure's wait.
    DueClock::time_point paceSlot_{};
    DueClock::time_point slotBefore_{};
    DueClock::time_point retryNotBefore_{};
    bool retryFirm_ = false;
    std::vector<WaitingInvite> invitees_;
};

}  // namespace velmora_discord
