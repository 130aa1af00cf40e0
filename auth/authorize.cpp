// Interactive sign-in: authorization with a code verifier, then the code
// exchange of a public client, tried again while Discord cannot be reached.
#include "auth/sign_in.h"
#include "bridge/base/wipe.h"
#include "bridge/client/due_work.h"
#include "bridge/client/pump.h"
#include "bridge/client/retry.h"
#include "bridge/client/status.h"
#include "bridge/client/status_texts.h"
#include "bridge/jni/boundary.h"
#include "bridge/jni/natives.h"
#include "bridge/discord/discord_failure.h"
#include "bridge/discord/known_secrets.h"
#include "bridge/discord/sdk_lock.h"
#include "bridge/discord/shielded.h"

namespace velmora_discord {
namespace {

using discordpp::AuthorizationTokenType;
using discordpp::Client;
using discordpp::ClientResult;

// How long Discord keeps an authorization code it issued; a code exchange
// that cannot be sent by then would be refused anyway.
constexpr std::chrono::minutes kCodeLifetime{10};

// All a code exchange needs to be asked again.
struct CodeExchange {
    Retry retry;
    uint64_t applicationId = 0;
    Secret code;
    Secret codeVerifier;
    std::string redirectUri;
    DueClock::time_point codeExpires;

    void send(Client& client) const VELMORA_REQUIRES(g_sdkMutex);
    void sendAgain(Client& client) const VELMORA_REQUIRES(g_sdkMutex) { send(client); }

    // A code Discord never received is unspent: while it lives, the exchange
    // goes again once the delay has passed.
    void sendLater(std::chrono::milliseconds delay) const VELMORA_EXCLUDES(g_socialMutex) {
        if (DueClock::now() + delay >= codeExpires) {
            endSignIn(retry.epoch, status_text::kExchangeFailed);
        } else if (socialStatus(retry.epoch, status_text::kUnreachable)) {
            sendAgainAfter(delay, *this);
        }
    }
};

void CodeExchange::send(Client& client) const {
    try {
        client.GetToken(
            applicationId, code.text(), codeVerifier.text(), redirectUri,
            shielded([exchange = *this](ClientResult result, std::string accessToken, std::string refreshToken,
                                        AuthorizationTokenType tokenType, int32_t, std::string) mutable {
                runByThePump();
                // What a move leaves in a short text's inline buffer, too.
                WipeOnExit const wipeAccessToken(accessToken);
                WipeOnExit const wipeRefreshToken(refreshToken);
                if (auto const again = acceptDiscordTokens(exchange.retry, TokenRequest::Exchange, result, accessToken,
                                                           refreshToken, tokenType)) {
                    exchange.sendLater(*again);
                }
            }));
    } catch (...) {
        // The exchange never reaches the SDK, so no callback will end this sign-in.
        endSignIn(retry.epoch, status_text::kExchangeFailed);
    }
}

// Whether the player's answer to attempt still counts: the sign-in of the
// client of epoch waits for exactly that attempt.
bool answerCounts(uint64_t epoch, uint64_t attempt) VELMORA_REQUIRES(g_socialMutex) {
    return isCurrentEpoch(epoch) && g_signIn.stage == SignInStage::WaitingForPlayer && g_signIn.attempt == attempt;
}

void onAuthorized(std::weak_ptr<Client> const& weakClient, uint64_t epoch, uint64_t applicationId,
                  Secret const& codeVerifier, uint64_t attempt, ClientResult const& result, std::string& code,
                  std::string const& redirectUri) VELMORA_REQUIRES(g_sdkMutex) VELMORA_EXCLUDES(g_socialMutex) {
    Secret issuedCode = Secret::taking(code);
    rememberKnownSecret(issuedCode.text());
    bool const approved = result.Successful() && !issuedCode.empty();
    {
        Lock socialLock(g_socialMutex);
        // An aborted or superseded attempt's answer, even an approval, changes nothing.
        if (!answerCounts(epoch, attempt)) {
            return;
        }
        g_signIn.stage = approved ? SignInStage::InFlight : SignInStage::Idle;
        showStatus(approved ? status_text::kExchangingCode : status_text::kAuthorizationFailed);
    }
    if (!approved) {
        return;
    }
    CallbackClient const client{weakClient};
    if (!client) {
        endSignIn(epoch, status_text::kExchangeFailed);
        return;
    }
    CodeExchange{Retry{weakClient, epoch},       applicationId, std::move(issuedCode), codeVerifier, redirectUri,
                 DueClock::now() + kCodeLifetime}
        .send(*client);
}

void startAuthorization(ClientCopy const& client, uint64_t applicationId, uint64_t attempt)
    VELMORA_REQUIRES(g_sdkMutex) {
    auto const verifier = client->CreateAuthorizationCodeVerifier();
    std::string verifierText = verifier.Verifier();
    Secret codeVerifier = Secret::taking(verifierText);
    rememberKnownSecret(codeVerifier.text());
    discordpp::AuthorizationArgs args;
    args.SetClientId(applicationId);
    args.SetScopes(Client::GetDefaultPresenceScopes());
    args.SetCodeChallenge(verifier.Challenge());
    client->Authorize(
        std::move(args), shielded([weakClient = std::weak_ptr<Client>(client.shared()), epoch = client.epoch(),
                                   applicationId, codeVerifier = std::move(codeVerifier),
                                   attempt](ClientResult result, std::string code, std::string redirectUri) {
            runByThePump();
            WipeOnExit const wipeCode(code);
            onAuthorized(weakClient, epoch, applicationId, codeVerifier, attempt, result, code, redirectUri);
        }));
}

}  // namespace
}  // namespace velmora_discord

using namespace velmora_discord;

JNIEXPORT jboolean JNICALL VELMORA_NATIVE(nativeAuthorize)(JNIEnv*, jobject) {
    return javaBoolean(guardNative(false, [] {
        ClientCopy copy = copyClient();
        if (!copy) {
            return false;
        }
        EnteredClient const sdk(copy);
        bool const ready = copy->GetStatus() == Client::Status::Ready;
        uint64_t applicationId = 0;
        uint64_t attempt = 0;
        bool abandoned = false;
        {
            Lock socialLock(g_socialMutex);
            // A client replaced since the copy is not the one to sign in.
            if (!isCurrentEpoch(copy.epoch()) || (ready && !g_signIn.mustAuthorizeAgain) ||
                g_signIn.stage == SignInStage::InFlight) {
                return false;
            }
            // The player may have closed the window of the attempt still waiting.
            abandoned = g_signIn.stage == SignInStage::WaitingForPlayer;
            applicationId = g_appId;
            attempt = ++g_signIn.attempt;
            g_signIn.stage = SignInStage::WaitingForPlayer;
            showStatus(status_text::kOpeningAuthorization);
        }
        try {
            if (abandoned) {
                copy->AbortAuthorize();
            }
            startAuthorization(copy, applicationId, attempt);
        } catch (...) {
            endSignIn(copy.epoch(), status_text::kAuthorizationCouldNotStart);
            return false;
        }
        return true;
    }));
}
