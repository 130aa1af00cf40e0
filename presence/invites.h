#pragma once

#include <cstdint>

#include "bridge/client/state.h"
#include "discordpp.h"

namespace velmora_discord {

// Sends the game's invite to userId; its outcome is polled once.
void sendActivityInvite(discordpp::Client& client, uint64_t epoch, uint64_t userId) VELMORA_REQUIRES(g_sdkMutex);

// The outcome of an invite of the client of epoch, for the game to poll.
void storeInviteResult(uint64_t epoch, bool sent);

}  // namespace velmora_discord
