#include "presence/presence_queue.h"

#include <algorithm>
#include <utility>

namespace velmora_discord {

void PresenceQueue::ask(PresenceRequest request) {
    std::visit([this](auto&& asked) { requested_ = std::forward<decltype(asked)>(asked); }, std::move(request));
    ++requestedVersion_;
}

std::optional<PresenceRequest> PresenceQueue::takeNext(DueClock::time_point now) {
    if (inFlight_ || discordHasTheNewest() || now < paceSlot_ || now < retryNotBefore_) {
        return std::nullopt;
    }
    PresenceRequest next = std::holds_alternative<FittedPresence>(requested_)
                               ? PresenceRequest(std::get<FittedPresence>(requested_))
                               : PresenceRequest(ClearPresence{});
    slotBefore_ = paceSlot_;
    sentVersion_ = requestedVersion_;
    paceSlot_ = now + kPace;
    inFlight_ = true;
    return next;
}

void PresenceQueue::notSent() {
    inFlight_ = false;
    paceSlot_ = slotBefore_;
}

std::optional<DueClock::time_point> PresenceQueue::nextSlot() const {
    if (inFlight_ || discordHasTheNewest()) {
        return std::nullopt;
    }
    return std::max(paceSlot_, retryNotBefore_);
}

void PresenceQueue::answered() {
    inFlight_ = false;
    retryFirm_ = false;
}

void PresenceQueue::answeredLater(DueClock::time_point now, std::chrono::milliseconds wait, bool firm) {
    inFlight_ = false;
    sentVersion_ = 0;
    retryNotBefore_ = now + wait;
    retryFirm_ = firm;
}

void PresenceQueue::atReady() {
    // What Discord dropped was an activity; a clear it has already.
    if (std::holds_alternative<FittedPresence>(requested_)) {
        sentVersion_ = 0;
    }
    if (!retryFirm_) {
        retryNotBefore_ = {};
    }
}

bool PresenceQueue::settled() const { return !inFlight_ && discordHasTheNewest(); }

void PresenceQueue::waitToInvite(uint64_t userId, DueClock::time_point now) {
    invitees_.push_back({userId, now + kLongestInviteWait});
}

std::vector<uint64_t> PresenceQueue::takeInvitesIfSettled() {
    std::vector<uint64_t> userIds;
    if (!settled()) {
        return userIds;
    }
    userIds.reserve(invitees_.size());
    for (WaitingInvite const& invitee : invitees_) {
        userIds.push_back(invitee.userId);
    }
    invitees_.clear();
    return userIds;
}

std::vector<uint64_t> PresenceQueue::takeOverdueInvites(DueClock::time_point now) {
    std::vector<uint64_t> userIds;
    auto const stillWaiting = std::stable_partition(
        invitees_.begin(), invitees_.end(), [now](WaitingInvite const& invitee) { return invitee.sendBy > now; });
    for (auto at = stillWaiting; at != invitees_.end(); ++at) {
        userIds.push_back(at->userId);
    }
    invitees_.erase(stillWaiting, invitees_.end());
    return userIds;
}

std::optional<DueClock::time_point> PresenceQueue::nextInviteDeadline() const {
    if (invitees_.empty()) {
        return std::nullopt;
    }
    return std::min_element(invitees_.begin(), invitees_.end(),
                            [](WaitingInvite const& a, WaitingInvite const& b) { return a.sendBy < b.sendBy; })
        ->sendBy;
}

}  // namespace velmora_discord
