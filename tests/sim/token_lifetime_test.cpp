// An access token's life as the published SDK documents it: revoked, the
// connections made with it close with 4004; refreshed, its pair stops
// working; near its expiry, the SDK says so once.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include "status_changes.h"

namespace velmora_sim_tests {
namespace {

using namespace std::chrono_literals;
using discordpp::ErrorType;
using velmora_sim::Op;

using TokenLifetimeTest = StatusChangesTest;

// Each case puts a signed-in client in one state, revokes, and compares what three pumps deliver
// with the walk in its row. The same tail then runs for all of them: the old token must fail both
// a new Connect and UpdateToken, while a new sign-in connects.
TEST_F(TokenLifetimeTest, RevokedTokensCloseTheirConnectionsAndConnectNoMore) {
    struct Case {
        char const* name;
        std::function<void()> arrange;
        Walk expected;  // over three pumps after the revocation
    };
    Case const cases[] = {
        {"Ready", [this] { connect(); }, {kAuthenticationClosed}},
        {"Reconnecting after a drop",
         [this] {
             connect();
             velmora_sim::networkDownFor(1h);
             // One pump lets the client notice the drop. The outage lasts an hour, so it is still
             // waiting to reconnect when the revocation comes.
             pump();
         },
         {kAuthenticationClosed}},
        {"Connecting",
         [this] {
             client_.Connect();
             // A single pump delivers Connecting but not yet Connected. Without it this would be
             // the case below, where Connecting is still to come and so belongs to the expected
             // walk.
             pump();
         },
         {kAuthenticationClosed}},
        {"a Connect just called", [this] { client_.Connect(); }, {kConnecting, kAuthenticationClosed}},
        {"Disconnected", [] {}, {}},
        {"disconnecting",
         [this] {
             connect();
             // No pump follows, so both disconnect changes are still pending at the revocation.
             // They arrive as usual, with no 4004 close among them.
             client_.Disconnect();
         },
         {kDisconnecting, kDisconnected}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        TokenPair const pair = startSignedIn(c.arrange);
        velmora_sim::revokeAccessTokens();
        EXPECT_TRUE(seen_.empty()) << "only the pump delivers it";
        EXPECT_EQ(changesAfter(3), c.expected);

        // Ends the outage the Reconnecting case began, so that the Connect below is turned away
        // for its token and not for the network.
        velmora_sim::networkDownFor(0ms);
        client_.Connect();
        EXPECT_EQ(changesAfter(3), (Walk{kConnecting, kAuthenticationClosed}));
        EXPECT_EQ(updateToken(pair.accessToken), ErrorType::AuthorizationFailed);
        signIn();  // a token issued later works
        connect();
    }
}

// Only a refresh that was answered revokes the pair. The three that fail or are withdrawn leave
// the first access token good for UpdateToken and for a new connection.
TEST_F(TokenLifetimeTest, ARefreshRevokesTheAccessTokenIssuedWithItsRefreshToken) {
    struct Case {
        char const* name;
        std::function<void(std::string const& refreshToken)> refreshWith;
        bool pairRevoked;
    };
    Case const cases[] = {
        {"answered", [this](std::string const& token) { refresh(token); }, true},
        {"answered, then refreshed again",
         [this](std::string const& token) { EXPECT_FALSE(refresh(refresh(token).refreshToken).accessToken.empty()); },
         true},
        {"refused: offline",
         [this](std::string const& token) {
             velmora_sim::setOffline(true);
             // The helper pumps before it returns, so the refusal is delivered while still
             // offline.
             refresh(token);
             velmora_sim::setOffline(false);
         },
         false},
        {"refused as scripted",
         [this](std::string const& token) {
             velmora_sim::scriptOutcome(Op::RefreshToken, velmora_sim::serverError(503));
             refresh(token);
         },
         false},
        {"withdrawn: its client went before the answer",
         [](std::string const& token) {
             {
                 Client leaving;
                 // The client is destroyed at the end of this block with no pump in between, so
                 // its request is still unanswered when it goes.
                 leaving.RefreshToken(kAppId, token, [](auto&&...) {});
             }
             pump();
         },
         false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        startAfresh();
        TokenPair const first = signIn();
        connect();
        c.refreshWith(first.refreshToken);
        EXPECT_TRUE(changesAfter(3).empty()) << "the connection made with it stays";

        EXPECT_EQ(updateToken(first.accessToken), c.pairRevoked ? ErrorType::AuthorizationFailed : ErrorType::None);
        client_.Disconnect();
        // Two pumps deliver Disconnecting and Disconnected. Clearing them afterwards lets the walk
        // below begin at Connecting.
        pump(2);
        seen_.clear();
        client_.Connect();
        Walk const expected =
            c.pairRevoked ? Walk{kConnecting, kAuthenticationClosed} : Walk{kConnecting, kConnected, kReady};
        EXPECT_EQ(changesAfter(3), expected);
    }
}

TEST_F(TokenLifetimeTest, TheExpirationCallbackRunsOncePerTokenAndNeverWhileDisconnected) {
    // The callback counts into this one variable for all cases, so it is zeroed before each case's
    // steps.
    int runs = 0;
    auto const count = [&runs] { ++runs; };
    auto const signal = [] { velmora_sim::signalTokenExpiring(); };
    struct Case {
        char const* name;
        std::function<void()> steps;
        int runs;
    };
    Case const cases[] = {
        {"one signal",
         [&] {
             signal();
             EXPECT_EQ(runs, 0) << "only the pump runs it";
             pump();
         },
         1},
        {"two signals before a pump",
         [&] {
             signal();
             signal();
             pump();
         },
         1},
        {"a signal a pump, twice",
         [&] {
             for (int i = 0; i < 2; ++i) {
                 // The second signal comes after the callback has already run, yet no new token
                 // was given, so the count stays at 1.
                 signal();
                 pump();
             }
         },
         1},
        {"a signal for each token given",
         [&] {
             signal();
             pump();
             // UpdateToken with a fresh access token allows one more run, without a reconnect: 1
             // for the first token plus 1 for this one makes 2.
             signIn();
             signal();
             pump();
         },
         2},
        {"while Reconnecting",
         [&] {
             velmora_sim::queueStatus(Client::Status::Reconnecting);
             pump();
             signal();
             pump();
         },
         1},
        {"while Disconnected",
         [&] {
             client_.Disconnect();
             pump(2);
             signal();
             pump();
         },
         0},
        {"Disconnected by the time the pump runs it",
         [&] {
             signal();
             // The client was Ready at the signal and is Disconnected at the pump, so the status
             // must count at delivery too.
             velmora_sim::forceStatus(Client::Status::Disconnected);
             pump();
         },
         0},
        {"Disconnected, then connected again: the token's signal is not spent",
         [&] {
             client_.Disconnect();
             pump(2);
             signal();
             pump();
             connect();
             signal();
             pump();
         },
         1},
        {"no callback at the signal: spent all the same",
         [&] {
             // An empty function removes the callback. The signal still uses up the token's one
             // run, so putting the callback back and signalling again gives 0.
             client_.SetTokenExpirationCallback({});
             signal();
             pump();
             client_.SetTokenExpirationCallback(count);
             signal();
             pump();
         },
         0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        startAfresh();
        client_.SetTokenExpirationCallback(count);
        signInAndConnect();
        // Signing in and connecting also pump, so counting starts only here.
        runs = 0;
        c.steps();
        EXPECT_EQ(runs, c.runs);
        EXPECT_EQ(velmora_sim::tokenExpirationCallbacks(), c.runs);
    }

    velmora_sim::reset();
    Client neverGivenAToken;
    neverGivenAToken.SetTokenExpirationCallback(count);
    // Forcing Ready gets past the Disconnected rule without a sign-in, which leaves the missing
    // token as the reason nothing runs.
    velmora_sim::forceStatus(Client::Status::Ready);
    runs = 0;
    signal();
    pump();
    EXPECT_EQ(runs, 0);
}

}  // namespace
}  // namespace velmora_sim_tests
