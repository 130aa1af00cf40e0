// Keeping a signed-in session alive for as long as the game runs: the
// connection's changes on the status line, and what the library mends by
// itself. A connection that drops is connected again, a session Discord
// closed is refreshed with the library's refresh token, a reconnect that
// never ends is ended and started afresh, a token about to expire is
// renewed. The player is asked only when Discord refuses.
#pragma once

#include <cstdint>
#include <memory>

#include "bridge/client/state.h"
#include "discordpp.h"

namespace velmora_discord {

// The client of epoch reports a status change; answers whether it was the
// current client's.
bool followConnection(std::weak_ptr<discordpp::Client> const& weakClient, discordpp::Client& client, uint64_t epoch,
                      discordpp::Client::Status status, discordpp::Client::Error error) VELMORA_REQUIRES(g_sdkMutex)
    VELMORA_EXCLUDES(g_socialMutex);

// The SDK finds the token of the client of epoch near its expiry.
void renewExpiringToken(std::weak_ptr<discordpp::Client> const& weakClient, discordpp::Client& client, uint64_t epoch)
    VELMORA_REQUIRES(g_sdkMutex) VELMORA_EXCLUDES(g_socialMutex);

// A new client's connection: nothing to mend.
void resetSession() VELMORA_REQUIRES(g_socialMutex);

}  // namespace velmora_discord
