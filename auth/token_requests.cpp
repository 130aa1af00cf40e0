#include "auth/token_requests.h"

#include <utility>

#include "bridge/base/wipe.h"
#include "bridge/discord/shielded.h"

namespace velmora_discord {
namespace {

using discordpp::AuthorizationTokenType;
using discordpp::ClientResult;

// The SDK's token callback. lent is what the request lent the SDK by
// reference, kept alive as long as the SDK keeps the callback.
template <class... Lent>
auto tokenCallback(TokensAnswer answer, Lent... lent) {
    return shielded([answer = std::move(answer), lent...](ClientResult result, std::string accessToken,
                                                          std::string refreshToken, AuthorizationTokenType tokenType,
                                                          int32_t, std::string) {
        runByThePump();
        // What a move leaves in a short text's inline buffer, too.
        WipeOnExit const wipeAccessToken(accessToken);
        WipeOnExit const wipeRefreshToken(refreshToken);
        IssuedTokens issued{Secret::taking(accessToken), Secret::taking(refreshToken), tokenType};
        answer(result, std::move(issued));
    });
}

// The SDK's callback of a request answered with its result alone.
template <class... Lent>
auto resultCallback(ResultAnswer answer, Lent... lent) {
    return shielded([answer = std::move(answer), lent...](ClientResult result) {
        runByThePump();
        answer(result);
    });
}

}  // namespace

void requestRefresh(discordpp::Client& client, uint64_t applicationId, Secret const& refreshToken,
                    TokensAnswer answer) {
    client.RefreshToken(applicationId, refreshToken.text(), tokenCallback(std::move(answer), refreshToken));
}

void requestExchange(discordpp::Client& client, CodeExchange const& exchange, TokensAnswer answer) {
    client.GetToken(exchange.applicationId, exchange.code.text(), exchange.codeVerifier.text(), exchange.redirectUri,
                    tokenCallback(std::move(answer), exchange.code, exchange.codeVerifier));
}

void requestRevocation(discordpp::Client& client, uint64_t applicationId, Secret const& token, ResultAnswer answer) {
    client.RevokeToken(applicationId, token.text(), resultCallback(std::move(answer), token));
}

void requestTokenUpdate(discordpp::Client& client, AuthorizationTokenType tokenType, Secret const& accessToken,
                        ResultAnswer answer) {
    std::string lent = accessToken.text();
    WipeOnExit const wipeLent(lent);
    client.UpdateToken(tokenType, std::move(lent), resultCallback(std::move(answer)));
}

}  // namespace velmora_discord
