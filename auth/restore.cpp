// The refresh of a refresh token: the one the game saved, at start, and the
// library's own, to restore a session Discord closed or to renew a token
// about to expire. Tried again while Discord cannot be reached.
#include "auth/sign_in.h"
#include "bridge/base/wipe.h"
#include "bridge/client/retry.h"
#include "bridge/client/status.h"
#include "bridge/client/status_texts.h"
#include "bridge/discord/known_secrets.h"
#include "bridge/discord/sdk_lock.h"
#include "bridge/discord/shielded.h"

namespace velmora_discord {
namespace {

using discordpp::AuthorizationTokenType;
using discordpp::Client;
using discordpp::ClientResult;

// All a refresh needs to be asked again.
struct Refresh {
    Retry retry;
    TokenRequest request = TokenRequest::SavedSession;
    uint64_t applicationId = 0;
    Secret token;

    void send(Client& client) const VELMORA_REQUIRES(g_sdkMutex);

    // Discord never got the token, so it still restores the session: it goes
    // again once the delay has passed. A renewal goes on under the
    // connection the player has, which the status line keeps showing.
    void sendLater(std::chrono::milliseconds delay) const VELMORA_EXCLUDES(g_socialMutex) {
        if (request == TokenRequest::Renewal ? isCurrentEpoch(retry.epoch)
                                             : socialStatus(retry.epoch, status_text::kUnreachable)) {
            sendAgainAfter(delay, *this);
        } else {
            token.wipe();
        }
    }

    void sendAgain(Client& client) VELMORA_REQUIRES(g_sdkMutex) {
        try {
            send(client);
        } catch (...) {
            sendLater(retry.backoff());
        }
    }
};

void Refresh::send(Client& client) const {
    rememberKnownSecret(token.text());
    // The SDK reads the very bytes the callback later wipes.
    client.RefreshToken(
        applicationId, token.text(),
        shielded([refresh = *this](ClientResult result, std::string accessToken, std::string refreshToken,
                                   AuthorizationTokenType tokenType, int32_t, std::string) mutable {
            runByThePump();
            // What a move leaves in a short text's inline buffer, too.
            WipeOnExit const wipeAccessToken(accessToken);
            WipeOnExit const wipeRefreshToken(refreshToken);
            auto const again =
                acceptDiscordTokens(refresh.retry, refresh.request, result, accessToken, refreshToken, tokenType);
            if (again) {
                refresh.sendLater(*again);
            } else {
                refresh.token.wipe();
            }
        }));
}

}  // namespace

void refreshSavedToken(std::weak_ptr<Client> const& weakClient, Client& client, uint64_t epoch, uint64_t applicationId,
                       Secret savedToken) {
    Refresh{Retry{weakClient, epoch}, TokenRequest::SavedSession, applicationId, std::move(savedToken)}.send(client);
}

bool refreshHeldToken(std::weak_ptr<Client> const& weakClient, Client& client, uint64_t epoch, TokenRequest request) {
    Refresh refresh{Retry{weakClient, epoch}, request, 0, Secret()};
    {
        Lock socialLock(g_socialMutex);
        if (!isCurrentEpoch(epoch) || g_signIn.refreshing || g_signIn.refreshToken.empty()) {
            return false;
        }
        g_signIn.refreshing = true;
        g_signIn.stage = SignInStage::InFlight;
        refresh.applicationId = g_appId;
        refresh.token = g_signIn.refreshToken;
    }
    try {
        refresh.send(client);
    } catch (...) {
        // Not sent: tried again like a refresh Discord could not be reached for.
        refresh.sendLater(refresh.retry.backoff());
    }
    return true;
}

}  // namespace velmora_discord
