// The player signs out of Discord in the game: the sign-in forgotten at once,
// and the grant revoked at Discord from the pump, tried again while Discord
// cannot be reached.
#include <utility>

#include "bridge/base/diagnostic.h"
#include "bridge/discord/known_secrets.h"
#include "presence/invites.h"
#include "session/session.h"

namespace velmora_discord {
namespace {

using discordpp::ClientResult;

constexpr int kMostRevocationTries = 5;

}  // namespace

bool Session::signOut() {
    // The grant is revoked by the token the session holds, or by the saved
    // one a restore still sends; the step wipes them where they are held.
    Secret revoking = !heldRefreshToken_.empty()                    ? heldRefreshToken_.copy()
                      : pending_.kind == TokenRequest::SavedSession ? pending_.refreshToken.copy()
                                                                    : Secret();
    bool const attemptWaited = attempt_.waiting;
    if (handle(Event::SignOut).refuse) {
        revoking.wipe();
        return false;
    }
    signIn_->signedOut = true;
    signIn_ = std::make_shared<SignInMark>();
    tokenTaken_ = false;
    // Every step goes whatever the one before it did: a sign-out does not stop half way.
    try {
        if (attemptWaited) {
            client_->AbortAuthorize();
        }
    } catch (...) {
    }
    try {
        // Invites waiting for the presence would find no activity to join.
        tellInvitesRejected(presence_.takeOverdueInvites(DueClock::time_point::max()).size());
        // At once, and again through the queue once a request still with
        // Discord has answered, so that Discord ends up showing nothing.
        presence_.ask(ClearPresence{});
        sendPresence();
        if (!presence_.settled()) {
            client_->ClearRichPresence();
        }
    } catch (...) {
    }
    disconnectAsked_ = DisconnectAsker::SignOut;
    try {
        client_->Disconnect();
    } catch (...) {
        disconnectAsked_ = DisconnectAsker::Nobody;
    }
    revokeLater(std::move(revoking));
    return true;
}

void Session::revokeLater(Secret token) {
    if (token.empty()) {
        return;
    }
    rememberKnownSecret(token.text());
    revocations_.push_back({std::move(token)});
    if (!revocationInFlight_ && !due_.armed(Due::Revocation)) {
        due_.arm(Due::Revocation, DueClock::duration::zero());
    }
}

void Session::sendRevocation() {
    if (revocationInFlight_ || revocations_.empty()) {
        return;
    }
    Revocation& revocation = revocations_.front();
    ++revocation.tries;
    uint64_t const serial = ++revocationSerial_;
    std::weak_ptr<Session> const weak = weak_from_this();
    try {
        requestRevocation(*client_, applicationId_, revocation.token, [weak, serial](ClientResult const& result) {
            runByThePump();
            if (auto const session = weak.lock()) {
                session->onRevoked(serial, result);
            }
        });
        revocationInFlight_ = true;
    } catch (...) {
        if (revocation.tries < kMostRevocationTries) {
            due_.arm(Due::Revocation, revocation.retries.afterNotSent());
        } else {
            diagnostic("RevokeToken could not be sent");
            revocationEnded();
        }
    }
}

void Session::onRevoked(uint64_t serial, ClientResult const& result) {
    if (!revocationInFlight_ || serial != revocationSerial_) {
        return;
    }
    revocationInFlight_ = false;
    if (result.Successful()) {
        revocationEnded();
        return;
    }
    Revocation& revocation = revocations_.front();
    Retries::Verdict const verdict = revocation.retries.afterFailure(result);
    if (verdict.wait && revocation.tries < kMostRevocationTries) {
        due_.arm(Due::Revocation, *verdict.wait);
        return;
    }
    reportFailure("RevokeToken", result);
    revocationEnded();
}

void Session::revocationEnded() {
    revocations_.front().token.wipe();
    revocations_.pop_front();
    if (!revocations_.empty()) {
        due_.arm(Due::Revocation, DueClock::duration::zero());
    }
}

}  // namespace velmora_discord
