#include "auth/sign_in.h"

#include "bridge/client/status.h"

namespace velmora_discord {

SignIn g_signIn;

void resetSignIn(bool restoring) { g_signIn.stage = restoring ? SignInStage::InFlight : SignInStage::Idle; }

void endSignIn(uint64_t epoch, char const* statusText) {
    Lock socialLock(g_socialMutex);
    if (!isCurrentEpoch(epoch)) {
        return;
    }
    g_signIn.stage = SignInStage::Idle;
    showStatus(statusText);
}

}  // namespace velmora_discord
