// Applying a token pair Discord issued, and the hand-off of each new refresh
// token to the game.
#include "auth/sign_in.h"
#include "bridge/client/pump.h"
#include "bridge/client/status.h"
#include "bridge/client/status_texts.h"
#include "bridge/jni/boundary.h"
#include "bridge/jni/java_strings.h"
#include "bridge/jni/natives.h"
#include "bridge/sdk/discord_failure.h"
#include "bridge/sdk/sdk_lock.h"
#include "bridge/sdk/shielded.h"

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

void onTokenUpdated(std::weak_ptr<Client> const& weakClient, uint64_t epoch, ClientResult const& result)
    VELMORA_REQUIRES(g_sdkMutex) VELMORA_EXCLUDES(g_socialMutex) {
    {
        Lock socialLock(g_socialMutex);
        if (!isCurrentEpoch(epoch)) {
            return;
        }
        g_signIn.stage = SignInStage::Idle;
    }
    if (!result.Successful()) {
        socialStatus(epoch, status_text::kTokenUpdateFailed);
        return;
    }
    CallbackClient const client{weakClient};
    if (client && socialStatus(epoch, status_text::kConnecting)) {
        client->Connect();
    }
}

void applyAccessToken(std::weak_ptr<Client> const& weakClient, uint64_t epoch, AuthorizationTokenType tokenType,
                      std::string& accessToken) VELMORA_REQUIRES(g_sdkMutex) VELMORA_EXCLUDES(g_socialMutex) {
    CallbackClient const client{weakClient};
    if (!client) {
        return;
    }
    try {
        client->UpdateToken(tokenType, std::move(accessToken), shielded([weakClient, epoch](ClientResult result) {
                                runByThePump();
                                onTokenUpdated(weakClient, epoch, result);
                            }));
    } catch (...) {
        // The update never reaches the SDK, so no callback will end this sign-in.
        endSignIn(epoch, status_text::kTokenUpdateFailed);
    }
}

}  // namespace

TokenAnswer acceptDiscordTokens(std::weak_ptr<Client> const& weakClient, uint64_t epoch, ClientResult const& result,
                                std::string& accessToken, std::string& refreshToken, AuthorizationTokenType tokenType,
                                char const* refusedText) {
    parkRefreshToken(Secret::taking(refreshToken));
    if (!isCurrentEpoch(epoch)) {
        return TokenAnswer::Done;
    }
    if (result.Successful() && !accessToken.empty()) {
        applyAccessToken(weakClient, epoch, tokenType, accessToken);
        return TokenAnswer::Done;
    }
    // A success without an access token is as final as a refusal.
    if (result.Successful() || isRefusal(result)) {
        endSignIn(epoch, refusedText);
        return TokenAnswer::Done;
    }
    return TokenAnswer::TryAgain;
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
