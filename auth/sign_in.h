// The sign-in steps other families start: the refresh of a saved token and
// the end of a failed sign-in. Each carries the epoch of the client it is for
// and leaves the shared state alone once a newer client has taken over.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "bridge/secret.h"
#include "bridge/state.h"
#include "discordpp.h"

namespace velmora_discord {

// Hands a token pair to the client: UpdateToken, then Connect once the SDK
// accepts it, and the refresh token to the game; also when the client has
// been dropped or replaced meanwhile.
void acceptDiscordTokens(std::weak_ptr<discordpp::Client> const& client, uint64_t epoch,
                         discordpp::ClientResult const& result, std::string accessToken, std::string refreshToken,
                         discordpp::AuthorizationTokenType tokenType, bool restoring)
    VELMORA_EXCLUDES(g_socialMutex);

// Issues the refresh of the token the game saved; the callback wipes it.
void refreshSavedToken(std::shared_ptr<discordpp::Client> const& client, uint64_t epoch, uint64_t applicationId,
                       Secret savedToken);

// Shows why a sign-in ended and clears the authorizing flag, for the client
// of epoch only; once a newer client has taken over, the refresh token the
// ended sign-in was issued goes to the game instead.
void endSignIn(uint64_t epoch, char const* statusText, Secret const& issuedRefreshToken = Secret())
    VELMORA_EXCLUDES(g_socialMutex);

}  // namespace velmora_discord
