#include "presence/presence_queue.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <optional>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "bridge/base/diagnostic.h"
#include "bridge/base/no_destructor.h"
#include "bridge/client/due_clock.h"
#include "bridge/client/pump.h"
#include "bridge/client/retry.h"
#include "bridge/discord/discord_failure.h"
#include "bridge/discord/sdk_lock.h"
#include "bridge/discord/shielded.h"
#include "presence/invites.h"

namespace velmora_discord {
namespace {

using discordpp::Client;
using discordpp::ClientResult;

// Discord takes five updates per twenty seconds from a user; a request every
// four seconds stays within that, and the first goes at once.
constexpr std::chrono::milliseconds kPresencePace{4000};
// An invite that waits for the presence goes after this long whatever the
// presence does, so the game has its outcome soon.
constexpr std::chrono::milliseconds kLongestInviteWait{5000};

// Nothing asked of Discord yet: it shows what it showed before the client started.
struct NothingAsked {};

struct WaitingInvite {
    uint64_t userId = 0;
    DueClock::time_point sendBy;
};

struct PresenceState {
    // What the game asked for last.
    std::variant<NothingAsked, ClearPresence, FittedPresence> requested;
    uint64_t requestedVersion = 0;
    // The version Discord has: the last one sent, 0 once Discord dropped it.
    uint64_t sentVersion = 0;
    bool inFlight = false;
    // A later send is scheduled (after a failure, or at the pace's next
    // slot): nothing goes before it.
    bool waiting = false;
    // No request goes before this.
    DueClock::time_point nextSlot{};
    // Invites made while a request had not answered, oldest first.
    std::vector<WaitingInvite> invitees;

    bool asked() const { return !std::holds_alternative<NothingAsked>(requested); }
    bool settled() const { return !inFlight && !waiting && (!asked() || requestedVersion == sentVersion); }
};

NoDestructor<PresenceState> g_presence VELMORA_GUARDED_BY(g_socialMutex);

void reportRefusal(ClientResult const& result) {
    char digits[16];
    auto const written = std::to_chars(digits, digits + sizeof digits, static_cast<int>(result.Type()));
    diagnostic(
        "UpdateRichPresence failed (status=", std::string_view(digits, static_cast<size_t>(written.ptr - digits)), ")");
}

void sendInvites(Client& client, uint64_t epoch, std::vector<WaitingInvite> const& invitees)
    VELMORA_REQUIRES(g_sdkMutex) {
    for (WaitingInvite const& invitee : invitees) {
        try {
            sendActivityInvite(client, epoch, invitee.userId);
        } catch (...) {
            // The game was told the invite would go; it hears that it did not.
            storeInviteResult(epoch, false);
        }
    }
}

void sendNext(Client& client, Retry const& retry) VELMORA_REQUIRES(g_sdkMutex) VELMORA_EXCLUDES(g_socialMutex);

// A later send of the newest request: after a failure Discord may get past,
// or at the pace's next slot. Nothing else goes before it, and a newer
// request replaces what it sends.
struct PresenceResend {
    Retry retry;

    void sendAgain(Client& client) VELMORA_REQUIRES(g_sdkMutex) VELMORA_EXCLUDES(g_socialMutex) {
        {
            Lock socialLock(g_socialMutex);
            if (!isCurrentEpoch(retry.epoch)) {
                return;
            }
            g_presence->waiting = false;
        }
        sendNext(client, retry);
    }
};

// Schedules the resend; the flag it set goes if that cannot be done.
void resendLater(std::chrono::milliseconds delay, Retry const& retry) VELMORA_EXCLUDES(g_socialMutex) {
    try {
        sendAgainAfter(delay, PresenceResend{retry});
    } catch (...) {
        Lock socialLock(g_socialMutex);
        if (isCurrentEpoch(retry.epoch)) {
            g_presence->waiting = false;
        }
        throw;
    }
}

void onPresenceAnswered(Retry retry, ClientResult const& result) VELMORA_REQUIRES(g_sdkMutex)
    VELMORA_EXCLUDES(g_socialMutex);

// Sends what the game asked for, unless Discord has it, a request is still
// out or its slot has not come; then the invites waiting for that. retry
// counts the failures in a row of the requests before.
void sendNext(Client& client, Retry const& retry) {
    uint64_t const epoch = retry.epoch;
    for (;;) {
        std::optional<PresenceRequest> next;
        std::vector<WaitingInvite> invitees;
        std::optional<std::chrono::milliseconds> untilSlot;
        // The slot the request takes, given back if it never reaches Discord.
        DueClock::time_point slotBefore;
        {
            Lock socialLock(g_socialMutex);
            PresenceState& presence = *g_presence;
            if (!isCurrentEpoch(epoch) || presence.inFlight || presence.waiting) {
                return;
            }
            DueClock::time_point const now = DueClock::now();
            if (presence.settled()) {
                invitees.swap(presence.invitees);
            } else if (now < presence.nextSlot) {
                presence.waiting = true;
                untilSlot = std::chrono::ceil<std::chrono::milliseconds>(presence.nextSlot - now);
            } else {
                next = std::holds_alternative<FittedPresence>(presence.requested)
                           ? PresenceRequest(std::get<FittedPresence>(presence.requested))
                           : PresenceRequest(ClearPresence{});
                slotBefore = presence.nextSlot;
                presence.sentVersion = presence.requestedVersion;
                presence.nextSlot = now + kPresencePace;
                // A clear has no callback: it has answered once it returns.
                presence.inFlight = std::holds_alternative<FittedPresence>(*next);
            }
        }
        if (untilSlot) {
            resendLater(*untilSlot, retry);
            return;
        }
        if (!next) {
            sendInvites(client, epoch, invitees);
            return;
        }
        try {
            if (std::holds_alternative<ClearPresence>(*next)) {
                client.ClearRichPresence();
                continue;
            }
            client.UpdateRichPresence(buildActivity(std::get<FittedPresence>(*next)),
                                      shielded([retry](ClientResult result) {
                                          runByThePump();
                                          onPresenceAnswered(retry, result);
                                      }));
        } catch (...) {
            Lock socialLock(g_socialMutex);
            if (isCurrentEpoch(epoch)) {
                PresenceState& presence = *g_presence;
                presence.inFlight = false;
                presence.nextSlot = slotBefore;
            }
            throw;
        }
        return;
    }
}

void onPresenceAnswered(Retry retry, ClientResult const& result) {
    std::optional<std::chrono::milliseconds> const again =
        result.Successful() ? std::nullopt : retry.afterFailure(result);
    {
        Lock socialLock(g_socialMutex);
        // A client stopped or replaced since has its requests ended as
        // failed; that is no refusal of the game's activity.
        if (!isCurrentEpoch(retry.epoch)) {
            return;
        }
        PresenceState& presence = *g_presence;
        presence.inFlight = false;
        if (again) {
            presence.sentVersion = 0;
            presence.waiting = true;
            presence.nextSlot = std::max(presence.nextSlot, DueClock::now() + *again);
        }
    }
    if (again) {
        resendLater(*again, retry);
        return;
    }
    // Discord keeps what it showed before a refusal; only the newer request goes.
    if (!result.Successful()) {
        reportRefusal(result);
    }
    if (CallbackClient const client{retry.client}) {
        sendNext(*client, Retry{retry.client, retry.epoch});
    }
}

// The invites that have waited their longest for the presence: they go now
// if the client can send them, and are told failed if it cannot.
void sendOverdueInvites(Client& client, uint64_t epoch) VELMORA_REQUIRES(g_sdkMutex) VELMORA_EXCLUDES(g_socialMutex) {
    std::vector<WaitingInvite> overdue;
    {
        Lock socialLock(g_socialMutex);
        if (!isCurrentEpoch(epoch)) {
            return;
        }
        std::vector<WaitingInvite>& invitees = g_presence->invitees;
        DueClock::time_point const now = DueClock::now();
        auto const stillWaiting = std::stable_partition(
            invitees.begin(), invitees.end(), [now](WaitingInvite const& invitee) { return invitee.sendBy > now; });
        overdue.assign(stillWaiting, invitees.end());
        invitees.erase(stillWaiting, invitees.end());
    }
    if (client.GetStatus() == Client::Status::Ready) {
        sendInvites(client, epoch, overdue);
        return;
    }
    for (std::size_t invite = 0; invite < overdue.size(); ++invite) {
        storeInviteResult(epoch, false);
    }
}

}  // namespace

void requestPresence(ClientCopy const& client, PresenceRequest request) {
    {
        Lock socialLock(g_socialMutex);
        if (!isCurrentEpoch(client.epoch())) {
            return;
        }
        auto& requested = g_presence->requested;
        std::visit([&requested](auto&& asked) { requested = std::forward<decltype(asked)>(asked); },
                   std::move(request));
        ++g_presence->requestedVersion;
    }
    sendNext(*client, Retry{client.shared(), client.epoch()});
}

void showPresenceAgain(std::weak_ptr<Client> const& weakClient, Client& client, uint64_t epoch) {
    {
        Lock socialLock(g_socialMutex);
        if (!isCurrentEpoch(epoch)) {
            return;
        }
        PresenceState& presence = *g_presence;
        // What Discord dropped was an activity; a clear it has already.
        if (std::holds_alternative<FittedPresence>(presence.requested)) {
            presence.sentVersion = 0;
        }
    }
    sendNext(client, Retry{weakClient, epoch});
}

void inviteOncePresenceSettles(ClientCopy const& client, uint64_t userId) {
    uint64_t const epoch = client.epoch();
    bool waits = false;
    {
        Lock socialLock(g_socialMutex);
        PresenceState& presence = *g_presence;
        if (!isCurrentEpoch(epoch)) {
            return;
        }
        waits = !presence.settled() || !presence.invitees.empty();
        if (waits) {
            presence.invitees.push_back({userId, DueClock::now() + kLongestInviteWait});
        }
    }
    if (!waits) {
        sendActivityInvite(*client, epoch, userId);
        return;
    }
    runForClientAfter(client.shared(), epoch, kLongestInviteWait,
                      [epoch](Client& entered) VELMORA_REQUIRES(g_sdkMutex) { sendOverdueInvites(entered, epoch); });
}

void resetPresence() { *g_presence = PresenceState(); }

}  // namespace velmora_discord
