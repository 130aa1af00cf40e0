// The player's interactive sign-in: Discord's authorization with a code
// verifier (S256), answered with a code to exchange as a public client.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "bridge/base/secret.h"
#include "bridge/discord/sdk_lock.h"
#include "discordpp.h"

namespace velmora_discord {

// The authorization's answer: a result, the code (empty unless approved) and
// the redirect URI its exchange names.
using AuthorizationAnswer =
    std::function<void(discordpp::ClientResult const& result, Secret code, std::string redirectUri)>;

// Asks the player to authorize the application; answers the code verifier
// the code is exchanged with.
Secret requestAuthorization(discordpp::Client& client, uint64_t applicationId, AuthorizationAnswer answer)
    VELMORA_REQUIRES(g_sdkMutex);

}  // namespace velmora_discord
