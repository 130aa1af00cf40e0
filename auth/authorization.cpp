#include "auth/authorization.h"

#include <utility>

#include "bridge/base/wipe.h"
#include "bridge/discord/shielded.h"

namespace velmora_discord {

Secret requestAuthorization(discordpp::Client& client, uint64_t applicationId, AuthorizationAnswer answer) {
    auto const verifier = client.CreateAuthorizationCodeVerifier();
    std::string verifierText = verifier.Verifier();
    Secret codeVerifier = Secret::taking(verifierText);
    discordpp::AuthorizationArgs args;
    args.SetClientId(applicationId);
    args.SetScopes(discordpp::Client::GetDefaultPresenceScopes());
    args.SetCodeChallenge(verifier.Challenge());
    client.Authorize(std::move(args), shielded([answer = std::move(answer)](discordpp::ClientResult result,
                                                                            std::string code, std::string redirectUri) {
                         runByThePump();
                         WipeOnExit const wipeCode(code);
                         answer(result, Secret::taking(code), std::move(redirectUri));
                     }));
    return codeVerifier;
}

}  // namespace velmora_discord
