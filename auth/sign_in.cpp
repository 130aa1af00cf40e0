#include "auth/sign_in.h"

#include "bridge/client/status.h"
#include "bridge/client/status_texts.h"

namespace velmora_discord {

SignIn g_signIn;

void resetSignIn(bool restoring) {
    g_signIn.refreshToken.wipe();
    uint64_t const attempt = g_signIn.attempt;
    g_signIn = SignIn{};
    g_signIn.attempt = attempt;
    g_signIn.stage = restoring ? SignInStage::InFlight : SignInStage::Idle;
}

void endSignIn(uint64_t epoch, char const* statusText) {
    Lock socialLock(g_socialMutex);
    if (!isCurrentEpoch(epoch)) {
        return;
    }
    g_signIn.stage = SignInStage::Idle;
    showStatus(statusText);
}

void endTokenRequest(uint64_t epoch, TokenRequest request) {
    Lock socialLock(g_socialMutex);
    if (!isCurrentEpoch(epoch)) {
        return;
    }
    g_signIn.stage = SignInStage::Idle;
    if (request != TokenRequest::Exchange) {
        // Discord refused the refresh token, or a refresh gave none to go on
        // with: nothing is left to mend the session by.
        g_signIn.refreshing = false;
        g_signIn.replaceRefreshToken(Secret());
        g_signIn.signedIn = false;
        g_signIn.mustAuthorizeAgain = request == TokenRequest::Renewal;
    }
    showStatus(request == TokenRequest::Exchange ? status_text::kExchangeFailed : status_text::kSessionExpired);
}

}  // namespace velmora_discord
