// The sign-in of the current client: an interactive attempt, the restore of
// a saved session, the tokens either brings, and the refresh token the
// library keeps to mend the session later. Every step carries the epoch of
// the client it is for and leaves the shared state alone once a newer client
// has taken over.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "bridge/base/secret.h"
#include "bridge/client/retry.h"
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
    // The SDK took a token of this client's: the player is signed in, and a
    // connection that drops is the library's to mend.
    bool signedIn = false;
    // The newest refresh token Discord issued for this client, a copy of the
    // library's own beside the one handed to the game; wiped when replaced
    // and when the client goes. Empty when Discord issued none, or refused it.
    Secret refreshToken;
    // A refresh of refreshToken is under way: a second one would spend it twice.
    bool refreshing = false;
    // Discord refused to renew the token of a client still connected: the
    // player signs in again before the connection ends.
    bool mustAuthorizeAgain = false;

    // Wipes the refresh token held, for every holder, and holds newest in its place.
    void replaceRefreshToken(Secret newest) {
        refreshToken.wipe();
        refreshToken = std::move(newest);
    }
};

extern SignIn g_signIn VELMORA_GUARDED_BY(g_socialMutex);

// A new client's sign-in, under way when it restores a saved session; the
// old client's refresh token is wiped.
void resetSignIn(bool restoring) VELMORA_REQUIRES(g_socialMutex);

// Shows why the sign-in of the client of epoch ended, and lets a new one start.
void endSignIn(uint64_t epoch, char const* statusText) VELMORA_EXCLUDES(g_socialMutex);

// Why a token pair was asked for, which decides what its answer shows and does.
enum class TokenRequest {
    Exchange,       // the code of an authorization the player approved
    SavedSession,   // the refresh token the game saved, at start
    ClosedSession,  // the library's refresh token, after Discord closed the session
    Renewal,        // the library's refresh token, for a token about to expire
};

// Issues the refresh of the token the game saved. A failure a later try may
// get past keeps the token and tries again from the pump; the token is wiped
// once Discord has answered for good.
void refreshSavedToken(std::weak_ptr<discordpp::Client> const& weakClient, discordpp::Client& client, uint64_t epoch,
                       uint64_t applicationId, Secret savedToken) VELMORA_REQUIRES(g_sdkMutex);

// Refreshes the library's own refresh token of the client of epoch, for a
// ClosedSession or a Renewal; false, and nothing sent, when it holds none or
// one is being refreshed already.
bool refreshHeldToken(std::weak_ptr<discordpp::Client> const& weakClient, discordpp::Client& client, uint64_t epoch,
                      TokenRequest request) VELMORA_REQUIRES(g_sdkMutex) VELMORA_EXCLUDES(g_socialMutex);

// Discord's answer to a refresh or a code exchange. The refresh token it
// issued goes to the game whatever follows (the token it replaces is spent)
// and, for the current client, becomes the library's own. For the current
// client, a usable access token goes to UpdateToken; a final failure ends
// the request as its kind says; any other answers the wait before the
// caller tries again. Moves the texts out; the caller wipes what it passed.
std::optional<std::chrono::milliseconds> acceptDiscordTokens(Retry& retry, TokenRequest request,
                                                             discordpp::ClientResult const& result,
                                                             std::string& accessToken, std::string& refreshToken,
                                                             discordpp::AuthorizationTokenType tokenType)
    VELMORA_REQUIRES(g_sdkMutex) VELMORA_EXCLUDES(g_socialMutex);

// Ends a request of its kind after a final failure: the text that asks the
// player to sign in again, and the sign-in free to start.
void endTokenRequest(uint64_t epoch, TokenRequest request) VELMORA_EXCLUDES(g_socialMutex);

}  // namespace velmora_discord
