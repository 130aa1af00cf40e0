// The connection of a session, as one table: the states it can be in, the
// events that reach it, and for every pair what follows. The table only
// decides; the session (session.h) carries its steps out.
#pragma once

#include <cstdint>
#include <string_view>

#include "discordpp.h"

namespace velmora_discord {

enum class Phase : uint8_t {
    NoSignIn,              // nothing to connect with: the player clicks Connect
    AuthorizationWaiting,  // Authorize went out; the player answers in the browser
    Exchanging,            // the player approved: the code is exchanged for tokens
    Restoring,             // the refresh token the game saved is refreshed
    Connecting,            // a token is in: the client connects
    Ready,
    Reconnecting,     // the SDK reconnects by itself; ended if it lasts too long
    Dropped,          // the connection dropped: connected again after the backoff
    ClosedRestoring,  // Discord closed the session: the held refresh token is refreshed, then connected
    Renewing,         // connected, and the held refresh token is refreshed for a token about to expire
    AskedThePlayer,   // Discord refused the token: the player signs in again
};
inline constexpr Phase kEveryPhase[] = {
    Phase::NoSignIn,       Phase::AuthorizationWaiting, Phase::Exchanging, Phase::Restoring,       Phase::Connecting,
    Phase::Ready,          Phase::Reconnecting,         Phase::Dropped,    Phase::ClosedRestoring, Phase::Renewing,
    Phase::AskedThePlayer,
};
std::string_view phaseName(Phase phase);

// The one token request a session has under way, sent or waiting to go
// (again): two at once could spend one refresh token twice.
enum class TokenRequest : uint8_t {
    None,
    SavedSession,   // the refresh of the token the game saved
    Exchange,       // the code of an authorization the player approved
    ClosedSession,  // the refresh of the held token, after Discord closed the session
    Renewal,        // the refresh of the held token, for a token about to expire
    Update,         // UpdateToken with the access token one of those brought
};

enum class Event : uint8_t {
    // The client's status changes; Disconnected by its error.
    Ready,
    Reconnecting,
    OtherStatus,            // Connecting, Connected, Disconnecting, HttpWait
    Dropped,                // Disconnected: ConnectionFailed or ConnectionCanceled
    Closed,                 // Disconnected: UnexpectedClose (Discord closed the session)
    DisconnectedAsked,      // Disconnected: None, after the library ended a reconnect
    DisconnectedUnasked,    // Disconnected: None, nobody asked for it
    DisconnectedBySignOut,  // Disconnected: None, after the player signed out
    TokenExpiring,          // the SDK's token-expiration callback
    // Answers to the pending refresh or code exchange.
    TokensIssued,  // with an access token
    TokenAgain,    // a failure a later try may get past: it goes again after its wait
    TokenRefused,  // Discord refused the token or code
    TokenEnded,    // any other final failure, an answer without an access token, a code that expired
    // Answers to the pending token update.
    TokenApplied,
    TokenUpdateAgain,
    TokenUpdateFailed,
    // The player's answer to the standing interactive attempt.
    PlayerApproved,
    PlayerDeclined,
    // The player clicks Connect (nativeAuthorize), and the start failing.
    Click,
    ClickFailed,
    // Due work.
    ReconnectDue,
    StuckConnectionDue,
    TokenRequestDue,
    // The game asks for another presence: the presence queue's own, nothing here.
    PresenceChanged,
    // The player signs out (nativeSignOut).
    SignOut,
};
inline constexpr Event kEveryEvent[] = {
    Event::Ready,
    Event::Reconnecting,
    Event::OtherStatus,
    Event::Dropped,
    Event::Closed,
    Event::DisconnectedAsked,
    Event::DisconnectedUnasked,
    Event::DisconnectedBySignOut,
    Event::TokenExpiring,
    Event::TokensIssued,
    Event::TokenAgain,
    Event::TokenRefused,
    Event::TokenEnded,
    Event::TokenApplied,
    Event::TokenUpdateAgain,
    Event::TokenUpdateFailed,
    Event::PlayerApproved,
    Event::PlayerDeclined,
    Event::Click,
    Event::ClickFailed,
    Event::ReconnectDue,
    Event::StuckConnectionDue,
    Event::TokenRequestDue,
    Event::PresenceChanged,
    Event::SignOut,
};
std::string_view eventName(Event event);

// What the table reads of the session besides its phase.
struct Facts {
    // The request under way; for its answers, the request answered.
    TokenRequest pending = TokenRequest::None;
    bool holdsRefreshToken = false;
    // The SDK took a token of this session's (and Discord did not refuse
    // its grant since): the client can connect with it.
    bool tokenTaken = false;
    bool attemptWaiting = false;  // an interactive attempt waits for the player
    bool mayRestore = false;      // fewer closed sessions restored lately than the bound
    discordpp::Client::Status clientStatus = discordpp::Client::Status::Disconnected;
};

// What follows an event: the next phase and the text the line shows (null:
// unchanged), and what the session does, in the order listed.
struct Step {
    Phase next;
    char const* text = nullptr;
    bool refuse = false;                     // a click is answered false, nothing else happens
    bool endRequest = false;                 // the pending request is over
    bool forgetRefreshToken = false;         // the held refresh token is wiped
    bool endAttempt = false;                 // the standing attempt is over
    bool stopReconnecting = false;           // no reconnect waits; the next drop's backoff starts over
    bool stopWatching = false;               // the reconnect is not ended after all
    TokenRequest send = TokenRequest::None;  // a request of the held token, or of the approved code
    bool resend = false;                     // the pending request goes (again)
    bool applyToken = false;                 // UpdateToken with the access token just issued
    bool startAuthorization = false;         // aborting the attempt that still waits
    bool reconnectLater = false;             // Connect after the drop's backoff
    bool watchConnection = false;            // end a connection that stays between Disconnected and Ready
    bool connect = false;
    bool disconnect = false;  // end the connection that stayed between them too long
};

Step step(Phase phase, Event event, Facts const& facts);

}  // namespace velmora_discord
