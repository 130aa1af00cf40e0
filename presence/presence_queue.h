// The presence Discord shows, kept in the order the game asked for it. Per
// client at most one request (an activity or a clear) is in flight; the
// newest request made meanwhile waits and goes once that one has answered,
// and one Discord refused for now (offline, rate limited) goes again after
// the wait it asks for, unless a newer one replaced it.
#pragma once

#include <cstdint>
#include <memory>
#include <variant>

#include "bridge/client/state.h"
#include "discordpp.h"
#include "presence/activity.h"

namespace velmora_discord {

// The game asks for no activity.
struct ClearPresence {};

// What the game asks Discord to show: no activity, or this one.
using PresenceRequest = std::variant<ClearPresence, FittedPresence>;

// The game asks the current client to show request.
void requestPresence(ClientCopy const& client, PresenceRequest request) VELMORA_REQUIRES(g_sdkMutex)
    VELMORA_EXCLUDES(g_socialMutex);

// The client of epoch became Ready, and Discord dropped what it showed
// before: the activity the game asked for goes again.
void showPresenceAgain(std::weak_ptr<discordpp::Client> const& weakClient, discordpp::Client& client, uint64_t epoch)
    VELMORA_REQUIRES(g_sdkMutex) VELMORA_EXCLUDES(g_socialMutex);

// Discord takes an invite only while the activity is joinable: the invite
// goes now if every presence request has answered, or once they have.
void inviteOncePresenceSettles(ClientCopy const& client, uint64_t userId) VELMORA_REQUIRES(g_sdkMutex)
    VELMORA_EXCLUDES(g_socialMutex);

// A new client starts with nothing asked and nothing waiting.
void resetPresence() VELMORA_REQUIRES(g_socialMutex);

}  // namespace velmora_discord
