#include "session/connection.h"

#include "session/status_texts.h"

namespace velmora_discord {
namespace {

using Status = discordpp::Client::Status;
namespace text = status_text;

// The client holds a token the SDK took: a connection the library mends.
bool signedIn(Phase phase) {
    switch (phase) {
        case Phase::Connecting:
        case Phase::Ready:
        case Phase::Reconnecting:
        case Phase::Dropped:
        case Phase::ClosedRestoring:
        case Phase::Renewing:
            return true;
        case Phase::NoSignIn:
        case Phase::AuthorizationWaiting:
        case Phase::Exchanging:
        case Phase::Restoring:
        case Phase::AskedThePlayer:
            return false;
    }
    return false;
}

// A sign-in under way connects the client once its token is in.
bool signingIn(Phase phase) { return phase == Phase::Exchanging || phase == Phase::Restoring; }

// A refresh or update under the connection: the session renews its token.
bool changesTheToken(TokenRequest request) {
    return request != TokenRequest::None && request != TokenRequest::Exchange;
}

// A disconnect of a client that was never signed in, or whose player was
// asked: the status says so, unless a sign-in under way will connect it.
Step disconnectedBeforeSignIn(Phase phase) {
    if (signingIn(phase)) {
        return {.next = phase, .stopWatching = true};
    }
    Phase const next = phase == Phase::AskedThePlayer ? Phase::NoSignIn : phase;
    return {.next = next, .text = text::kDisconnected, .stopWatching = true};
}

Step dropped(Phase phase) {
    if (!signedIn(phase)) {
        return disconnectedBeforeSignIn(phase);
    }
    return {.next = Phase::Dropped, .text = text::kUnreachable, .stopWatching = true, .reconnectLater = true};
}

// Discord closed the session, or the library ended a reconnect that never
// ended: the held refresh token is refreshed before the client connects
// again, a few times in a while at most. A refresh or update under way
// already brings the token to connect with.
Step closed(Phase phase, Facts const& facts, bool asked) {
    if (!signedIn(phase)) {
        return disconnectedBeforeSignIn(phase);
    }
    if (facts.pending != TokenRequest::None) {
        return {
            .next = Phase::ClosedRestoring, .text = text::kRestoring, .stopReconnecting = true, .stopWatching = true};
    }
    if (facts.holdsRefreshToken && facts.mayRestore) {
        return {.next = Phase::ClosedRestoring,
                .text = text::kRestoring,
                .stopReconnecting = true,
                .stopWatching = true,
                .send = TokenRequest::ClosedSession};
    }
    if (facts.holdsRefreshToken) {
        return {.next = Phase::NoSignIn,
                .text = text::kDisconnected,
                .forgetRefreshToken = true,
                .stopReconnecting = true,
                .stopWatching = true};
    }
    // Without a refresh token the client connects again with the token it has.
    if (asked) {
        return {.next = Phase::Dropped, .text = text::kUnreachable, .stopWatching = true, .reconnectLater = true};
    }
    return {.next = Phase::NoSignIn, .text = text::kDisconnected, .stopReconnecting = true, .stopWatching = true};
}

Step disconnectedUnasked(Phase phase) {
    if (!signedIn(phase)) {
        return disconnectedBeforeSignIn(phase);
    }
    return {.next = Phase::NoSignIn, .text = text::kDisconnected, .stopReconnecting = true, .stopWatching = true};
}

Step ready(Phase phase, Facts const& facts) {
    if (phase == Phase::AskedThePlayer) {
        // The line keeps asking: the session ends once its token does.
        return {.next = phase, .stopReconnecting = true, .stopWatching = true};
    }
    // A client Ready with no token of the session's is not the session's to
    // mend: the line says what the SDK says, and the sign-in goes on.
    if (!signedIn(phase) && !facts.tokenTaken) {
        return {.next = phase, .text = text::kConnected, .stopWatching = true};
    }
    return {.next = changesTheToken(facts.pending) ? Phase::Renewing : Phase::Ready,
            .text = text::kConnected,
            .stopReconnecting = true,
            .stopWatching = true};
}

// The SDK reconnects: ended if it lasts too long, whoever's client it is.
Step reconnecting(Phase phase, Facts const& facts) {
    if (phase == Phase::AskedThePlayer) {
        return {.next = phase};
    }
    if (!signedIn(phase) && !facts.tokenTaken) {
        return {.next = phase, .text = text::kReconnecting, .watchConnection = true};
    }
    return {
        .next = Phase::Reconnecting, .text = text::kReconnecting, .stopReconnecting = true, .watchConnection = true};
}

// Connecting, Connected, Disconnecting, HttpWait: a step on the way to Ready
// or Disconnected; a signed-in client that stays on the way too long is ended.
Step otherStatus(Phase phase, Facts const& facts) {
    if (!signedIn(phase) && !facts.tokenTaken) {
        return {.next = phase};
    }
    return {.next = phase, .watchConnection = true};
}

Step tokenExpiring(Phase phase, Facts const& facts) {
    bool const connected =
        phase == Phase::Connecting || phase == Phase::Ready || phase == Phase::Reconnecting || phase == Phase::Dropped;
    // A sign-in the player has under way brings a token of its own.
    if (!connected || !facts.holdsRefreshToken || facts.pending != TokenRequest::None || facts.attemptWaiting) {
        return {.next = phase};
    }
    return {.next = phase == Phase::Ready ? Phase::Renewing : phase, .send = TokenRequest::Renewal};
}

Step tokenAgain(Phase phase, Facts const& facts) {
    // A renewal goes on under the connection, which the line keeps showing.
    if (facts.pending == TokenRequest::Renewal) {
        return {.next = phase};
    }
    return {.next = phase, .text = text::kUnreachable};
}

// A request that a closed session waited on (a renewal's, or the player's
// exchange) ended without a token: the session is restored with its own.
Step restoreInstead(Step ended, Facts const& facts) {
    if (ended.next != Phase::ClosedRestoring) {
        return ended;
    }
    if (facts.holdsRefreshToken && facts.mayRestore) {
        ended.text = text::kRestoring;
        ended.send = TokenRequest::ClosedSession;
    } else {
        ended.next = Phase::NoSignIn;
        ended.text = text::kDisconnected;
        ended.forgetRefreshToken = facts.holdsRefreshToken;
    }
    return ended;
}

// The player's exchange failed: the line says so, and a sign-in of the
// player's alone ends.
Step exchangeFailed(Phase phase, Facts const& facts) {
    return restoreInstead({.next = phase == Phase::Exchanging ? Phase::NoSignIn : phase,
                           .text = text::kExchangeFailed,
                           .endRequest = true},
                          facts);
}

Step tokenRefused(Phase phase, Facts const& facts) {
    if (facts.pending == TokenRequest::Exchange) {
        return exchangeFailed(phase, facts);
    }
    return {.next = Phase::AskedThePlayer,
            .text = text::kSessionExpired,
            .endRequest = true,
            .forgetRefreshToken = true,
            .stopReconnecting = true};
}

// Not a refusal of the token: the game keeps the one it saved.
Step tokenEnded(Phase phase, Facts const& facts) {
    switch (facts.pending) {
        case TokenRequest::Exchange:
            return exchangeFailed(phase, facts);
        case TokenRequest::Renewal:
            return restoreInstead({.next = phase == Phase::Renewing ? Phase::Ready : phase, .endRequest = true}, facts);
        default:
            // The client came back by itself meanwhile: it goes on with the token it has.
            if (phase == Phase::Renewing) {
                return {.next = Phase::Ready, .endRequest = true};
            }
            return {.next = Phase::NoSignIn,
                    .text = text::kDisconnected,
                    .endRequest = true,
                    .forgetRefreshToken = true,
                    .stopReconnecting = true};
    }
}

// The token is in: a Ready client goes on with it; any other connects with it.
Step tokenApplied(Facts const& facts) {
    if (facts.clientStatus == Status::Ready) {
        return {.next = Phase::Ready, .text = text::kConnected, .endRequest = true};
    }
    return {.next = Phase::Connecting,
            .text = text::kConnecting,
            .endRequest = true,
            .stopReconnecting = true,
            .connect = true};
}

Step tokenUpdateFailed(Phase phase, Facts const& facts) {
    if (facts.clientStatus == Status::Disconnected) {
        return {.next = Phase::NoSignIn, .text = text::kTokenUpdateFailed, .endRequest = true};
    }
    return {
        .next = phase == Phase::Renewing ? Phase::Ready : phase, .text = text::kTokenUpdateFailed, .endRequest = true};
}

Step playerApproved(Phase phase, Facts const& facts) {
    // The session mends itself meanwhile (Discord closed it while the player
    // was asked): its request brings the token, and the code goes unused.
    if (facts.pending != TokenRequest::None) {
        return {.next = phase, .endAttempt = true};
    }
    return {.next = phase == Phase::AuthorizationWaiting ? Phase::Exchanging : phase,
            .text = text::kExchangingCode,
            .endAttempt = true,
            .send = TokenRequest::Exchange};
}

Step playerDeclined(Phase phase) {
    return {.next = phase == Phase::AuthorizationWaiting ? Phase::NoSignIn : phase,
            .text = text::kAuthorizationFailed,
            .endAttempt = true};
}

// A request under way is the library's own, and a client connected with the
// session's token needs no sign-in, unless Discord refused its token.
Step click(Phase phase, Facts const& facts) {
    bool const connected =
        facts.clientStatus == Status::Ready && (signedIn(phase) || facts.tokenTaken) && phase != Phase::AskedThePlayer;
    if (facts.pending != TokenRequest::None || connected) {
        return {.next = phase, .refuse = true};
    }
    bool const waitsForThePlayer =
        phase == Phase::NoSignIn || phase == Phase::AskedThePlayer || phase == Phase::AuthorizationWaiting;
    return {.next = waitsForThePlayer ? Phase::AuthorizationWaiting : phase,
            .text = text::kOpeningAuthorization,
            .startAuthorization = true};
}

// The player signs out: the session forgets its sign-in at once, whatever
// it was doing; the session revokes the grant at Discord meanwhile. A
// session with nothing to sign out of refuses.
Step signOut(Phase phase, Facts const& facts) {
    bool const nothing = phase == Phase::NoSignIn && !facts.tokenTaken && !facts.holdsRefreshToken &&
                         facts.pending == TokenRequest::None && !facts.attemptWaiting;
    if (nothing) {
        return {.next = phase, .refuse = true};
    }
    return {.next = Phase::NoSignIn,
            .text = text::kAuthorizationRequired,
            .endRequest = true,
            .forgetRefreshToken = true,
            .endAttempt = true,
            .stopReconnecting = true,
            .stopWatching = true};
}

Step clickFailed(Phase phase) {
    return {.next = phase == Phase::AuthorizationWaiting ? Phase::NoSignIn : phase,
            .text = text::kAuthorizationCouldNotStart,
            .endAttempt = true};
}

// A token update under way connects the client once it is in; a client that
// came back meanwhile needs nothing.
Step reconnectDue(Phase phase, Facts const& facts) {
    if (phase != Phase::Dropped || facts.pending == TokenRequest::Update ||
        facts.clientStatus != Status::Disconnected) {
        return {.next = phase};
    }
    return {.next = phase, .connect = true};
}

}  // namespace

Step step(Phase phase, Event event, Facts const& facts) {
    switch (event) {
        case Event::Ready:
            return ready(phase, facts);
        case Event::Reconnecting:
            return reconnecting(phase, facts);
        case Event::OtherStatus:
            return otherStatus(phase, facts);
        case Event::Dropped:
            return dropped(phase);
        case Event::Closed:
            return closed(phase, facts, false);
        case Event::DisconnectedAsked:
            return closed(phase, facts, true);
        case Event::DisconnectedUnasked:
            return disconnectedUnasked(phase);
        case Event::DisconnectedBySignOut:
            return {.next = phase, .stopWatching = true};
        case Event::TokenExpiring:
            return tokenExpiring(phase, facts);
        case Event::TokensIssued:
            return {.next = phase, .applyToken = true};
        case Event::TokenAgain:
            return tokenAgain(phase, facts);
        case Event::TokenRefused:
            return tokenRefused(phase, facts);
        case Event::TokenEnded:
            return tokenEnded(phase, facts);
        case Event::TokenApplied:
            return tokenApplied(facts);
        case Event::TokenUpdateAgain:
            return {.next = phase};
        case Event::TokenUpdateFailed:
            return tokenUpdateFailed(phase, facts);
        case Event::PlayerApproved:
            return playerApproved(phase, facts);
        case Event::PlayerDeclined:
            return playerDeclined(phase);
        case Event::Click:
            return click(phase, facts);
        case Event::ClickFailed:
            return clickFailed(phase);
        case Event::ReconnectDue:
            return reconnectDue(phase, facts);
        case Event::StuckConnectionDue:
            // Armed between Disconnected and Ready, and only one of them disarms it.
            return {.next = phase, .disconnect = true};
        case Event::TokenRequestDue:
            return {.next = phase, .resend = true};
        case Event::PresenceChanged:
            return {.next = phase};
        case Event::SignOut:
            return signOut(phase, facts);
    }
    return {.next = phase};
}

std::string_view phaseName(Phase phase) {
    switch (phase) {
        case Phase::NoSignIn:
            return "NoSignIn";
        case Phase::AuthorizationWaiting:
            return "AuthorizationWaiting";
        case Phase::Exchanging:
            return "Exchanging";
        case Phase::Restoring:
            return "Restoring";
        case Phase::Connecting:
            return "Connecting";
        case Phase::Ready:
            return "Ready";
        case Phase::Reconnecting:
            return "Reconnecting";
        case Phase::Dropped:
            return "Dropped";
        case Phase::ClosedRestoring:
            return "ClosedRestoring";
        case Phase::Renewing:
            return "Renewing";
        case Phase::AskedThePlayer:
            return "AskedThePlayer";
    }
    return "?";
}

std::string_view eventName(Event event) {
    switch (event) {
        case Event::Ready:
            return "Ready";
        case Event::Reconnecting:
            return "Reconnecting";
        case Event::OtherStatus:
            return "OtherStatus";
        case Event::Dropped:
            return "Dropped";
        case Event::Closed:
            return "Closed";
        case Event::DisconnectedAsked:
            return "DisconnectedAsked";
        case Event::DisconnectedUnasked:
            return "DisconnectedUnasked";
        case Event::DisconnectedBySignOut:
            return "DisconnectedBySignOut";
        case Event::TokenExpiring:
            return "TokenExpiring";
        case Event::TokensIssued:
            return "TokensIssued";
        case Event::TokenAgain:
            return "TokenAgain";
        case Event::TokenRefused:
            return "TokenRefused";
        case Event::TokenEnded:
            return "TokenEnded";
        case Event::TokenApplied:
            return "TokenApplied";
        case Event::TokenUpdateAgain:
            return "TokenUpdateAgain";
        case Event::TokenUpdateFailed:
            return "TokenUpdateFailed";
        case Event::PlayerApproved:
            return "PlayerApproved";
        case Event::PlayerDeclined:
            return "PlayerDeclined";
        case Event::Click:
            return "Click";
        case Event::ClickFailed:
            return "ClickFailed";
        case Event::ReconnectDue:
            return "ReconnectDue";
        case Event::StuckConnectionDue:
            return "StuckConnectionDue";
        case Event::TokenRequestDue:
            return "TokenRequestDue";
        case Event::PresenceChanged:
            return "PresenceChanged";
        case Event::SignOut:
            return "SignOut";
    }
    return "?";
}

}  // namespace velmora_discord
