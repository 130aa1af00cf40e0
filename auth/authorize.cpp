// Interactive sign-in: authorization with a code verifier, then the code
// exchange of a public client.
#include "auth/sign_in.h"
#include "bridge/boundary.h"
#include "bridge/natives.h"
#include "bridge/pump.h"
#include "bridge/secret.h"
#include "bridge/state.h"
#include "bridge/status_texts.h"
#include "bridge/strings.h"

namespace velmora_discord {
namespace {

using discordpp::AuthorizationTokenType;
using discordpp::Client;
using discordpp::ClientResult;

void exchangeCode(std::weak_ptr<Client> const& weakClient, uint64_t epoch, uint64_t applicationId,
                  Secret const& codeVerifier, ClientResult const& result, std::string const& code,
                  std::string const& redirectUri) VELMORA_EXCLUDES(g_socialMutex) {
    if (!result.Successful() || code.empty()) {
        endSignIn(epoch, status_text::kAuthorizationFailed);
        return;
    }
    CallbackClient const client{weakClient};
    if (!client || !socialStatus(epoch, status_text::kExchangingCode)) {
        return;
    }
    try {
        client->GetToken(applicationId, code, codeVerifier.text(), redirectUri,
                         shielded([weakClient, epoch](ClientResult exchangeResult, std::string accessToken,
                                                      std::string refreshToken, AuthorizationTokenType tokenType,
                                                      int32_t, std::string) {
                             // What a move leaves in a short text's inline buffer, too.
                             WipeOnExit const wipeAccessToken(accessToken);
                             WipeOnExit const wipeRefreshToken(refreshToken);
                             acceptDiscordTokens(weakClient, epoch, exchangeResult, std::move(accessToken),
                                                 std::move(refreshToken), tokenType, false);
                         }));
    } catch (...) {
        // The exchange never reaches the SDK, so no callback will end this sign-in.
        endSignIn(epoch, status_text::kExchangeFailed);
    }
}

void startAuthorization(std::shared_ptr<Client> const& client, uint64_t epoch, uint64_t applicationId) {
    auto const verifier = client->CreateAuthorizationCodeVerifier();
    std::string verifierText = verifier.Verifier();
    Secret codeVerifier = Secret::taking(verifierText);
    discordpp::AuthorizationArgs args;
    args.SetClientId(applicationId);
    args.SetScopes(Client::GetDefaultPresenceScopes());
    args.SetCodeChallenge(verifier.Challenge());
    client->Authorize(std::move(args),
                      shielded([weakClient = std::weak_ptr<Client>(client), epoch, applicationId,
                                codeVerifier = std::move(codeVerifier)](ClientResult result, std::string code,
                                                                        std::string redirectUri) {
                          WipeOnExit const wipeCode(code);
                          exchangeCode(weakClient, epoch, applicationId, codeVerifier, result, code, redirectUri);
                      }));
}

}  // namespace
}  // namespace velmora_discord

using namespace velmora_discord;

JNIEXPORT jboolean JNICALL VELMORA_NATIVE(nativeAuthorize)(JNIEnv*, jobject) {
    return javaBoolean(guardNative(false, [] {
        ClientCopy const copy = copyClient();
        if (!copy.client) {
            return false;
        }
        uint64_t applicationId = 0;
        {
            Lock socialLock(g_socialMutex);
            // A client replaced since the copy is not the one to sign in.
            if (!isCurrentEpoch(copy.epoch) || g_authorizing ||
                copy.client->GetStatus() == discordpp::Client::Status::Ready) {
                return false;
            }
            applicationId = g_appId;
            g_socialStatus->assign(status_text::kOpeningAuthorization);
            g_authorizing = true;
        }
        try {
            startAuthorization(copy.client, copy.epoch, applicationId);
        } catch (...) {
            endSignIn(copy.epoch, status_text::kAuthorizationCouldNotStart);
            return false;
        }
        return true;
    }));
}
