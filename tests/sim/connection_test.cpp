// How a client's connection moves and fails over a long session, as the
// published SDK documents it: status changes with their error and detail,
// Disconnect, the network down for a while, and the reconnect loop of SDKs
// before 1.10.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "status_changes.h"

namespace velmora_sim_tests {
namespace {

using namespace std::chrono_literals;
using discordpp::ClientResult;
using discordpp::ErrorType;
using velmora_sim::Op;

// Adds one helper to the shared fixture. The tests queue a change or move the clock, then compare
// what the callback saw over a given number of pumps, since nothing reaches it between pumps.
class ConnectionTest : public StatusChangesTest {
protected:
    // Sends a presence update, pumps once and returns the result type. The callback writes to a
    // local by reference, so call this only where a single pump delivers the answer, not while
    // completions of that request are held.
    ErrorType updatePresence() {
        // Starts from a value that no caller expects, so an answer that never came cannot pass for
        // None or NetworkError.
        ErrorType error = ErrorType::ClientDestroyed;
        client_.UpdateRichPresence(discordpp::Activity(), [&error](ClientResult result) { error = result.Type(); });
        pump();
        return error;
    }
};

TEST_F(ConnectionTest, AStatusChangeReachesTheCallbackWithItsErrorAndDetail) {
    StatusChange const cases[] = {
        {Client::Status::Disconnected, Client::Error::UnexpectedClose, 4004},
        {Client::Status::Disconnected, Client::Error::ConnectionFailed, 0},
        {Client::Status::Disconnected, Client::Error::ConnectionCanceled, 1006},
        {Client::Status::Reconnecting, Client::Error::None, 0},
        {Client::Status::HttpWait, Client::Error::None, -1},
    };
    // All five changes go through the same client with no reset, so the check that seen_ is empty
    // also relies on the previous round's changes having been taken by changesAfter.
    for (StatusChange const& change : cases) {
        SCOPED_TRACE(::testing::PrintToString(change));
        velmora_sim::queueStatus(change.status, change.error, change.detail);
        EXPECT_TRUE(seen_.empty()) << "only the pump delivers it";
        EXPECT_EQ(changesAfter(1), (Walk{change}));
        EXPECT_EQ(client_.GetStatus(), change.status);
    }
}

TEST_F(ConnectionTest, DisconnectWalksToDisconnectedFromAnyStatusAndLeavesRequestsPending) {
    struct Case {
        char const* name;
        std::function<void()> arrange;
    };
    // The arrangements differ in how much has been pumped. After a bare Connect its first change
    // is still undelivered, while one pump more leaves the client in Connecting. A client that is
    // already Disconnected still walks through Disconnecting.
    Case const cases[] = {
        {"Ready", [this] { connect(); }},
        {"Disconnected", [] {}},
        {"with a Connect just called", [this] { client_.Connect(); }},
        {"Connecting",
         [this] {
             client_.Connect();
             pump();
         }},
        {"Reconnecting",
         [this] {
             connect();
             velmora_sim::queueStatus(Client::Status::Reconnecting);
             pump();
         }},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        startSignedIn(c.arrange);
        // The hold must come before the update is sent, so that the request is still unanswered
        // while the client disconnects.
        velmora_sim::holdCompletions(Op::UpdateRichPresence);
        std::optional<ErrorType> presence;
        client_.UpdateRichPresence(discordpp::Activity(),
                                   [&presence](ClientResult result) { presence = result.Type(); });

        client_.Disconnect();
        // With no pump, Disconnect has reported nothing yet. The next two pumps then bring exactly
        // one change each.
        EXPECT_TRUE(changesAfter(0).empty());
        EXPECT_EQ(changesAfter(1), (Walk{kDisconnecting}));
        EXPECT_EQ(changesAfter(1), (Walk{kDisconnected}));
        // After a Connect that was never pumped, a leftover Connecting would show up here if
        // Disconnect had not displaced it.
        EXPECT_TRUE(changesAfter(3).empty()) << "nothing of an earlier walk follows";
        EXPECT_EQ(client_.GetStatus(), Client::Status::Disconnected);

        velmora_sim::releaseHeld(Op::UpdateRichPresence);
        pump();
        EXPECT_EQ(presence, ErrorType::None) << "Disconnect ends no request";
        EXPECT_EQ(velmora_sim::journalOf(Op::Disconnect).size(), 1U);
        // A finished Disconnect must leave the client able to connect again.
        connect();
    }
}

TEST_F(ConnectionTest, ADropComesBackAfterABlipAndGivesUpAfterTheBlipLength) {
    struct Step {
        std::chrono::milliseconds advance;
        Walk expected;  // over three pumps
    };
    struct Case {
        char const* name;
        std::optional<std::chrono::milliseconds> blipLength;  // the default, 30 s, when absent
        std::chrono::milliseconds down;
        std::chrono::milliseconds beforeTheFirstPump;
        std::vector<Step> steps;
    };
    // Each step leaves half a second for the real time the steady clock under
    // the simulator's moves on meanwhile, under sanitizers and Wine too.
    Case const cases[] = {
        {"a blip, back as the network is", std::nullopt, 5s, 0ms, {{4500ms, {}}, {500ms, {kConnected, kReady}}}},
        {"a drop at least the blip length, given up then",
         std::nullopt,
         30s,
         0ms,
         {{29500ms, {}}, {500ms, {kConnectionFailed}}, {1h, {}}}},
        {"a long drop passed at once: given up before the network came back",
         std::nullopt,
         60s,
         0ms,
         {{60s, {kConnectionFailed}}}},
        {"a blip passed at once", std::nullopt, 29999ms, 0ms, {{1h, {kConnected, kReady}}}},
        {"a blip over before the first pump: Reconnecting all the same",
         std::nullopt,
         5s,
         5s,
         {{0ms, {kConnected, kReady}}}},
        {"a blip length of the test's own", 2s, 5s, 0ms, {{1500ms, {}}, {500ms, {kConnectionFailed}}}},
    };
    // The drop's length is compared with the blip length. A 5 s drop shows nothing at 4500 ms and
    // comes back at 5000 ms. At exactly 30 s giving up wins, while 29999 ms still counts as a
    // blip. With a blip length of 2 s, the 5 s drop is given up at 1500 + 500 = 2000 ms.
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        startAfresh();
        if (c.blipLength) {
            velmora_sim::setBlipLength(*c.blipLength);
        }
        signInAndConnect();
        velmora_sim::networkDownFor(c.down);
        velmora_sim::advanceClock(c.beforeTheFirstPump);
        EXPECT_TRUE(seen_.empty()) << "only the pump delivers it";
        EXPECT_EQ(changesAfter(1), (Walk{kReconnecting}));
        // When the clock has already passed the whole 5 s drop, Connected and Ready are due at
        // once. Pumping here would use up the changes that the case's 0 ms step expects.
        if (c.beforeTheFirstPump == 0ms) {
            EXPECT_TRUE(changesAfter(3).empty()) << "nothing happens until the clock moves";
        }
        for (Step const& step : c.steps) {
            SCOPED_TRACE(step.advance.count());
            velmora_sim::advanceClock(step.advance);
            // Changes come one per pump, so three pumps deliver Connected and Ready and leave one
            // to show that nothing follows.
            EXPECT_EQ(changesAfter(3), step.expected);
        }
    }
}

TEST_F(ConnectionTest, WhileTheNetworkIsDownRequestsAndConnectFailUntilItIsBack) {
    struct Request {
        char const* name;
        std::function<ErrorType()> send;
    };
    Request const requests[] = {
        {"UpdateRichPresence", [this] { return updatePresence(); }},
        {"RefreshToken",
         [this] {
             ErrorType error = ErrorType::ClientDestroyed;
             std::string const lent = velmora_sim::mintRefreshToken();  // lent until its answer is delivered
             client_.RefreshToken(kAppId, lent, [&error](ClientResult result, auto&&...) { error = result.Type(); });
             pump();
             return error;
         }},
        {"SendActivityInvite",
         [this] {
             ErrorType error = ErrorType::ClientDestroyed;
             client_.SendActivityInvite(velmora_sim::defaultRelationships().front().id, "hi",
                                        [&error](ClientResult result) { error = result.Type(); });
             pump();
             return error;
         }},
    };
    signIn();
    velmora_sim::networkDownFor(10s);
    for (Request const& request : requests) {
        SCOPED_TRACE(request.name);
        EXPECT_EQ(request.send(), ErrorType::NetworkError);
    }
    client_.Connect();
    // The client was signed in but not connected when the network went down, so a failed attempt
    // ends in ConnectionFailed with no Reconnecting.
    EXPECT_EQ(changesAfter(3), (Walk{kConnecting, kConnectionFailed}));

    // 9500 ms into a 10 s drop the network is still down. The 500 ms added later reach the full 10
    // s.
    velmora_sim::advanceClock(9500ms);
    client_.Connect();
    EXPECT_EQ(changesAfter(3), (Walk{kConnecting, kConnectionFailed}));
    EXPECT_EQ(updatePresence(), ErrorType::NetworkError);

    velmora_sim::advanceClock(500ms);
    for (Request const& request : requests) {
        SCOPED_TRACE(request.name);
        // Only the network error is ruled out, because this check is about the network and not
        // about how each request ends otherwise.
        EXPECT_NE(request.send(), ErrorType::NetworkError);
    }
    connect();
}

TEST_F(ConnectionTest, ADropMeetsEachClientWhereItIs) {
    struct Case {
        char const* name;
        std::function<void()> arrange;
        Walk expected;  // over three pumps after the drop
    };
    // The clock never moves here, so each walk shows only the drop's immediate effect. An attempt
    // under way fails, while a client that has reached Connected goes to Reconnecting even before
    // Ready.
    Case const cases[] = {
        {"a Connect just called", [this] { client_.Connect(); }, {kConnecting, kConnectionFailed}},
        {"Connecting",
         [this] {
             client_.Connect();
             pump();
         },
         {kConnectionFailed}},
        {"Connected, Ready still to come",
         [this] {
             // The first pump delivers Connecting and the second Connected, which leaves Ready for
             // a third.
             client_.Connect();
             pump(2);
         },
         {kReconnecting}},
        {"disconnecting",
         [this] {
             connect();
             // Left unpumped, so both changes of the Disconnect are still due when the network
             // drops, and the drop adds none of its own.
             client_.Disconnect();
         },
         {kDisconnecting, kDisconnected}},
        {"Disconnected", [] {}, {}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        startSignedIn(c.arrange);
        velmora_sim::networkDownFor(1h);
        EXPECT_EQ(changesAfter(3), c.expected);
    }
}

TEST_F(ConnectionTest, ADropOfNoLengthDropsNobodyAndEndsTheDropUnderWay) {
    signInAndConnect();
    velmora_sim::networkDownFor(0ms);
    EXPECT_TRUE(changesAfter(3).empty());
    EXPECT_EQ(updatePresence(), ErrorType::None);

    velmora_sim::networkDownFor(1h);
    EXPECT_EQ(changesAfter(1), (Walk{kReconnecting}));
    // A zero length replaces the hour still running, so the client returns without the clock
    // moving.
    velmora_sim::networkDownFor(0ms);
    EXPECT_EQ(changesAfter(3), (Walk{kConnected, kReady}));
    EXPECT_EQ(updatePresence(), ErrorType::None);
}

TEST_F(ConnectionTest, AClientStuckInReconnectingLeavesOnlyByDisconnect) {
    struct Disturbance {
        char const* name;
        std::function<void()> happen;
    };
    // These run in order on one stuck client, so their effects add up.
    Disturbance const disturbances[] = {
        {"Connect", [this] { client_.Connect(); }},
        {"a queued Ready", [] { velmora_sim::queueStatus(Client::Status::Ready); }},
        {"a forced Ready", [] { velmora_sim::forceStatus(Client::Status::Ready); }},
        {"a drop, and the network back",
         [] {
             velmora_sim::networkDownFor(1s);
             pump();
             velmora_sim::advanceClock(1s);
         }},
        {"a long drop",
         [] {
             // An hour is far beyond the default blip length, so an ordinary client would give up
             // with ConnectionFailed. Advancing the full hour also ends the drop, so the final
             // connect() finds the network up.
             velmora_sim::networkDownFor(1h);
             pump();
             velmora_sim::advanceClock(1h);
         }},
        {"its token revoked", [] { velmora_sim::revokeAccessTokens(); }},
        {"hours of waiting", [] { velmora_sim::advanceClock(24h); }},
    };
    signInAndConnect();
    velmora_sim::stickInReconnecting();
    EXPECT_EQ(changesAfter(3), (Walk{kReconnecting}));
    for (Disturbance const& disturbance : disturbances) {
        SCOPED_TRACE(disturbance.name);
        disturbance.happen();
        EXPECT_TRUE(changesAfter(3).empty());
        EXPECT_EQ(velmora_sim::status(), Client::Status::Reconnecting);
    }

    client_.Disconnect();
    EXPECT_EQ(changesAfter(3), (Walk{kDisconnecting, kDisconnected}));
    signIn();  // the disturbances revoked the first token
    connect();
}

}  // namespace
}  // namespace velmora_sim_tests
