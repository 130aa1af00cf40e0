// The sign-in steps other families start: the refresh of a saved token and
// the end of a failed sign-in.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "discordpp.h"

namespace velmora_discord {

// Hands a token pair to the client: UpdateToken, then Connect once the SDK
// accepts it, and the refresh token parked for the game.
void acceptDiscordTokens(std::weak_ptr<discordpp::Client> client, discordpp::ClientResult result,
                         std::string accessToken, std::string refreshToken,
                         discordpp::AuthorizationTokenType tokenType, bool restoring);

// Issues the refresh of the token the game saved; the callback wipes it.
void refreshSavedToken(std::shared_ptr<discordpp::Client> const& client, uint64_t applicationId,
                       std::string savedToken);

// Shows why a sign-in ended and clears the authorizing flag. The flag is
// cleared even if the status line cannot be set, so a new sign-in can start.
void endSignIn(char const* statusText);

}  // namespace velmora_discord
