// Interactive sign-in: authorization with a code verifier, then the code
// exchange of a public client.
#include "auth/sign_in.h"
#include "bridge/boundary.h"
#include "bridge/natives.h"
#include "bridge/state.h"
#include "bridge/status_texts.h"

namespace velmora_discord {
namespace {

using discordpp::AuthorizationTokenType;
using discordpp::Client;
using discordpp::ClientResult;

void exchangeCode(std::weak_ptr<Client> const& client, uint64_t applicationId, std::string const& codeVerifier,
                  ClientResult const& result, std::string const& code, std::string const& redirectUri) {
    if (!result.Successful() || code.empty()) {
        endSignIn(status_text::kAuthorizationFailed);
        return;
    }
    auto const liveClient = client.lock();
    if (!liveClient) {
        return;
    }
    socialStatus(status_text::kExchangingCode);
    try {
        liveClient->GetToken(applicationId, code, codeVerifier, redirectUri,
                             shielded([client](ClientResult exchangeResult, std::string accessToken,
                                               std::string refreshToken, AuthorizationTokenType tokenType, int32_t,
                                               std::string) {
                                 acceptDiscordTokens(client, exchangeResult, std::move(accessToken),
                                                     std::move(refreshToken), tokenType, false);
                             }));
    } catch (...) {
        // The exchange never reaches the SDK, so no callback will end this sign-in.
        endSignIn(status_text::kExchangeFailed);
    }
}

void startAuthorization(std::shared_ptr<Client> const& client, uint64_t applicationId) {
    auto const verifier = client->CreateAuthorizationCodeVerifier();
    std::string codeVerifier = verifier.Verifier();
    discordpp::AuthorizationArgs args;
    args.SetClientId(applicationId);
    args.SetScopes(Client::GetDefaultPresenceScopes());
    args.SetCodeChallenge(verifier.Challenge());
    client->Authorize(std::move(args),
                      shielded([weakClient = std::weak_ptr<Client>(client), applicationId,
                                codeVerifier = std::move(codeVerifier)](ClientResult result, std::string code,
                                                                        std::string redirectUri) {
                          exchangeCode(weakClient, applicationId, codeVerifier, result, code, redirectUri);
                      }));
}

}  // namespace
}  // namespace velmora_discord

using namespace velmora_discord;

JNIEXPORT jboolean JNICALL VELMORA_NATIVE(nativeAuthorize)(JNIEnv*, jobject) {
    return javaBoolean(guardNative(false, [] {
        auto const client = copyClient();
        if (!client) {
            return false;
        }
        uint64_t applicationId = 0;
        {
            Lock socialLock(g_socialMutex);
            if (g_authorizing || client->GetStatus() == discordpp::Client::Status::Ready) {
                return false;
            }
            applicationId = g_appId;
            g_socialStatus = status_text::kOpeningAuthorization;
            g_authorizing = true;
        }
        try {
            startAuthorization(client, applicationId);
        } catch (...) {
            endSignIn(status_text::kAuthorizationCouldNotStart);
            return false;
        }
        return true;
    }));
}
