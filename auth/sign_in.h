// The sign-in of the current client: an interactive attempt, the restore of
// a saved session, and the tokens either brings. Every step carries the
// epoch of the client it is for and leaves the shared state alone once a
// newer client has taken over.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "bridge/base/secret.h"
#include "bridge/client/state.h"
#include "discordpp.h"

namespace velmora_discord {

enum class SignInStage {
    Idle,              // nothing under way: a sign-in may start
    WaitingForPlayer,  // Authorize went out and the player has not answered
    InFlight,          // a restore, a code exchange or a token update runs
};

struct SignIn {
    SignInStage stage = SignInStage::Idle;
    // Counts interactive attempts, so a superseded attempt's answer is known.
    uint64_t attempt = 0;
};

extern SignIn g_signIn VELMORA_GUARDED_BY(g_socialMutex);

// A new client's sign-in: under way when it restores a saved session.
void resetSignIn(bool restoring) VELMORA_REQUIRES(g_socialMutex);

// Shows why the sign-in of the client of epoch ended, and lets a new one start.
void endSignIn(uint64_t epoch, char const* statusText) VELMORA_EXCLUDES(g_socialMutex);

// Issues the refresh of the token the game saved. A failure a later try may
// get past keeps the token and tries again from the pump; the token is wiped
// once Discord has answered for good.
void refreshSavedToken(std::weak_ptr<discordpp::Client> const& weakClient, discordpp::Client& client, uint64_t epoch,
                       uint64_t applicationId, Secret savedToken) VELMORA_REQUIRES(g_sdkMutex);

enum class TokenAnswer {
    Done,      // the tokens went to the client, or the sign-in ended, or it is not this client's
    TryAgain,  // a failure a later request may get past
};

// Discord's answer to a refresh or a code exchange. The refresh token it
// issued goes to the game whatever follows: the token it replaces is spent.
// For the current client, a usable access token goes to UpdateToken (then
// Connect once the SDK takes it); a refusal ends the sign-in with
// refusedText; any other failure asks the caller to try again. Moves the
// texts out; the caller wipes what it passed.
TokenAnswer acceptDiscordTokens(std::weak_ptr<discordpp::Client> const& weakClient, uint64_t epoch,
                                discordpp::ClientResult const& result, std::string& accessToken,
                                std::string& refreshToken, discordpp::AuthorizationTokenType tokenType,
                                char const* refusedText) VELMORA_REQUIRES(g_sdkMutex) VELMORA_EXCLUDES(g_socialMutex);

}  // namespace velmora_discord
