// The requests of a session's tokens: the refresh of a refresh token, the
// exchange of an authorization code, UpdateToken, and the revocation of a
// grant when the player signs out. Each hands
// its answer to a callback of the caller's, run by the pump; what a request
// lends the SDK by reference stays alive until the SDK lets go of its
// callback, and the texts the SDK answers with are wiped once read.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "bridge/base/secret.h"
#include "bridge/discord/sdk_lock.h"
#include "discordpp.h"

namespace velmora_discord {

// Discord's answer to a refresh or a code exchange. Empty tokens when it
// issued none.
struct IssuedTokens {
    Secret accessToken;
    Secret refreshToken;
    discordpp::AuthorizationTokenType tokenType = discordpp::AuthorizationTokenType::Bearer;
};
using TokensAnswer = std::function<void(discordpp::ClientResult const& result, IssuedTokens tokens)>;
using ResultAnswer = std::function<void(discordpp::ClientResult const& result)>;

// An approved authorization's code, and what its exchange needs besides.
struct CodeExchange {
    uint64_t applicationId = 0;
    Secret code;
    Secret codeVerifier;
    std::string redirectUri;
};

void requestRefresh(discordpp::Client& client, uint64_t applicationId, Secret const& refreshToken, TokensAnswer answer)
    VELMORA_REQUIRES(g_sdkMutex);
void requestExchange(discordpp::Client& client, CodeExchange const& exchange, TokensAnswer answer)
    VELMORA_REQUIRES(g_sdkMutex);
// Revokes the whole grant token belongs to (any access or refresh token of it).
void requestRevocation(discordpp::Client& client, uint64_t applicationId, Secret const& token, ResultAnswer answer)
    VELMORA_REQUIRES(g_sdkMutex);
// The SDK keeps a copy of the access token of its own, its to clear.
void requestTokenUpdate(discordpp::Client& client, discordpp::AuthorizationTokenType tokenType,
                        Secret const& accessToken, ResultAnswer answer) VELMORA_REQUIRES(g_sdkMutex);

}  // namespace velmora_discord
