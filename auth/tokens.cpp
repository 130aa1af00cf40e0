// Applying a token pair Discord issued, and the hand-off of each new refresh
// token to the game.
#include "auth/sign_in.h"
#include "bridge/client/pump.h"
#include "bridge/client/status.h"
#include "bridge/client/status_texts.h"
#include "bridge/jni/boundary.h"
#include "bridge/jni/java_strings.h"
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

// Offers a refresh token Discord issued to the game; a newer one replaces it
// in the slot. Whatever happens to the sign-in it came with, and whichever
// client it was for, it goes there: Discord has spent the token it replaces.
void parkRefreshToken(Secret const& refreshToken) {
    if (!refreshToken.empty()) {
        g_refreshPending->deliverAlways(refreshToken);
    }
}

// The library keeps its own copy of the newest refresh token of the current
// client: the game's copy is the game's, and goes when the game takes it.
void keepRefreshToken(uint64_t epoch, Secret const& issued) VELMORA_EXCLUDES(g_socialMutex) {
    if (issued.empty()) {
        return;
    }
    Secret kept = issued.copy();
    Lock socialLock(g_socialMutex);
    if (isCurrentEpoch(epoch)) {
        g_signIn.replaceRefreshToken(std::move(kept));
    }
}

void onTokenUpdated(std::weak_ptr<Client> const& weakClient, uint64_t epoch, TokenRequest request,
                    ClientResult const& result) VELMORA_REQUIRES(g_sdkMutex) VELMORA_EXCLUDES(g_socialMutex) {
    {
        Lock socialLock(g_socialMutex);
        if (!isCurrentEpoch(epoch)) {
            return;
        }
        g_signIn.stage = SignInStage::Idle;
        if (result.Successful()) {
            g_signIn.signedIn = true;
            g_signIn.mustAuthorizeAgain = false;
        }
    }
    if (!result.Successful()) {
        socialStatus(epoch, status_text::kTokenUpdateFailed);
        return;
    }
    CallbackClient const client{weakClient};
    if (!client) {
        return;
    }
    // A renewed token goes to the connection the client has; one that
    // dropped meanwhile connects again with it.
    if (request == TokenRequest::Renewal && client->GetStatus() != Client::Status::Disconnected) {
        return;
    }
    if (socialStatus(epoch, status_text::kConnecting)) {
        client->Connect();
    }
}

void applyAccessToken(std::weak_ptr<Client> const& weakClient, uint64_t epoch, TokenRequest request,
                      AuthorizationTokenType tokenType, std::string& accessToken) VELMORA_REQUIRES(g_sdkMutex)
    VELMORA_EXCLUDES(g_socialMutex) {
    CallbackClient const client{weakClient};
    if (!client) {
        return;
    }
    try {
        rememberKnownSecret(accessToken);
        client->UpdateToken(tokenType, std::move(accessToken),
                            shielded([weakClient, epoch, request](ClientResult result) {
                                runByThePump();
                                onTokenUpdated(weakClient, epoch, request, result);
                            }));
    } catch (...) {
        // The update never reaches the SDK, so no callback will end this sign-in.
        endSignIn(epoch, status_text::kTokenUpdateFailed);
    }
}

}  // namespace

std::optional<std::chrono::milliseconds> acceptDiscordTokens(Retry& retry, TokenRequest request,
                                                             ClientResult const& result, std::string& accessToken,
                                                             std::string& refreshToken,
                                                             AuthorizationTokenType tokenType) {
    Secret const issued = Secret::taking(refreshToken);
    rememberKnownSecret(issued.text());
    parkRefreshToken(issued);
    keepRefreshToken(retry.epoch, issued);
    if (!isCurrentEpoch(retry.epoch)) {
        return std::nullopt;
    }
    if (result.Successful() && !accessToken.empty()) {
        if (request != TokenRequest::Exchange) {
            Lock socialLock(g_socialMutex);
            if (isCurrentEpoch(retry.epoch)) {
                g_signIn.refreshing = false;
                // Discord spent the token it refreshed: without a new one, none
                // is left to mend the session by.
                if (issued.empty()) {
                    g_signIn.replaceRefreshToken(Secret());
                }
            }
        }
        applyAccessToken(retry.client, retry.epoch, request, tokenType, accessToken);
        return std::nullopt;
    }
    // A success without an access token is as final as a refusal.
    std::optional<std::chrono::milliseconds> const again =
        result.Successful() ? std::nullopt : retry.afterFailure(result);
    if (!again) {
        endTokenRequest(retry.epoch, request);
    }
    return again;
}

}  // namespace velmora_discord

using namespace velmora_discord;

JNIEXPORT jstring JNICALL VELMORA_NATIVE(nativeTakeRefreshToken)(JNIEnv* env, jobject) {
    return guardNative<jstring>(nullptr, [env]() -> jstring {
        std::optional<Secret> const token = g_refreshPending->take();
        if (!token) {
            return nullptr;
        }
        jstring javaToken = nullptr;
        try {
            javaToken = sdkBytesToJava(env, token->text());
        } catch (...) {
        }
        if (javaToken == nullptr) {
            // No string for the game: the token stays its, unless a newer one came meanwhile.
            g_refreshPending->giveBack(*token);
        }
        return javaToken;
    });
}
