// Applying a token pair, the refresh of a saved token, and the hand-off of
// each new refresh token to the game.
#include "auth/sign_in.h"
#include "bridge/boundary.h"
#include "bridge/natives.h"
#include "bridge/pump.h"
#include "bridge/state.h"
#include "bridge/status_texts.h"
#include "bridge/strings.h"

namespace velmora_discord {
namespace {

using discordpp::AuthorizationTokenType;
using discordpp::Client;
using discordpp::ClientResult;

// Offers a refresh token Discord issued to the game; a newer one replaces it
// in the slot. One issued to a dropped or replaced client is offered too:
// Discord has spent the token it replaces.
void parkRefreshToken(Secret const& refreshToken) VELMORA_REQUIRES(g_socialMutex) {
    if (refreshToken.empty()) {
        return;
    }
    *g_refreshPending = refreshToken;
    g_refreshTokenWaiting.store(true, std::memory_order_release);
}

void onTokenUpdated(std::weak_ptr<Client> const& weakClient, uint64_t epoch, Secret const& refreshToken,
                    ClientResult const& result) VELMORA_EXCLUDES(g_socialMutex) {
    bool const accepted = result.Successful();
    {
        Lock socialLock(g_socialMutex);
        if (!isCurrentEpoch(epoch)) {
            parkRefreshToken(refreshToken);
            return;
        }
        g_authorizing = false;
        if (accepted) {
            parkRefreshToken(refreshToken);
        }
    }
    if (!accepted) {
        socialStatus(epoch, status_text::kTokenUpdateFailed);
        return;
    }
    CallbackClient const client{weakClient};
    if (client && socialStatus(epoch, status_text::kConnecting)) {
        client->Connect();
    }
}

}  // namespace

void endSignIn(uint64_t epoch, char const* statusText, Secret const& issuedRefreshToken) {
    Lock socialLock(g_socialMutex);
    if (!isCurrentEpoch(epoch)) {
        parkRefreshToken(issuedRefreshToken);
        return;
    }
    // The flag first: a new sign-in can start even if the text cannot be set.
    g_authorizing = false;
    g_socialStatus->assign(statusText);
}

void acceptDiscordTokens(std::weak_ptr<Client> const& weakClient, uint64_t epoch, ClientResult const& result,
                         std::string accessToken, std::string refreshToken, AuthorizationTokenType tokenType,
                         bool restoring) {
    WipeOnExit const wipeAccessToken(accessToken);
    Secret const issuedRefreshToken = Secret::taking(refreshToken);
    if (!result.Successful() || accessToken.empty()) {
        endSignIn(epoch, restoring ? status_text::kSessionExpired : status_text::kExchangeFailed, issuedRefreshToken);
        return;
    }
    CallbackClient const client{weakClient};
    if (!client || !isCurrentEpoch(epoch)) {
        Lock socialLock(g_socialMutex);
        parkRefreshToken(issuedRefreshToken);
        return;
    }
    try {
        client->UpdateToken(tokenType, std::move(accessToken),
                            shielded([weakClient, epoch, issuedRefreshToken](ClientResult updateResult) {
                                onTokenUpdated(weakClient, epoch, issuedRefreshToken, updateResult);
                            }));
    } catch (...) {
        // The update never reaches the SDK, so no callback will end this sign-in.
        endSignIn(epoch, status_text::kTokenUpdateFailed, issuedRefreshToken);
    }
}

void refreshSavedToken(std::shared_ptr<Client> const& client, uint64_t epoch, uint64_t applicationId,
                       Secret savedToken) {
    // The SDK reads the very bytes the callback later wipes.
    std::string const& savedText = savedToken.text();
    client->RefreshToken(applicationId, savedText,
                         shielded([weakClient = std::weak_ptr<Client>(client), epoch, savedToken = std::move(savedToken)](
                                      ClientResult result, std::string accessToken, std::string refreshToken,
                                      AuthorizationTokenType tokenType, int32_t, std::string) {
                             savedToken.wipe();
                             // What a move leaves in a short text's inline buffer, too.
                             WipeOnExit const wipeAccessToken(accessToken);
                             WipeOnExit const wipeRefreshToken(refreshToken);
                             acceptDiscordTokens(weakClient, epoch, result, std::move(accessToken),
                                                 std::move(refreshToken), tokenType, true);
                         }));
}

}  // namespace velmora_discord

using namespace velmora_discord;

JNIEXPORT jstring JNICALL VELMORA_NATIVE(nativeTakeRefreshToken)(JNIEnv* env, jobject) {
    return guardNative<jstring>(nullptr, [env]() -> jstring {
        if (!g_refreshTokenWaiting.load(std::memory_order_acquire)) {
            return nullptr;
        }
        Secret token;
        {
            Lock socialLock(g_socialMutex);
            g_refreshTokenWaiting.store(false, std::memory_order_relaxed);  // taken now, or cleared since
            if (g_refreshPending->empty()) {
                return nullptr;
            }
            std::swap(token, *g_refreshPending);
        }
        jstring javaToken = nullptr;
        try {
            javaToken = sdkBytesToJava(env, token.text());
        } catch (...) {
        }
        if (javaToken == nullptr) {
            // No string for the game: the token stays its, unless a newer one came meanwhile.
            Lock socialLock(g_socialMutex);
            if (g_refreshPending->empty()) {
                parkRefreshToken(token);
            }
        }
        return javaToken;
    });
}
