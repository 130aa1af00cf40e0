// The restore of the session the game saved: the refresh of its refresh
// token, tried again while Discord cannot be reached.
#include "auth/sign_in.h"
#include "bridge/base/wipe.h"
#include "bridge/client/retry.h"
#include "bridge/client/status.h"
#include "bridge/client/status_texts.h"
#include "bridge/sdk/sdk_lock.h"
#include "bridge/sdk/shielded.h"

namespace velmora_discord {
namespace {

using discordpp::AuthorizationTokenType;
using discordpp::Client;
using discordpp::ClientResult;

// All a refresh of the saved token needs to be asked again.
struct SavedTokenRefresh {
    Retry retry;
    uint64_t applicationId = 0;
    Secret savedToken;

    void send(Client& client) const VELMORA_REQUIRES(g_sdkMutex);

    // Discord never got the token, so it still restores the session: shown
    // as unreachable, it goes again once the delay has passed.
    void sendLater(std::chrono::milliseconds delay) const VELMORA_EXCLUDES(g_socialMutex) {
        if (socialStatus(retry.epoch, status_text::kUnreachable)) {
            sendAgainAfter(delay, *this);
        } else {
            savedToken.wipe();
        }
    }

    void sendAgain(Client& client) VELMORA_REQUIRES(g_sdkMutex) {
        try {
            send(client);
        } catch (...) {
            sendLater(retry.delayAfterUnsent());
        }
    }
};

void SavedTokenRefresh::send(Client& client) const {
    // The SDK reads the very bytes the callback later wipes.
    client.RefreshToken(
        applicationId, savedToken.text(),
        shielded([refresh = *this](ClientResult result, std::string accessToken, std::string refreshToken,
                                   AuthorizationTokenType tokenType, int32_t, std::string) mutable {
            runByThePump();
            // What a move leaves in a short text's inline buffer, too.
            WipeOnExit const wipeAccessToken(accessToken);
            WipeOnExit const wipeRefreshToken(refreshToken);
            if (acceptDiscordTokens(refresh.retry.client, refresh.retry.epoch, result, accessToken, refreshToken,
                                    tokenType, status_text::kSessionExpired) == TokenAnswer::Done) {
                refresh.savedToken.wipe();
                return;
            }
            refresh.sendLater(refresh.retry.delayAfter(result));
        }));
}

}  // namespace

void refreshSavedToken(std::weak_ptr<Client> const& weakClient, Client& client, uint64_t epoch, uint64_t applicationId,
                       Secret savedToken) {
    SavedTokenRefresh{Retry{weakClient, epoch}, applicationId, std::move(savedToken)}.send(client);
}

}  // namespace velmora_discord
