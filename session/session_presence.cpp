// A session's presence at Discord's pace, and the invites that wait for it.
#include <utility>

#include "bridge/discord/shielded.h"
#include "presence/invites.h"
#include "session/session.h"

namespace velmora_discord {
namespace {

using discordpp::ClientResult;

}  // namespace

void Session::askPresence(PresenceRequest request) {
    presence_.ask(std::move(request));
    sendPresence();
}

// Sends what the game asked for, unless Discord has it, a request is still
// out or its slot has not come; then the invites waiting for it. A throw
// reaches the native that asked.
void Session::sendPresence() {
    while (std::optional<PresenceRequest> const next = presence_.takeNext(DueClock::now())) {
        try {
            if (std::holds_alternative<ClearPresence>(*next)) {
                // A clear has no callback: it has answered once it returns.
                client_->ClearRichPresence();
                presence_.answered();
                continue;
            }
            std::weak_ptr<Session> const weak = weak_from_this();
            client_->UpdateRichPresence(buildActivity(std::get<FittedPresence>(*next)),
                                        shielded([weak](ClientResult result) {
                                            runByThePump();
                                            if (auto const session = weak.lock()) {
                                                session->onPresenceAnswered(result);
                                            }
                                        }));
        } catch (...) {
            presence_.notSent();
            armPresenceWork();
            throw;
        }
        break;
    }
    sendWaitingInvites(presence_.takeInvitesIfSettled());
    armPresenceWork();
}

void Session::armPresenceWork() {
    if (std::optional<DueClock::time_point> const slot = presence_.nextSlot()) {
        due_.armAt(Due::PresenceSlot, *slot);
    } else {
        due_.disarm(Due::PresenceSlot);
    }
    if (std::optional<DueClock::time_point> const deadline = presence_.nextInviteDeadline()) {
        due_.armAt(Due::InviteDeadline, *deadline);
    } else {
        due_.disarm(Due::InviteDeadline);
    }
}

void Session::onPresenceAnswered(ClientResult const& result) {
    if (result.Successful()) {
        presence_.answered();
        presenceRetries_ = Retries();
    } else if (Retries::Verdict const verdict = presenceRetries_.afterFailure(result); verdict.wait) {
        presence_.answeredLater(DueClock::now(), *verdict.wait, verdict.firm);
    } else {
        // Discord keeps what it showed before a refusal; only a newer request goes.
        presence_.answered();
        presenceRetries_ = Retries();
        reportFailure("UpdateRichPresence", result);
    }
    sendPresence();
}

void Session::invite(uint64_t userId) {
    if (presence_.settled() && !presence_.invitesWaiting()) {
        sendInvite(userId);
        return;
    }
    presence_.waitToInvite(userId, DueClock::now());
    armPresenceWork();
}

void Session::sendInvite(uint64_t userId) {
    std::weak_ptr<Session> const weak = weak_from_this();
    sendActivityInvite(*client_, userId, [weak](bool sent) {
        if (weak.lock()) {
            storeInviteOutcome(sent);
        }
    });
}

void Session::sendWaitingInvites(std::vector<uint64_t> const& userIds) {
    for (uint64_t const userId : userIds) {
        try {
            sendInvite(userId);
        } catch (...) {
            tellInvitesRejected(1);
        }
    }
}

// The invites that have waited their longest go now if the client can send
// them, and are told rejected if it cannot.
void Session::sendOverdueInvites() {
    std::vector<uint64_t> const overdue = presence_.takeOverdueInvites(DueClock::now());
    armPresenceWork();
    if (ready()) {
        sendWaitingInvites(overdue);
        return;
    }
    tellInvitesRejected(overdue.size());
}

void Session::tellInvitesRejected(size_t count) {
    for (size_t invite = 0; invite < count; ++invite) {
        storeInviteOutcome(false);
    }
}

}  // namespace velmora_discord
