// A session's sign-in: the player's interactive attempt, the one token
// request under way (a refresh, a code exchange or a token update), sent
// again after the wait a failure asks for, and the refresh token the session
// holds to mend itself with.
#include <utility>

#include "auth/authorization.h"
#include "auth/refresh_handoff.h"
#include "bridge/discord/known_secrets.h"
#include "session/session.h"

namespace velmora_discord {
namespace {

using discordpp::ClientResult;

// How long Discord keeps an authorization code it issued; an exchange that
// cannot be sent by then would be refused anyway.
constexpr std::chrono::minutes kCodeLifetime{10};
// At most this many closed sessions are restored within the window: a
// session that Discord closes again after every restore would otherwise
// spend a refresh token a time, as fast as Discord answers.
constexpr size_t kMostRestores = 3;
constexpr std::chrono::minutes kRestoreWindow{10};

}  // namespace

bool Session::startAuthorization() {
    bool const abandoned = attempt_.waiting;
    uint64_t const serial = ++attempt_.serial;
    try {
        // The player may have closed the window of the attempt still waiting.
        if (abandoned) {
            client_->AbortAuthorize();
        }
        std::weak_ptr<Session> const weak = weak_from_this();
        Secret verifier = requestAuthorization(
            *client_, applicationId_, [weak, serial](ClientResult const& result, Secret code, std::string redirectUri) {
                runByThePump();
                if (auto const session = weak.lock()) {
                    session->onAuthorization(serial, result, std::move(code), std::move(redirectUri));
                }
            });
        rememberKnownSecret(verifier.text());
        attempt_.codeVerifier.wipe();
        attempt_.codeVerifier = std::move(verifier);
        attempt_.waiting = true;
        return true;
    } catch (...) {
        handle(Event::ClickFailed);
        return false;
    }
}

void Session::onAuthorization(uint64_t attempt, ClientResult const& result, Secret code, std::string redirectUri) {
    rememberKnownSecret(code.text());
    // An aborted or superseded attempt's answer, even an approval, changes nothing.
    if (!attempt_.waiting || attempt != attempt_.serial) {
        return;
    }
    if (!result.Successful() || code.empty()) {
        handle(Event::PlayerDeclined);
        return;
    }
    Secret verifier = std::exchange(attempt_.codeVerifier, Secret());
    Step const next = handle(Event::PlayerApproved);
    if (next.send != TokenRequest::Exchange) {
        code.wipe();
        verifier.wipe();
        return;
    }
    pending_ =
        PendingRequest{.kind = TokenRequest::Exchange,
                       .exchange = {applicationId_, std::move(code), std::move(verifier), std::move(redirectUri)},
                       .codeExpires = DueClock::now() + kCodeLifetime};
    sendPending();
}

void Session::beginRequest(TokenRequest kind) {
    // The refresh sends the very bytes it holds: Discord spends them.
    pending_ = PendingRequest{.kind = kind, .refreshToken = heldRefreshToken_};
    if (kind == TokenRequest::ClosedSession) {
        std::chrono::milliseconds const wait = nextRestoreWait();
        if (wait > std::chrono::milliseconds::zero()) {
            sendAgainAfter(wait);
            return;
        }
    }
    sendPending();
}

void Session::beginUpdate(IssuedTokens const& tokens) {
    pending_.wipe();
    pending_ =
        PendingRequest{.kind = TokenRequest::Update, .accessToken = tokens.accessToken, .tokenType = tokens.tokenType};
    sendPending();
}

void Session::sendPending() {
    uint64_t const serial = ++requestSerial_;
    pending_.serial = serial;
    std::weak_ptr<Session> const weak = weak_from_this();
    // A refresh token Discord issued goes to the game whatever follows, also
    // when the session has gone meanwhile: Discord spent the one it replaces.
    // Once the player signed out, the grant it belongs to is revoked instead
    // (with no session left, no client can: its tokens are only wiped).
    TokensAnswer const answer = [weak, serial, mark = signIn_](ClientResult const& result, IssuedTokens tokens) {
        runByThePump();
        rememberKnownSecret(tokens.refreshToken.text());
        auto const session = weak.lock();
        if (mark->signedOut) {
            if (session) {
                session->revokeLater(!tokens.refreshToken.empty() ? tokens.refreshToken : tokens.accessToken);
            }
            return;
        }
        offerRefreshToken(tokens.refreshToken);
        if (session) {
            session->onTokens(serial, result, std::move(tokens));
        }
    };
    TokenRequest const kind = pending_.kind;
    try {
        switch (kind) {
            case TokenRequest::SavedSession:
            case TokenRequest::ClosedSession:
            case TokenRequest::Renewal:
                rememberKnownSecret(pending_.refreshToken.text());
                requestRefresh(*client_, applicationId_, pending_.refreshToken, answer);
                break;
            case TokenRequest::Exchange:
                if (DueClock::now() >= pending_.codeExpires) {
                    handle(Event::TokenEnded);
                    return;
                }
                requestExchange(*client_, pending_.exchange, answer);
                break;
            case TokenRequest::Update:
                rememberKnownSecret(pending_.accessToken.text());
                requestTokenUpdate(*client_, pending_.tokenType, pending_.accessToken,
                                   [weak, serial](ClientResult const& result) {
                                       runByThePump();
                                       if (auto const session = weak.lock()) {
                                           session->onTokenUpdate(serial, result);
                                       }
                                   });
                break;
            case TokenRequest::None:
                break;
        }
    } catch (...) {
        // Discord never got it: it goes again, as after a failure a later try may get past.
        sendAgainAfter(pending_.retries.afterNotSent());
        handle(kind == TokenRequest::Update ? Event::TokenUpdateAgain : Event::TokenAgain);
    }
}

void Session::onTokens(uint64_t serial, ClientResult const& result, IssuedTokens tokens) {
    bool const awaited =
        pending_.kind != TokenRequest::None && pending_.kind != TokenRequest::Update && serial == pending_.serial;
    if (!awaited) {
        return;
    }
    if (result.Successful()) {
        // Discord spent the token it refreshed: without a new one, none is held.
        holdRefreshToken(tokens.refreshToken);
        if (!tokens.accessToken.empty()) {
            if (handle(Event::TokensIssued).applyToken) {
                beginUpdate(tokens);
            }
        } else {
            handle(Event::TokenEnded);
        }
        return;
    }
    Retries::Verdict const verdict = pending_.retries.afterFailure(result);
    if (verdict.kind == FailureKind::Refused) {
        handle(Event::TokenRefused);
        return;
    }
    bool const codeOutlived = pending_.kind == TokenRequest::Exchange && verdict.wait &&
                              DueClock::now() + *verdict.wait >= pending_.codeExpires;
    if (!verdict.wait || codeOutlived) {
        handle(Event::TokenEnded);
        return;
    }
    pending_.againAtReady = verdict.kind == FailureKind::NotReady;
    sendAgainAfter(*verdict.wait);
    handle(Event::TokenAgain);
}

void Session::onTokenUpdate(uint64_t serial, ClientResult const& result) {
    if (pending_.kind != TokenRequest::Update || serial != pending_.serial) {
        return;
    }
    if (result.Successful()) {
        tokenTaken_ = true;
        handle(Event::TokenApplied);
        return;
    }
    Retries::Verdict const verdict = pending_.retries.afterFailure(result);
    if (!verdict.wait) {
        handle(Event::TokenUpdateFailed);
        return;
    }
    pending_.againAtReady = verdict.kind == FailureKind::NotReady;
    sendAgainAfter(*verdict.wait);
    handle(Event::TokenUpdateAgain);
}

void Session::sendAgainAfter(std::chrono::milliseconds wait) { due_.arm(Due::TokenRequest, wait); }

void Session::endPending() {
    pending_.wipe();
    pending_ = PendingRequest{};
    due_.disarm(Due::TokenRequest);
}

// The library's own copy, wiped on its own: the game's goes when the game takes it.
void Session::holdRefreshToken(Secret const& issued) {
    heldRefreshToken_.wipe();
    heldRefreshToken_ = issued.empty() ? Secret() : issued.copy();
}

bool Session::mayRestore() {
    DueClock::time_point const windowStart = DueClock::now() - kRestoreWindow;
    std::erase_if(restores_, [windowStart](DueClock::time_point restored) { return restored <= windowStart; });
    return restores_.size() < kMostRestores;
}

// The first restore in a while goes at once; each one after it waits 1 s,
// then 2 s, then 4 s ... after the close.
std::chrono::milliseconds Session::nextRestoreWait() {
    mayRestore();
    int const earlier = static_cast<int>(restores_.size());
    restores_.push_back(DueClock::now());
    return earlier == 0 ? std::chrono::milliseconds::zero() : backoffDelay(earlier);
}

}  // namespace velmora_discord
