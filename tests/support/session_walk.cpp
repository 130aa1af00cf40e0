#include "support/session_walk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "bridge/discord/sdk_lock.h"
#include "session/session.h"
#include "session/status_texts.h"
#include "support/outcomes.h"
#include "support/refresh_ledger.h"

namespace velmora_tests {
namespace {

using namespace std::chrono_literals;
using discordpp::Client;
using velmora_discord::Phase;
using velmora_sim::Op;
using velmora_sim::Outcome;
namespace text = velmora_discord::status_text;

constexpr auto kPlaysOn = 10s;
// The most refresh tokens a walk sends: the one its state refreshes, a
// renewal, and the restores of closed sessions the bound allows.
constexpr size_t kMostTokensRefreshed = 2 + 3;

Outcome outcomeOf(Answer answer) {
    switch (answer) {
        case Answer::Issued:
            return Outcome{};
        case Answer::Offline:
            return velmora_sim::offline();
        case Answer::RateLimited:
            return velmora_sim::rateLimited(3);
        case Answer::Refused:
            return velmora_sim::invalidGrant();
        case Answer::Failing:
            return Outcome{.failWith = discordpp::ErrorType::ValidationError};
        case Answer::WithoutAccessToken:
            return Outcome{.failWith = std::nullopt, .emptyAccessToken = true};
        case Answer::NotReady:
            return Outcome{.failWith = discordpp::ErrorType::ClientNotReady};
        case Answer::Disabled:
            return Outcome{.failWith = discordpp::ErrorType::Disabled};
        case Answer::Unclear:
            return httpError(503, false);
    }
    return Outcome{};
}

// An answer after which the sign-in it ends needs the player.
bool endsTheSignIn(Phase phase, Answer answer) {
    if (phase == Phase::Renewing) {
        return answer == Answer::Refused;
    }
    return answer == Answer::Refused || answer == Answer::Failing || answer == Answer::WithoutAccessToken;
}

// The texts that ask the player to click Connect, or to answer in the browser.
bool asksThePlayer(std::string const& line) {
    for (char const* asking : {text::kAuthorizationRequired, text::kDisconnected, text::kSessionExpired,
                               text::kAuthorizationFailed, text::kAuthorizationCouldNotStart, text::kExchangeFailed,
                               text::kTokenUpdateFailed, text::kOpeningAuthorization}) {
        if (line == asking) {
            return true;
        }
    }
    return false;
}

}  // namespace

char const* answerName(Answer answer) {
    switch (answer) {
        case Answer::Issued:
            return "Issued";
        case Answer::Offline:
            return "Offline";
        case Answer::RateLimited:
            return "RateLimited";
        case Answer::Refused:
            return "Refused";
        case Answer::Failing:
            return "Failing";
        case Answer::WithoutAccessToken:
            return "WithoutAccessToken";
        case Answer::NotReady:
            return "NotReady";
        case Answer::Disabled:
            return "Disabled";
        case Answer::Unclear:
            return "Unclear";
    }
    return "?";
}

char const* happeningName(Happening happening) {
    switch (happening) {
        case Happening::StatusReady:
            return "StatusReady";
        case Happening::StatusReconnecting:
            return "StatusReconnecting";
        case Happening::StatusConnecting:
            return "StatusConnecting";
        case Happening::StatusConnected:
            return "StatusConnected";
        case Happening::StatusDisconnecting:
            return "StatusDisconnecting";
        case Happening::StatusHttpWait:
            return "StatusHttpWait";
        case Happening::DisconnectedAsNobodyAsked:
            return "DisconnectedAsNobodyAsked";
        case Happening::DisconnectedByTheNetwork:
            return "DisconnectedByTheNetwork";
        case Happening::DisconnectedCanceled:
            return "DisconnectedCanceled";
        case Happening::ClosedByDiscord:
            return "ClosedByDiscord";
        case Happening::TokenExpiring:
            return "TokenExpiring";
        case Happening::TheRequestAnswers:
            return "TheRequestAnswers";
        case Happening::TimePasses:
            return "TimePasses";
        case Happening::Click:
            return "Click";
        case Happening::PresenceChanged:
            return "PresenceChanged";
        case Happening::Init:
            return "Init";
        case Happening::Shutdown:
            return "Shutdown";
        case Happening::SignOut:
            return "SignOut";
    }
    return "?";
}

bool holdsARequest(Phase phase) {
    return phase == Phase::Exchanging || phase == Phase::Restoring || phase == Phase::ClosedRestoring ||
           phase == Phase::Renewing;
}

Phase SessionWalk::phase() {
    velmora_discord::SdkLock const sdk;
    velmora_discord::Session* const session = velmora_discord::currentSession();
    return session != nullptr ? session->phase() : Phase::NoSignIn;
}

bool SessionWalk::tokenTaken() {
    velmora_discord::SdkLock const sdk;
    velmora_discord::Session* const session = velmora_discord::currentSession();
    return session != nullptr && session->tokenTaken();
}

void SessionWalk::startOver() {
    shutdown();
    velmora_sim::reset();
    takeRefreshToken();
    minted_.clear();
    taken_.clear();
    held_.reset();
    mayNeedThePlayer_ = false;
}

void SessionWalk::takeRefreshTokens() {
    while (std::optional<std::string> token = takeRefreshToken()) {
        taken_.push_back(std::move(*token));
    }
}

void SessionWalk::reach(Phase target, Answer answer) {
    mayNeedThePlayer_ = target == Phase::NoSignIn || target == Phase::AuthorizationWaiting ||
                        target == Phase::AskedThePlayer || (holdsARequest(target) && endsTheSignIn(target, answer));
    auto holdAnswering = [this, answer](Op op) {
        velmora_sim::scriptOutcome(op, outcomeOf(answer));
        velmora_sim::holdCompletions(op);
        held_ = op;
    };
    switch (target) {
        case Phase::NoSignIn:
            ASSERT_TRUE(init());
            break;
        case Phase::AuthorizationWaiting:
            ASSERT_TRUE(init());
            velmora_sim::scriptOutcome(Op::Authorize, velmora_sim::unanswered());
            ASSERT_TRUE(authorize());
            break;
        case Phase::Exchanging:
            ASSERT_TRUE(init());
            holdAnswering(Op::GetToken);
            ASSERT_TRUE(authorize());
            pump();
            break;
        case Phase::Restoring: {
            std::string const saved = velmora_sim::mintRefreshToken();
            minted_.insert(saved);
            holdAnswering(Op::RefreshToken);
            ASSERT_TRUE(init({}, saved));
            break;
        }
        case Phase::Connecting:
            ASSERT_TRUE(init());
            ASSERT_TRUE(authorize());
            for (int frame = 0; frame < 6 && phase() != Phase::Connecting; ++frame) {
                pump();
            }
            break;
        case Phase::Ready:
            ASSERT_NO_FATAL_FAILURE(signInInteractively());
            break;
        case Phase::Reconnecting:
            ASSERT_NO_FATAL_FAILURE(signInInteractively());
            velmora_sim::queueStatus(Client::Status::Reconnecting);
            pump();
            break;
        case Phase::Dropped:
            ASSERT_NO_FATAL_FAILURE(signInInteractively());
            velmora_sim::setOffline(true);
            velmora_sim::queueStatus(Client::Status::Disconnected, Client::Error::ConnectionFailed);
            pump();
            break;
        case Phase::ClosedRestoring:
            ASSERT_NO_FATAL_FAILURE(signInInteractively());
            holdAnswering(Op::RefreshToken);
            velmora_sim::revokeAccessTokens();
            pump();
            break;
        case Phase::Renewing:
            ASSERT_NO_FATAL_FAILURE(signInInteractively());
            holdAnswering(Op::RefreshToken);
            velmora_sim::signalTokenExpiring();
            pump();
            break;
        case Phase::AskedThePlayer:
            ASSERT_NO_FATAL_FAILURE(signInInteractively());
            velmora_sim::scriptOutcome(Op::RefreshToken, velmora_sim::invalidGrant());
            velmora_sim::signalTokenExpiring();
            pump(2);
            break;
    }
    ASSERT_EQ(phase(), target) << "reached " << velmora_discord::phaseName(phase()) << " instead";
    takeRefreshTokens();
}

void SessionWalk::happen(Happening happening) {
    auto status = [this](Client::Status next, Client::Error error = Client::Error::None, int32_t detail = 0) {
        velmora_sim::queueStatus(next, error, detail);
        pump();
    };
    switch (happening) {
        case Happening::StatusReady:
            // Discord makes Ready only a client whose token it took.
            if (tokenTaken()) {
                status(Client::Status::Ready);
            }
            break;
        case Happening::StatusReconnecting:
            status(Client::Status::Reconnecting);
            break;
        case Happening::StatusConnecting:
            status(Client::Status::Connecting);
            break;
        case Happening::StatusConnected:
            status(Client::Status::Connected);
            break;
        case Happening::StatusDisconnecting:
            status(Client::Status::Disconnecting);
            break;
        case Happening::StatusHttpWait:
            status(Client::Status::HttpWait);
            break;
        case Happening::DisconnectedAsNobodyAsked:
            mayNeedThePlayer_ = true;
            status(Client::Status::Disconnected);
            break;
        case Happening::DisconnectedByTheNetwork:
            status(Client::Status::Disconnected, Client::Error::ConnectionFailed);
            break;
        case Happening::DisconnectedCanceled:
            status(Client::Status::Disconnected, Client::Error::ConnectionCanceled);
            break;
        case Happening::ClosedByDiscord:
            status(Client::Status::Disconnected, Client::Error::UnexpectedClose, 4004);
            break;
        case Happening::TokenExpiring:
            velmora_sim::signalTokenExpiring();
            pump();
            break;
        case Happening::TheRequestAnswers:
            if (held_) {
                velmora_sim::releaseHeld(*held_);
                held_.reset();
            }
            pump();
            break;
        case Happening::TimePasses:
            advance(61s);
            pump();
            break;
        case Happening::Click:
            authorize();
            pump();
            break;
        case Happening::PresenceChanged:
            updateDetails("Changed " + std::to_string(++presenceChanges_));
            pump();
            break;
        case Happening::Init:
            mayNeedThePlayer_ = true;
            ASSERT_TRUE(init());
            break;
        case Happening::Shutdown:
            mayNeedThePlayer_ = true;
            shutdown();
            break;
        case Happening::SignOut:
            mayNeedThePlayer_ = true;
            VELMORA_NATIVE(nativeSignOut)(env, nullptr);
            pump();
            break;
    }
    takeRefreshTokens();
}

bool SessionWalk::connected() { return status() == text::kConnected && velmora_sim::status() == Client::Status::Ready; }

void SessionWalk::framesUntilConnected(int mostSeconds) {
    for (int second = 0; second < mostSeconds && !connected(); ++second) {
        advance(1s);
        pump();
        takeRefreshTokens();
    }
}

void SessionWalk::expectEveryPromiseKept() {
    velmora_sim::setOffline(false);
    velmora_sim::networkDownFor(0ms);
    for (Op const op : {Op::RefreshToken, Op::GetToken, Op::UpdateToken}) {
        velmora_sim::releaseHeld(op);
    }
    held_.reset();
    if (velmora_sim::liveClients() == 0) {
        ASSERT_TRUE(init());
    }
    std::string const newest = "Walked on " + std::to_string(++presenceChanges_);
    updateDetails(newest);

    framesUntilConnected(kConnectedWithinSeconds);
    if (!connected()) {
        ASSERT_TRUE(mayNeedThePlayer_) << "the player is asked, with nothing that needs them: " << status();
        ASSERT_TRUE(asksThePlayer(status())) << "neither connected nor asking the player: " << status();
        ASSERT_TRUE(authorize()) << "the line asks the player, who cannot sign in: " << status();
        framesUntilConnected(kConnectedWithinSeconds);
        ASSERT_EQ(status(), text::kConnected) << "not connected after the player signed in";
        ASSERT_EQ(velmora_sim::status(), Client::Status::Ready);
    }

    // The game plays on a while: what is still under way answers meanwhile.
    std::optional<std::chrono::milliseconds> shownAfter;
    for (auto played = 0ms; played < kPlaysOn; played += 250ms) {
        if (!shownAfter && shownDetails() == newest) {
            shownAfter = played;
        }
        advance(250ms);
        pump();
        takeRefreshTokens();
    }
    EXPECT_TRUE(shownAfter && *shownAfter <= kPresencePace)
        << "the newest presence not at Discord within the pace of Ready";

    std::vector<std::string> const issued =
        issuedRefreshTokens(velmora_sim::issuedSecrets(), minted_, velmora_sim::journalOf(Op::UpdateToken));
    EXPECT_EQ(lostRefreshTokens(issued, {taken_.begin(), taken_.end()}), 0U)
        << "a refresh token Discord issued was lost";
    EXPECT_EQ(std::set<std::string>(taken_.begin(), taken_.end()).size(), taken_.size())
        << "a refresh token was handed out twice";

    std::set<std::string> refreshed;
    for (velmora_sim::Call const& refresh : velmora_sim::journalOf(Op::RefreshToken)) {
        refreshed.insert(refresh.args.at("refreshToken"));
    }
    EXPECT_LE(refreshed.size(), kMostTokensRefreshed) << "more closed sessions restored than the bound allows";
    EXPECT_EQ(velmora_sim::contractBreaches(), std::vector<std::string>{});
}

}  // namespace velmora_tests
