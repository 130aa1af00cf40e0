// The connection's table walked through the natives and the simulated
// Discord: each state of it reached as a game gets there, each event made as
// the game and Discord make it, and the promises every state keeps once
// Discord is healthy and the network up again. Secrets are compared, never
// printed.
#pragma once

#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "session/connection.h"
#include "support/library_test.h"

namespace velmora_tests {

// How the request a state waits on answers, when the walk lets it answer.
enum class Answer {
    Issued,
    Offline,
    RateLimited,
    Refused,
    Failing,
    WithoutAccessToken,
    NotReady,
    Disabled,
    Unclear,
};
inline constexpr Answer kEveryAnswer[] = {Answer::Issued,   Answer::Offline,  Answer::RateLimited,
                                          Answer::Refused,  Answer::Failing,  Answer::WithoutAccessToken,
                                          Answer::NotReady, Answer::Disabled, Answer::Unclear};
char const* answerName(Answer answer);

// An event of the table, as the game or Discord makes it; one Discord never
// makes in a state (Ready for a client it took no token of) changes nothing.
enum class Happening {
    StatusReady,
    StatusReconnecting,
    StatusConnecting,
    StatusConnected,
    StatusDisconnecting,
    StatusHttpWait,
    DisconnectedAsNobodyAsked,
    DisconnectedByTheNetwork,
    DisconnectedCanceled,
    ClosedByDiscord,
    TokenExpiring,
    TheRequestAnswers,
    TimePasses,
    Click,
    PresenceChanged,
    Init,
    Shutdown,
    SignOut,
};
inline constexpr Happening kEveryHappening[] = {
    Happening::StatusReady,
    Happening::StatusReconnecting,
    Happening::StatusConnecting,
    Happening::StatusConnected,
    Happening::StatusDisconnecting,
    Happening::StatusHttpWait,
    Happening::DisconnectedAsNobodyAsked,
    Happening::DisconnectedByTheNetwork,
    Happening::DisconnectedCanceled,
    Happening::ClosedByDiscord,
    Happening::TokenExpiring,
    Happening::TheRequestAnswers,
    Happening::TimePasses,
    Happening::Click,
    Happening::PresenceChanged,
    Happening::Init,
    Happening::Shutdown,
    Happening::SignOut,
};
char const* happeningName(Happening happening);

// The states the walk starts from; those with a request under way hold it,
// so that its answer is an event of its own.
inline constexpr velmora_discord::Phase kReachablePhases[] = {
    velmora_discord::Phase::NoSignIn,        velmora_discord::Phase::AuthorizationWaiting,
    velmora_discord::Phase::Exchanging,      velmora_discord::Phase::Restoring,
    velmora_discord::Phase::Connecting,      velmora_discord::Phase::Ready,
    velmora_discord::Phase::Reconnecting,    velmora_discord::Phase::Dropped,
    velmora_discord::Phase::ClosedRestoring, velmora_discord::Phase::Renewing,
    velmora_discord::Phase::AskedThePlayer,
};
// Whether the state waits on a request whose answer the walk holds.
bool holdsARequest(velmora_discord::Phase phase);

class SessionWalk : public LibraryTest {
protected:
    // Brings the library to phase as a game gets there; the request it
    // waits on, if any, is held and will answer as answer.
    void reach(velmora_discord::Phase phase, Answer answer);
    void happen(Happening happening);

    // Discord is healthy and the network up again, and the game plays on:
    // the client is connected within the longest backoff (after one click
    // of the player's where the line asks for it, and only where the player
    // may be needed), the presence the game asked for last is at Discord
    // within the pace of Ready, every refresh token Discord issued reached
    // the game once, no more closed sessions were restored than the bound,
    // and no two threads were inside the SDK at once.
    void expectEveryPromiseKept();

    // The phase of the session the game started last (NoSignIn without one).
    static velmora_discord::Phase phase();
    // Whether the SDK took a token of that session's.
    static bool tokenTaken();

    // Back to no client and a healthy, empty Discord, for another walk in the same test.
    void startOver();

private:
    void takeRefreshTokens();
    // The line reads Connected and the client is Ready.
    bool connected();
    // Frames of a second until connected, at most mostSeconds of them.
    void framesUntilConnected(int mostSeconds);

    std::set<std::string> minted_;
    std::vector<std::string> taken_;
    std::optional<velmora_sim::Op> held_;
    // Whether what happened since reach may need the player: Discord refused
    // or ended the sign-in, nobody was signed in, or the client is new.
    bool mayNeedThePlayer_ = false;
    int presenceChanges_ = 0;
};

}  // namespace velmora_tests
