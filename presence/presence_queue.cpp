#include "presence/presence_queue.h"

#include <charconv>
#include <string_view>
#include <utility>
#include <vector>

#include "bridge/base/diagnostic.h"
#include "bridge/base/no_destructor.h"
#include "bridge/client/due_work.h"
#include "bridge/client/pump.h"
#include "bridge/sdk/discord_failure.h"
#include "bridge/sdk/sdk_lock.h"
#include "bridge/sdk/shielded.h"
#include "presence/invites.h"

namespace velmora_discord {
namespace {

using discordpp::Client;
using discordpp::ClientResult;

struct PresenceState {
    // What the game asked for last; none until it asks.
    std::optional<PresenceRequest> requested;
    uint64_t requestedVersion = 0;
    // The version Discord has: the last one sent, 0 once Discord dropped it.
    uint64_t sentVersion = 0;
    bool inFlight = false;
    bool waitingToRetry = false;
    int failuresInARow = 0;
    // Invites made while a request had not answered.
    std::vector<uint64_t> invitees;

    bool settled() const { return !inFlight && !waitingToRetry && (!requested || requestedVersion == sentVersion); }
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

void onPresenceAnswered(std::weak_ptr<Client> const& weakClient, uint64_t epoch, ClientResult const& result)
    VELMORA_REQUIRES(g_sdkMutex) VELMORA_EXCLUDES(g_socialMutex);

// Sends what the game asked for, unless Discord has it or a request is
// still out; then the invites waiting for that.
void sendNext(std::weak_ptr<Client> const& weakClient, Client& client, uint64_t epoch) VELMORA_REQUIRES(g_sdkMutex)
    VELMORA_EXCLUDES(g_socialMutex) {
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
                next = presence.requested;
                presence.sentVersion = presence.requestedVersion;
                // A clear has no callback: it has answered once it returns.
                presence.inFlight = next->has_value();
            }
        }
        if (!next) {
            sendInvites(client, epoch, invitees);
            return;
        }
        if (!next->has_value()) {
            client.ClearRichPresence();
            continue;
        }
        try {
            client.UpdateRichPresence(buildActivity(**next), shielded([weakClient, epoch](ClientResult result) {
                                          runByThePump();
                                          onPresenceAnswered(weakClient, epoch, result);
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

void retryLater(std::weak_ptr<Client> const& weakClient, uint64_t epoch, std::chrono::milliseconds delay)
    VELMORA_EXCLUDES(g_socialMutex) {
    try {
        scheduleDueWork(epoch, delay, [weakClient, epoch] {
            runByThePump();
            {
                Lock socialLock(g_socialMutex);
                if (!isCurrentEpoch(epoch)) {
                    return;
                }
                g_presence->waitingToRetry = false;
            }
            if (CallbackClient const client{weakClient}) {
                sendNext(weakClient, *client, epoch);
            }
        });
    } catch (...) {
        Lock socialLock(g_socialMutex);
        if (isCurrentEpoch(epoch)) {
            g_presence->waitingToRetry = false;
        }
        throw;
    }
}

void onPresenceAnswered(std::weak_ptr<Client> const& weakClient, uint64_t epoch, ClientResult const& result) {
    bool const transient = !result.Successful() && isTransient(result);
    std::optional<std::chrono::milliseconds> retryDelayNow;
    {
        Lock socialLock(g_socialMutex);
        // A client stopped or replaced since has its requests ended as
        // failed; that is no refusal of the game's activity.
        if (!isCurrentEpoch(epoch)) {
            return;
        }
        PresenceState& presence = *g_presence;
        presence.inFlight = false;
        if (transient) {
            ++presence.failuresInARow;
            presence.sentVersion = 0;
            presence.waitingToRetry = true;
            retryDelayNow = retryDelay(result, presence.failuresInARow);
        } else {
            presence.failuresInARow = 0;
        }
    }
    if (retryDelayNow) {
        retryLater(weakClient, epoch, *retryDelayNow);
        return;
    }
    // Discord keeps what it showed before a refusal; only the newer request goes.
    if (!result.Successful()) {
        reportRefusal(result);
    }
    if (CallbackClient const client{weakClient}) {
        sendNext(weakClient, *client, epoch);
    }
}

}  // namespace

void requestPresence(ClientCopy const& client, PresenceRequest request) {
    {
        Lock socialLock(g_socialMutex);
        if (!isCurrentEpoch(client.epoch())) {
            return;
        }
        g_presence->requested = std::move(request);
        ++g_presence->requestedVersion;
    }
    sendNext(client.shared(), *client, client.epoch());
}

void showPresenceAgain(std::weak_ptr<Client> const& weakClient, Client& client, uint64_t epoch) {
    {
        Lock socialLock(g_socialMutex);
        if (!isCurrentEpoch(epoch)) {
            return;
        }
        PresenceState& presence = *g_presence;
        // What Discord dropped was an activity; a clear it has already.
        if (presence.requested && presence.requested->has_value()) {
            presence.sentVersion = 0;
        }
    }
    sendNext(weakClient, client, epoch);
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
