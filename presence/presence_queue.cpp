#include "presence/presence_queue.h"

#include <charconv>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "bridge/base/diagnostic.h"
#include "bridge/base/no_destructor.h"
#include "bridge/client/pump.h"
#include "bridge/client/retry.h"
#include "bridge/sdk/discord_failure.h"
#include "bridge/sdk/sdk_lock.h"
#include "bridge/sdk/shielded.h"
#include "presence/invites.h"

namespace velmora_discord {
namespace {

using discordpp::Client;
using discordpp::ClientResult;

// Nothing asked of Discord yet: it shows what it showed before the client started.
struct NothingAsked {};

struct PresenceState {
    // What the game asked for last.
    std::variant<NothingAsked, ClearPresence, FittedPresence> requested;
    uint64_t requestedVersion = 0;
    // The version Discord has: the last one sent, 0 once Discord dropped it.
    uint64_t sentVersion = 0;
    bool inFlight = false;
    bool waitingToRetry = false;
    // Invites made while a request had not answered.
    std::vector<uint64_t> invitees;

    bool asked() const { return !std::holds_alternative<NothingAsked>(requested); }
    bool settled() const { return !inFlight && !waitingToRetry && (!asked() || requestedVersion == sentVersion); }
};

NoDestructor<PresenceState> g_presence VELMORA_GUARDED_BY(g_socialMutex);

void reportRefusal(ClientResult const& result) {
    char digits[16];
    auto const written = std::to_chars(digits, digits + sizeof digits, static_cast<int>(result.Type()));
    diagnostic(
        "UpdateRichPresence failed (status=", std::string_view(digits, static_cast<size_t>(written.ptr - digits)), ")");
}

void sendInvites(Client& client, uint64_t epoch, std::vector<uint64_t> const& invitees) VELMORA_REQUIRES(g_sdkMutex) {
    for (uint64_t const invitee : invitees) {
        try {
            sendActivityInvite(client, epoch, invitee);
        } catch (...) {
            // The game was told the invite would go; it hears that it did not.
            storeInviteResult(epoch, false);
        }
    }
}

void onPresenceAnswered(Retry retry, ClientResult const& result) VELMORA_REQUIRES(g_sdkMutex)
    VELMORA_EXCLUDES(g_socialMutex);

// Sends what the game asked for, unless Discord has it or a request is
// still out; then the invites waiting for that. retry counts the failures
// in a row of the requests before.
void sendNext(Client& client, Retry const& retry) VELMORA_REQUIRES(g_sdkMutex) VELMORA_EXCLUDES(g_socialMutex) {
    uint64_t const epoch = retry.epoch;
    for (;;) {
        std::optional<PresenceRequest> next;
        std::vector<uint64_t> invitees;
        {
            Lock socialLock(g_socialMutex);
            PresenceState& presence = *g_presence;
            if (!isCurrentEpoch(epoch) || presence.inFlight || presence.waitingToRetry) {
                return;
            }
            if (presence.settled()) {
                invitees.swap(presence.invitees);
            } else {
                next = std::holds_alternative<FittedPresence>(presence.requested)
                           ? PresenceRequest(std::get<FittedPresence>(presence.requested))
                           : PresenceRequest(ClearPresence{});
                presence.sentVersion = presence.requestedVersion;
                // A clear has no callback: it has answered once it returns.
                presence.inFlight = std::holds_alternative<FittedPresence>(*next);
            }
        }
        if (!next) {
            sendInvites(client, epoch, invitees);
            return;
        }
        if (std::holds_alternative<ClearPresence>(*next)) {
            client.ClearRichPresence();
            continue;
        }
        try {
            client.UpdateRichPresence(buildActivity(std::get<FittedPresence>(*next)),
                                      shielded([retry](ClientResult result) {
                                          runByThePump();
                                          onPresenceAnswered(retry, result);
                                      }));
        } catch (...) {
            Lock socialLock(g_socialMutex);
            if (isCurrentEpoch(epoch)) {
                g_presence->inFlight = false;
            }
            throw;
        }
        return;
    }
}

// Discord refused the newest request for now: it goes again, unless a newer
// one replaces it meanwhile, and nothing else goes before it.
struct PresenceResend {
    Retry retry;

    void sendAgain(Client& client) VELMORA_REQUIRES(g_sdkMutex) VELMORA_EXCLUDES(g_socialMutex) {
        {
            Lock socialLock(g_socialMutex);
            if (!isCurrentEpoch(retry.epoch)) {
                return;
            }
            g_presence->waitingToRetry = false;
        }
        sendNext(client, retry);
    }
};

void onPresenceAnswered(Retry retry, ClientResult const& result) {
    bool const transient = !result.Successful() && isTransient(result);
    {
        Lock socialLock(g_socialMutex);
        // A client stopped or replaced since has its requests ended as
        // failed; that is no refusal of the game's activity.
        if (!isCurrentEpoch(retry.epoch)) {
            return;
        }
        PresenceState& presence = *g_presence;
        presence.inFlight = false;
        if (transient) {
            presence.sentVersion = 0;
            presence.waitingToRetry = true;
        }
    }
    if (transient) {
        try {
            sendAgainAfter(retry.delayAfter(result), PresenceResend{retry});
        } catch (...) {
            Lock socialLock(g_socialMutex);
            if (isCurrentEpoch(retry.epoch)) {
                g_presence->waitingToRetry = false;
            }
            throw;
        }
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
    {
        Lock socialLock(g_socialMutex);
        PresenceState& presence = *g_presence;
        if (!isCurrentEpoch(client.epoch())) {
            return;
        }
        if (!presence.settled() || !presence.invitees.empty()) {
            presence.invitees.push_back(userId);
            return;
        }
    }
    sendActivityInvite(*client, client.epoch(), userId);
}

void resetPresence() { *g_presence = PresenceState(); }

}  // namespace velmora_discord
