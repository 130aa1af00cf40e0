// The restore of the session the game saved: the refresh of its refresh
// token, tried again while Discord cannot be reached.
#include "auth/sign_in.h"
#include "bridge/base/wipe.h"
#include "bridge/client/due_work.h"
#include "bridge/client/pump.h"
#include "bridge/client/status.h"
#include "bridge/client/status_texts.h"
#include "bridge/sdk/discord_failure.h"
#include "bridge/sdk/sdk_lock.h"
#include "bridge/sdk/shielded.h"

namespace velmora_discord {
namespace {

using discordpp::AuthorizationTokenType;
using discordpp::Client;
using discordpp::ClientResult;

// Discord never got the token, so it still restores the session: shown as
// unreachable, it goes again once the delay has passed.
void refreshLater(std::weak_ptr<Client> const& weakClient, uint64_t epoch, uint64_t applicationId,
                  Secret const& savedToken, std::chrono::milliseconds delay, int failuresInARow)
    VELMORA_EXCLUDES(g_socialMutex) {
    if (!socialStatus(epoch, status_text::kUnreachable)) {
        savedToken.wipe();
        return;
    }
    scheduleDueWork(epoch, delay, [weakClient, epoch, applicationId, savedToken, failuresInARow] {
        runByThePump();
        CallbackClient const client{weakClient};
        if (!client) {
            savedToken.wipe();
            return;
        }
        try {
            refreshSavedToken(weakClient, *client, epoch, applicationId, savedToken, failuresInARow);
        } catch (...) {
            refreshLater(weakClient, epoch, applicationId, savedToken, backoffDelay(failuresInARow + 1),
                         failuresInARow + 1);
        }
    });
}

}  // namespace

void refreshSavedToken(std::weak_ptr<Client> const& weakClient, Client& client, uint64_t epoch, uint64_t applicationId,
                       Secret savedToken, int failuresInARow) {
    // The SDK reads the very bytes the callback later wipes.
    std::string const& savedText = savedToken.text();
    client.RefreshToken(applicationId, savedText,
                        shielded([weakClient, epoch, applicationId, savedToken = std::move(savedToken), failuresInARow](
                                     ClientResult result, std::string accessToken, std::string refreshToken,
                                     AuthorizationTokenType tokenType, int32_t, std::string) {
                            runByThePump();
                            // What a move leaves in a short text's inline buffer, too.
                            WipeOnExit const wipeAccessToken(accessToken);
                            WipeOnExit const wipeRefreshToken(refreshToken);
                            if (acceptDiscordTokens(weakClient, epoch, result, accessToken, refreshToken, tokenType,
                                                    status_text::kSessionExpired) == TokenAnswer::Done) {
                                savedToken.wipe();
                                return;
                            }
                            refreshLater(weakClient, epoch, applicationId, savedToken,
                                         retryDelay(result, failuresInARow + 1), failuresInARow + 1);
                        }));
}

}  // namespace velmora_discord
