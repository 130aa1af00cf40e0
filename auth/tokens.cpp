// Applying a token pair, the refresh of a saved token, and the hand-off of
// each new refresh token to the game.
#include "auth/sign_in.h"
#include "bridge/boundary.h"
#include "bridge/natives.h"
#include "bridge/state.h"
#include "bridge/status_texts.h"
#include "bridge/strings.h"

namespace velmora_discord {
namespace {

using discordpp::AuthorizationTokenType;
using discordpp::ClientResult;

void onTokenUpdated(std::weak_ptr<discordpp::Client> const& client, std::string& refreshToken,
                    ClientResult const& result) {
    bool const accepted = result.Successful();
    {
        Lock socialLock(g_socialMutex);
        g_authorizing = false;
        if (accepted && !refreshToken.empty()) {
            g_refreshPending = std::move(refreshToken);
            g_refreshTokenWaiting.store(true, std::memory_order_release);
        }
    }
    if (!accepted) {
        socialStatus(status_text::kTokenUpdateFailed);
        return;
    }
    auto const liveClient = client.lock();
    if (!liveClient) {
        return;
    }
    socialStatus(status_text::kConnecting);
    liveClient->Connect();
}

}  // namespace

void endSignIn(char const* statusText) {
    guardNative([statusText] { socialStatus(statusText); });
    Lock socialLock(g_socialMutex);
    g_authorizing = false;
}

void acceptDiscordTokens(std::weak_ptr<discordpp::Client> client, ClientResult result, std::string accessToken,
                         std::string refreshToken, AuthorizationTokenType tokenType, bool restoring) {
    if (!result.Successful() || accessToken.empty()) {
        endSignIn(restoring ? status_text::kSessionExpired : status_text::kExchangeFailed);
        return;
    }
    auto const liveClient = client.lock();
    if (!liveClient) {
        return;
    }
    try {
        liveClient->UpdateToken(
            tokenType, std::move(accessToken),
            shielded([client, refreshToken = std::move(refreshToken)](ClientResult updateResult) mutable {
                onTokenUpdated(client, refreshToken, updateResult);
            }));
    } catch (...) {
        // The update never reaches the SDK, so no callback will end this sign-in.
        endSignIn(status_text::kTokenUpdateFailed);
    }
}

void refreshSavedToken(std::shared_ptr<discordpp::Client> const& client, uint64_t applicationId,
                       std::string savedToken) {
    // The SDK reads the very text the callback later wipes, so no other copy remains.
    auto const savedText = std::make_shared<std::string>(std::move(savedToken));
    client->RefreshToken(
        applicationId, *savedText,
        shielded([weakClient = std::weak_ptr<discordpp::Client>(client), savedText](
                     ClientResult result, std::string accessToken, std::string refreshToken,
                     AuthorizationTokenType tokenType, int32_t, std::string) {
            if (!savedText->empty()) {
                wipe(*savedText);
            }
            acceptDiscordTokens(weakClient, result, std::move(accessToken), std::move(refreshToken), tokenType,
                                true);
        }));
}

}  // namespace velmora_discord

using namespace velmora_discord;

JNIEXPORT jstring JNICALL VELMORA_NATIVE(nativeTakeRefreshToken)(JNIEnv* env, jobject) {
    return guardNative<jstring>(nullptr, [env]() -> jstring {
        if (!g_refreshTokenWaiting.load(std::memory_order_acquire)) {
            return nullptr;
        }
        std::string token;
        {
            Lock socialLock(g_socialMutex);
            g_refreshTokenWaiting.store(false, std::memory_order_relaxed);  // taken now, or cleared since
            if (g_refreshPending.empty()) {
                return nullptr;
            }
            token.swap(g_refreshPending);
        }
        // Armed only once there is a token, so the empty poll of every frame stays cheap.
        WipeOnExit const wipeToken(token);
        return sdkBytesToJava(env, token);
    });
}
