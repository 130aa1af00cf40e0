// A signed-in session kept alive for as long as the game runs: a dropped
// connection connected again, a closed session restored with the library's
// own refresh token, a token renewed before it expires, a reconnect that
// never ends ended; and a failure read the same way on every road.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "bridge/discord/discord_failure.h"
#include "support/library_test.h"
#include "support/outcomes.h"

namespace velmora_tests {
namespace {

using namespace std::chrono_literals;
using discordpp::Client;
using discordpp::ErrorType;
using velmora_sim::Op;
using velmora_sim::Outcome;

constexpr char kConnected[] = "Connected to Discord";
constexpr char kConnecting[] = "Connecting to Discord";
constexpr char kReconnecting[] = "Reconnecting to Discord";
constexpr char kRestoring[] = "Restoring encrypted Discord session";
constexpr char kUnreachable[] = "Discord unreachable; retrying";
constexpr char kDisconnected[] = "Discord disconnected: click Connect";
constexpr char kSessionExpired[] = "Saved Discord session expired; authorize Discord again";
constexpr char kExchangeFailed[] = "Discord token exchange failed; check public-client settings";

// The gateway's close code for a token it no longer takes.
constexpr int32_t kAuthenticationFailed = 4004;
// The SDK's reconnect the library lets run before it ends it.
constexpr std::chrono::milliseconds kLongestReconnect = 30s;
// Longer than every wait the library has: the longest backoff, twice.
constexpr std::chrono::milliseconds kLongerThanAnyWait = 2min;
// A moment less than a wait, with room for the real time a slow run (under
// sanitizers or Wine) takes between scheduling it and the check.
constexpr std::chrono::milliseconds kJustBefore = 500ms;

// The refresh token the newest refresh sent; compared, never printed.
std::string lastRefreshSent() { return velmora_sim::journalOf(Op::RefreshToken).back().args.at("refreshToken"); }

class SessionTest : public LibraryTest {
protected:
    // Signs in interactively; the game takes the refresh token, returned.
    std::string signIn() {
        signInInteractively();
        return takeRefreshToken().value_or("");
    }

    // Discord closes the session, as it does a token it no longer takes.
    void closeSession() {
        velmora_sim::queueStatus(Client::Status::Disconnected, Client::Error::UnexpectedClose, kAuthenticationFailed);
        pump();
    }

    // Time passes, and the frame after it.
    void waitAndPump(std::chrono::milliseconds by) {
        advance(by);
        pump();
    }

    // The texts the line shows over these frames, each once in a row.
    std::vector<std::string> textsOver(int frames) {
        std::vector<std::string> shown{status()};
        for (int frame = 0; frame < frames; ++frame) {
            pump();
            if (status() != shown.back()) {
                shown.push_back(status());
            }
        }
        return shown;
    }

    // Frames, each with a status line that must read text.
    void pumpReading(int frames, std::string const& text) {
        for (int frame = 0; frame < frames; ++frame) {
            pump();
            ASSERT_EQ(status(), text) << "at frame " << frame;
        }
    }

    // Frames of a second until the line reads Connected, at most seconds of
    // them; answers how many it took (more than seconds: never).
    int secondsUntilConnected(int seconds) {
        int elapsed = 0;
        while (status() != kConnected && elapsed <= seconds) {
            waitAndPump(1s);
            ++elapsed;
        }
        return elapsed;
    }
};

// The library's own copy of the newest refresh token restores a closed
// session, whether the game took its copy yet or not.
TEST_F(SessionTest, EachClosedSessionIsRestoredWithTheNewestRefreshTokenDiscordIssued) {
    std::string const first = signIn();
    ASSERT_FALSE(first.empty());
    velmora_sim::revokeAccessTokens();
    pump();
    EXPECT_TRUE(lastRefreshSent() == first) << "the refresh sent another token than the one the game took";
    pump(5);
    ASSERT_EQ(status(), kConnected);

    // The game has not taken the new token: the library restores with its
    // own copy. Discord took it, so it was the newest; the first is spent.
    // A second restore within a while waits a second.
    velmora_sim::revokeAccessTokens();
    pump();
    waitAndPump(1s);
    pump(5);
    ASSERT_EQ(status(), kConnected);
    EXPECT_FALSE(lastRefreshSent() == first);
    std::optional<std::string> const newest = takeRefreshToken();
    ASSERT_TRUE(newest.has_value());
    EXPECT_FALSE(takeRefreshToken().has_value()) << "a replaced refresh token was handed out too";

    velmora_sim::revokeAccessTokens();
    pump();
    waitAndPump(2s);
    EXPECT_TRUE(lastRefreshSent() == *newest) << "the refresh sent another token than the newest issued";
    pump(5);
    EXPECT_EQ(status(), kConnected);
    EXPECT_EQ(calls(Op::RefreshToken), 3U);
    EXPECT_EQ(calls(Op::Authorize), 1U);
}

// Discord answers the refresh of a client the game has replaced since: the
// refresh token goes to the game, and nothing else changes; the new client
// mends its session with its own token.
class LateRefresh : public SessionTest, public ::testing::WithParamInterface<bool> {};

TEST_P(LateRefresh, OfAReplacedClientHandsOverItsTokenAndChangesNothingElse) {
    bool const renewal = GetParam();
    signIn();
    velmora_sim::scriptOutcome(Op::RefreshToken, Outcome{.failWith = std::nullopt, .deliverAfterDrop = true});
    velmora_sim::holdCompletions(Op::RefreshToken);
    if (renewal) {
        velmora_sim::signalTokenExpiring();
    } else {
        velmora_sim::queueStatus(Client::Status::Disconnected, Client::Error::UnexpectedClose, kAuthenticationFailed);
    }
    pump();
    ASSERT_EQ(calls(Op::RefreshToken), 1U);
    ASSERT_TRUE(init());
    size_t const updates = calls(Op::UpdateToken);
    size_t const connects = calls(Op::Connect);
    velmora_sim::releaseHeld(Op::RefreshToken);
    pump(3);
    EXPECT_EQ(status(), "Discord authorization required");
    EXPECT_EQ(calls(Op::UpdateToken), updates);
    EXPECT_EQ(calls(Op::Connect), connects);
    std::optional<std::string> const late = takeRefreshToken();
    ASSERT_TRUE(late.has_value()) << "the late answer's refresh token was dropped";

    ASSERT_TRUE(authorize());
    pump(6);
    ASSERT_EQ(status(), kConnected);
    std::string const own = takeRefreshToken().value_or("");
    closeSession();
    EXPECT_EQ(status(), kRestoring);
    EXPECT_TRUE(lastRefreshSent() == own) << "the new client's session was restored with another token";
}

INSTANTIATE_TEST_SUITE_P(OfEachHeldRefresh, LateRefresh, ::testing::Bool(),
                         [](auto const& test) { return test.param ? "Renewal" : "ClosedSession"; });

TEST_F(SessionTest, AClosedSessionIsRestoredStepByStep) {
    std::string const issued = signIn();
    size_t const connects = calls(Op::Connect);
    velmora_sim::revokeAccessTokens();
    pump();
    EXPECT_EQ(status(), kRestoring);
    ASSERT_EQ(calls(Op::RefreshToken), 1U);
    EXPECT_TRUE(lastRefreshSent() == issued);
    EXPECT_FALSE(authorize()) << "a sign-in started while the session is restored";

    pump();  // the refresh answers: the new access token goes to the client, the refresh token to the game
    EXPECT_EQ(status(), kRestoring);
    EXPECT_EQ(calls(Op::UpdateToken), 2U);
    EXPECT_TRUE(takeRefreshToken().has_value());

    pump();  // the update answers
    EXPECT_EQ(status(), kConnecting);
    EXPECT_EQ(calls(Op::Connect), connects + 1);
    pumpReading(2, kConnecting);
    pumpReading(1, kConnected);
    EXPECT_EQ(calls(Op::Authorize), 1U);
    EXPECT_FALSE(takeRefreshToken().has_value());
}

// The connection came back on its own: the library connects it again after
// a growing wait, with the token it has, and asks nobody.
struct Drop {
    char const* name;
    Client::Error error;
};

void PrintTo(Drop const& drop, std::ostream* out) { *out << drop.name; }

class DroppedConnection : public SessionTest, public ::testing::WithParamInterface<Drop> {};

TEST_P(DroppedConnection, ComesBackWithoutTheBrowserOrARefresh) {
    signIn();
    updateDetails("Exploring");
    size_t const connects = calls(Op::Connect);
    size_t const updates = calls(Op::UpdateRichPresence);
    velmora_sim::queueStatus(Client::Status::Disconnected, GetParam().error);
    pump();
    EXPECT_EQ(status(), kUnreachable);
    waitAndPump(1s - kJustBefore);
    EXPECT_EQ(calls(Op::Connect), connects);
    waitAndPump(kJustBefore);
    EXPECT_EQ(calls(Op::Connect), connects + 1);
    pumpReading(1, kUnreachable);
    pumpReading(1, kConnected);

    EXPECT_EQ(calls(Op::Authorize), 1U);
    EXPECT_EQ(calls(Op::RefreshToken), 0U);
    EXPECT_FALSE(takeRefreshToken().has_value());
    // Shown again at Ready, at Discord's pace.
    nextPresenceSlot();
    EXPECT_EQ(calls(Op::UpdateRichPresence), updates + 1);
    EXPECT_EQ(velmora_sim::journalOf(Op::UpdateRichPresence).back().args.at("details"), "Exploring");
}

INSTANTIATE_TEST_SUITE_P(ByTheNetwork, DroppedConnection,
                         ::testing::Values(Drop{"ConnectionFailed", Client::Error::ConnectionFailed},
                                           Drop{"ConnectionCanceled", Client::Error::ConnectionCanceled}),
                         [](auto const& test) { return std::string(test.param.name); });

TEST_F(SessionTest, ALongDropIsTriedAgainAfterOneSecondDoublingToAMinuteAndHeals) {
    signIn();
    velmora_sim::setOffline(true);
    velmora_sim::queueStatus(Client::Status::Disconnected, Client::Error::ConnectionFailed);
    pump();
    for (std::chrono::milliseconds const wait : {1s, 2s, 4s, 8s, 16s, 32s, 60s, 60s}) {
        SCOPED_TRACE(testing::Message() << "the wait of " << wait.count() << " ms");
        size_t const connects = calls(Op::Connect);
        waitAndPump(wait - kJustBefore);
        ASSERT_EQ(calls(Op::Connect), connects);
        waitAndPump(kJustBefore);
        ASSERT_EQ(calls(Op::Connect), connects + 1);
        pumpReading(1, kUnreachable);  // Disconnected, the network still down
    }
    velmora_sim::setOffline(false);
    waitAndPump(60s);
    pumpReading(1, kUnreachable);
    pumpReading(1, kConnected);

    // The next drop starts from the first wait again.
    size_t const connects = calls(Op::Connect);
    velmora_sim::queueStatus(Client::Status::Disconnected, Client::Error::ConnectionFailed);
    pump();
    waitAndPump(1s);
    EXPECT_EQ(calls(Op::Connect), connects + 1);
    EXPECT_EQ(calls(Op::RefreshToken), 0U);
    EXPECT_EQ(calls(Op::Authorize), 1U);
}

// What the library does not mend: the player clicks Connect.
enum class Unmended {
    DropBeforeSignIn,
    CloseBeforeSignIn,
    DisconnectNobodyAskedFor,
    CloseWithoutARefreshToken,
    CloseAfterARenewalWithoutARefreshToken,
    DropAfterARefusedRenewal,
};

struct UnmendedCase {
    char const* name;
    Unmended unmended;
};

void PrintTo(UnmendedCase const& unmended, std::ostream* out) { *out << unmended.name; }

class UnmendedDisconnect : public SessionTest, public ::testing::WithParamInterface<UnmendedCase> {
protected:
    // Walks to the case and queues its disconnect for the next pump.
    void queueTheDisconnect() {
        switch (GetParam().unmended) {
            case Unmended::DropBeforeSignIn:
                ASSERT_TRUE(init());
                velmora_sim::queueStatus(Client::Status::Disconnected, Client::Error::ConnectionFailed);
                break;
            case Unmended::CloseBeforeSignIn:
                ASSERT_TRUE(init());
                velmora_sim::queueStatus(Client::Status::Disconnected, Client::Error::UnexpectedClose,
                                         kAuthenticationFailed);
                break;
            case Unmended::DisconnectNobodyAskedFor:
                signIn();
                velmora_sim::queueStatus(Client::Status::Disconnected, Client::Error::None);
                break;
            case Unmended::CloseWithoutARefreshToken:
                velmora_sim::scriptOutcome(Op::GetToken, Outcome{.failWith = std::nullopt, .emptyRefreshToken = true});
                signIn();
                velmora_sim::queueStatus(Client::Status::Disconnected, Client::Error::UnexpectedClose,
                                         kAuthenticationFailed);
                break;
            case Unmended::CloseAfterARenewalWithoutARefreshToken:
                // The renewal spent the token the library held and brought none.
                signIn();
                velmora_sim::scriptOutcome(Op::RefreshToken,
                                           Outcome{.failWith = std::nullopt, .emptyRefreshToken = true});
                velmora_sim::signalTokenExpiring();
                pump(2);
                ASSERT_EQ(status(), kConnected);
                velmora_sim::queueStatus(Client::Status::Disconnected, Client::Error::UnexpectedClose,
                                         kAuthenticationFailed);
                break;
            case Unmended::DropAfterARefusedRenewal:
                signIn();
                velmora_sim::scriptOutcome(Op::RefreshToken, velmora_sim::invalidGrant());
                velmora_sim::signalTokenExpiring();
                pump(2);
                ASSERT_EQ(status(), kSessionExpired);
                velmora_sim::queueStatus(Client::Status::Disconnected, Client::Error::ConnectionFailed);
                break;
        }
    }
};

TEST_P(UnmendedDisconnect, AsksThePlayerToClickConnect) {
    ASSERT_NO_FATAL_FAILURE(queueTheDisconnect());
    size_t const connects = calls(Op::Connect);
    size_t const refreshes = calls(Op::RefreshToken);
    pump();
    EXPECT_EQ(status(), kDisconnected);
    waitAndPump(kLongerThanAnyWait);
    pump(3);
    EXPECT_EQ(status(), kDisconnected);
    EXPECT_EQ(calls(Op::Connect), connects);
    EXPECT_EQ(calls(Op::RefreshToken), refreshes);
    EXPECT_TRUE(authorize());
}

INSTANTIATE_TEST_SUITE_P(
    EachCase, UnmendedDisconnect,
    ::testing::Values(UnmendedCase{"DropBeforeSignIn", Unmended::DropBeforeSignIn},
                      UnmendedCase{"CloseBeforeSignIn", Unmended::CloseBeforeSignIn},
                      UnmendedCase{"DisconnectNobodyAskedFor", Unmended::DisconnectNobodyAskedFor},
                      UnmendedCase{"CloseWithoutARefreshToken", Unmended::CloseWithoutARefreshToken},
                      UnmendedCase{"CloseAfterARenewalWithoutARefreshToken",
                                   Unmended::CloseAfterARenewalWithoutARefreshToken},
                      UnmendedCase{"DropAfterARefusedRenewal", Unmended::DropAfterARefusedRenewal}),
    [](auto const& test) { return std::string(test.param.name); });

TEST_F(SessionTest, ATokenAboutToExpireIsRenewedWhileTheStatusReadsConnected) {
    std::string issued = signIn();
    size_t const connects = calls(Op::Connect);
    for (int renewal = 1; renewal <= 2; ++renewal) {
        SCOPED_TRACE(testing::Message() << "renewal " << renewal);
        velmora_sim::signalTokenExpiring();
        pumpReading(6, kConnected);
        EXPECT_EQ(velmora_sim::tokenExpirationCallbacks(), renewal);
        ASSERT_EQ(calls(Op::RefreshToken), size_t(renewal));
        EXPECT_TRUE(lastRefreshSent() == issued) << "the renewal sent another token than the newest issued";
        EXPECT_EQ(calls(Op::UpdateToken), size_t(renewal) + 1);
        EXPECT_EQ(calls(Op::Connect), connects);
        std::optional<std::string> const renewed = takeRefreshToken();
        ASSERT_TRUE(renewed.has_value());
        EXPECT_FALSE(*renewed == issued);
        EXPECT_FALSE(takeRefreshToken().has_value());
        issued = *renewed;
        EXPECT_FALSE(authorize()) << "a sign-in started while connected";
    }
}

// The session ends while its renewal is under way: the renewal's token, once
// in, connects the client; nothing refreshes a second time.
struct RenewalInterruption {
    char const* name;
    // The renewal's request still with Discord when the connection ends.
    Op held;
    Client::Error error;
    char const* statusMeanwhile;
    // A drop is connected again meanwhile, with the token Discord has
    // already replaced: Discord closes that connection, and the renewal's
    // token connects the client once it is in.
    size_t connectsMeanwhile;
};

void PrintTo(RenewalInterruption const& interruption, std::ostream* out) { *out << interruption.name; }

class InterruptedRenewal : public SessionTest, public ::testing::WithParamInterface<RenewalInterruption> {};

TEST_P(InterruptedRenewal, ConnectsOnceTheRenewedTokenIsIn) {
    RenewalInterruption const& interruption = GetParam();
    signIn();
    size_t const connects = calls(Op::Connect);
    velmora_sim::holdCompletions(interruption.held);
    velmora_sim::signalTokenExpiring();
    pump(interruption.held == Op::UpdateToken ? 2 : 1);
    ASSERT_EQ(calls(Op::RefreshToken), 1U);
    velmora_sim::queueStatus(Client::Status::Disconnected, interruption.error,
                             interruption.error == Client::Error::UnexpectedClose ? kAuthenticationFailed : 0);
    pump();
    EXPECT_EQ(status(), interruption.statusMeanwhile);
    waitAndPump(1s);  // a reconnect of the drop is due
    pump(2);
    EXPECT_EQ(calls(Op::RefreshToken), 1U);
    EXPECT_EQ(calls(Op::Connect), connects + interruption.connectsMeanwhile);

    velmora_sim::releaseHeld(interruption.held);
    for (int frame = 0; frame < 8 && status() != kConnected; ++frame) {
        pump();
    }
    EXPECT_EQ(status(), kConnected);
    EXPECT_EQ(calls(Op::RefreshToken), 1U) << "the session was refreshed twice";
    EXPECT_EQ(calls(Op::Connect), connects + interruption.connectsMeanwhile + 1);
    waitAndPump(kLongerThanAnyWait);
    EXPECT_EQ(calls(Op::Connect), connects + interruption.connectsMeanwhile + 1);
    EXPECT_EQ(status(), kConnected);
}

INSTANTIATE_TEST_SUITE_P(EachMoment, InterruptedRenewal,
                         ::testing::Values(RenewalInterruption{"CloseWhileRefreshing", Op::RefreshToken,
                                                               Client::Error::UnexpectedClose, kRestoring, 0},
                                           RenewalInterruption{"CloseWhileUpdating", Op::UpdateToken,
                                                               Client::Error::UnexpectedClose, kRestoring, 0},
                                           RenewalInterruption{"DropWhileRefreshing", Op::RefreshToken,
                                                               Client::Error::ConnectionFailed, kUnreachable, 1}),
                         [](auto const& test) { return std::string(test.param.name); });

// SDKs before 1.10 stay in Reconnecting after a terminal close code, a
// revoked grant among them: the library ends the reconnect at 30 s and
// refreshes its token before it connects again, so that a grant Discord
// took back asks the player.
TEST_F(SessionTest, AReconnectStuckForThirtySecondsIsEndedAndRestoredWithAFreshToken) {
    std::string const issued = signIn();
    size_t const connects = calls(Op::Connect);
    velmora_sim::stickInReconnecting();
    pump();
    EXPECT_EQ(status(), kReconnecting);
    waitAndPump(kLongestReconnect - kJustBefore);
    EXPECT_EQ(calls(Op::Disconnect), 0U);
    waitAndPump(kJustBefore);
    EXPECT_EQ(calls(Op::Disconnect), 1U);
    EXPECT_EQ(textsOver(8), (std::vector<std::string>{kReconnecting, kRestoring, kConnecting, kConnected}));
    ASSERT_EQ(calls(Op::RefreshToken), 1U);
    EXPECT_TRUE(lastRefreshSent() == issued);
    EXPECT_EQ(calls(Op::Connect), connects + 1);
    EXPECT_TRUE(takeRefreshToken().has_value());
    EXPECT_EQ(calls(Op::Authorize), 1U);
}

TEST_F(SessionTest, AStuckReconnectOfARevokedGrantAsksThePlayer) {
    signIn();
    velmora_sim::stickInReconnecting();
    velmora_sim::scriptOutcome(Op::RefreshToken, velmora_sim::invalidGrant());
    pump();
    waitAndPump(kLongestReconnect);
    pump(3);
    EXPECT_EQ(status(), kSessionExpired);
    waitAndPump(kLongerThanAnyWait);
    pump(3);
    EXPECT_EQ(status(), kSessionExpired) << "the library went on connecting a grant Discord refused";
    EXPECT_EQ(calls(Op::RefreshToken), 1U);
    EXPECT_TRUE(authorize());
    pump(6);
    EXPECT_EQ(status(), kConnected);
}

// The renewal's token comes in just as the library ends a stuck reconnect:
// its Connect takes the Disconnect's place, so the next Disconnected is
// Discord's own and asks the player, as any other would.
TEST_F(SessionTest, ADisconnectOvertakenByTheLibrarysOwnConnectLeavesTheNextDisconnectToDiscord) {
    signIn();
    velmora_sim::holdCompletions(Op::UpdateToken);
    velmora_sim::signalTokenExpiring();
    pump(3);
    ASSERT_EQ(velmora_sim::heldCompletions(Op::UpdateToken), 1);
    velmora_sim::stickInReconnecting();
    pump();
    advance(kLongestReconnect);
    velmora_sim::releaseHeld(Op::UpdateToken);
    pump();
    ASSERT_EQ(calls(Op::Disconnect), 1U);
    ASSERT_LE(secondsUntilConnected(kConnectedWithinSeconds), kConnectedWithinSeconds)
        << "the renewed token did not connect";
    size_t const refreshes = calls(Op::RefreshToken);
    velmora_sim::queueStatus(Client::Status::Disconnected, Client::Error::None);
    pump();
    EXPECT_EQ(status(), kDisconnected);
    waitAndPump(kLongerThanAnyWait);
    EXPECT_EQ(status(), kDisconnected);
    EXPECT_EQ(calls(Op::RefreshToken), refreshes);
    EXPECT_TRUE(authorize());
}
// A reconnect that ends in time is the SDK's own; a new one has its own 30 s.
TEST_F(SessionTest, AReconnectThatEndsInTimeIsLeftAlone) {
    signIn();
    velmora_sim::queueStatus(Client::Status::Reconnecting);
    pump();
    waitAndPump(kLongestReconnect - 1s);
    velmora_sim::queueStatus(Client::Status::Ready);
    pump();
    EXPECT_EQ(status(), kConnected);
    waitAndPump(500ms);
    velmora_sim::queueStatus(Client::Status::Reconnecting);
    pump();
    waitAndPump(kLongestReconnect - 1s);  // past the first reconnect's limit
    EXPECT_EQ(calls(Op::Disconnect), 0U);
    EXPECT_EQ(status(), kReconnecting);
    waitAndPump(1s);
    EXPECT_EQ(calls(Op::Disconnect), 1U);
}

// A sign-in under way when the connection drops: the library connects again
// by itself all the same, so that a player who closed the browser, or a
// renewal Discord asked to wait, does not leave the client disconnected.
enum class SignInDuringADrop {
    ClickWhileUnreachable,   // the player clicks Connect and never answers
    ClickWhileReconnecting,  // the attempt still waits when the client is Ready, and then it drops
    RenewalToldToWait,       // a renewal refused for now, to be sent again in ten minutes
};

struct SignInDuringADropCase {
    char const* name;
    SignInDuringADrop sign;
};

void PrintTo(SignInDuringADropCase const& sign, std::ostream* out) { *out << sign.name; }

class DropDuringASignIn : public SessionTest, public ::testing::WithParamInterface<SignInDuringADropCase> {};

TEST_P(DropDuringASignIn, IsConnectedAgainOnceTheNetworkIsBack) {
    signIn();
    std::chrono::seconds outage = 15min;
    switch (GetParam().sign) {
        case SignInDuringADrop::ClickWhileUnreachable:
            velmora_sim::networkDownFor(outage);
            waitAndPump(kLongestReconnect);
            pump(2);
            ASSERT_EQ(status(), kUnreachable);
            velmora_sim::scriptOutcome(Op::Authorize, velmora_sim::unanswered());
            ASSERT_TRUE(authorize());
            outage -= std::chrono::duration_cast<std::chrono::seconds>(kLongestReconnect);
            break;
        case SignInDuringADrop::ClickWhileReconnecting:
            velmora_sim::queueStatus(Client::Status::Reconnecting);
            pump();
            velmora_sim::scriptOutcome(Op::Authorize, velmora_sim::unanswered());
            ASSERT_TRUE(authorize());
            velmora_sim::queueStatus(Client::Status::Ready);
            pump();
            ASSERT_EQ(status(), kConnected);
            velmora_sim::networkDownFor(outage);
            break;
        case SignInDuringADrop::RenewalToldToWait:
            outage = 604s;
            velmora_sim::scriptOutcome(Op::RefreshToken, velmora_sim::rateLimited(600));
            velmora_sim::signalTokenExpiring();
            pump(2);
            ASSERT_EQ(calls(Op::RefreshToken), 1U);
            velmora_sim::networkDownFor(outage);
            break;
    }
    size_t const connects = calls(Op::Connect);
    size_t const authorizations = calls(Op::Authorize);
    for (auto passed = 0s; passed < outage; passed += 1s) {
        waitAndPump(1s);
    }
    EXPECT_GT(calls(Op::Connect), connects) << "nothing connected the client while the network was down";
    int const seconds = secondsUntilConnected(kConnectedWithinSeconds);
    EXPECT_LE(seconds, kConnectedWithinSeconds) << "the line reads " << status();
    EXPECT_EQ(calls(Op::Authorize), authorizations) << "the player was asked";
}

INSTANTIATE_TEST_SUITE_P(
    EachSignIn, DropDuringASignIn,
    ::testing::Values(SignInDuringADropCase{"ClickWhileUnreachable", SignInDuringADrop::ClickWhileUnreachable},
                      SignInDuringADropCase{"ClickWhileReconnecting", SignInDuringADrop::ClickWhileReconnecting},
                      SignInDuringADropCase{"RenewalToldToWait", SignInDuringADrop::RenewalToldToWait}),
    [](auto const& test) { return std::string(test.param.name); });

// The game changes its presence while the network is down: Discord shows it
// within the pace's slot after the client is Ready again, whatever backoff
// the outage left, and an invite sent then finds the activity joinable.
class PresenceChangedInAnOutage : public SessionTest, public ::testing::WithParamInterface<std::chrono::seconds> {};

TEST_P(PresenceChangedInAnOutage, ShowsWithinFourSecondsOfConnected) {
    signIn();
    askJoinableActivity("Docking");
    nextPresenceSlot();
    ASSERT_EQ(shownDetails(), "Docking");
    velmora_sim::networkDownFor(GetParam());
    pump();
    waitAndPump(1s);
    askJoinableActivity("Trading");
    ASSERT_LE(secondsUntilConnected(int(GetParam().count()) + kConnectedWithinSeconds),
              int(GetParam().count()) + kConnectedWithinSeconds);
    auto waited = 0ms;
    for (; shownDetails() != "Trading" && waited <= kPresencePace; waited += 250ms) {
        advance(250ms);
        pump();
    }
    EXPECT_EQ(shownDetails(), "Trading") << "not at Discord " << waited.count() << " ms after Connected";
    ASSERT_TRUE(sendInvite("310000000000000001"));
    pump(2);
    EXPECT_EQ(pollInviteResult(), "Discord sent the activity invite");
}

INSTANTIATE_TEST_SUITE_P(Outages, PresenceChangedInAnOutage, ::testing::Values(22s, 271s),
                         [](auto const& test) { return std::to_string(test.param.count()) + "Seconds"; });

// Discord closes the session again after every restore: three restores in
// ten minutes at most, the later ones a second and then two after their
// close; the next close asks the player and spends no more tokens. Each
// restore's refresh token reaches the game once.
TEST_F(SessionTest, ASessionThatKeepsClosingIsRestoredThreeTimesInTenMinutesAtMost) {
    std::vector<std::string> taken{signIn()};
    std::chrono::milliseconds const waits[] = {0ms, 1s, 2s};
    for (std::chrono::milliseconds const wait : waits) {
        SCOPED_TRACE(testing::Message() << "the restore after " << wait.count() << " ms");
        size_t const refreshes = calls(Op::RefreshToken);
        velmora_sim::revokeAccessTokens();
        pump();
        EXPECT_EQ(status(), kRestoring);
        if (wait > 0ms) {
            waitAndPump(wait - kJustBefore);
            EXPECT_EQ(calls(Op::RefreshToken), refreshes) << "restored before its wait";
            waitAndPump(kJustBefore);
        }
        EXPECT_EQ(calls(Op::RefreshToken), refreshes + 1);
        pump(5);
        ASSERT_EQ(status(), kConnected);
        std::optional<std::string> const issued = takeRefreshToken();
        ASSERT_TRUE(issued.has_value());
        EXPECT_TRUE(std::ranges::find(taken, *issued) == taken.end()) << "a refresh token was handed out twice";
        taken.push_back(*issued);
    }
    size_t const refreshes = calls(Op::RefreshToken);
    velmora_sim::revokeAccessTokens();
    pump();
    EXPECT_EQ(status(), kDisconnected);
    waitAndPump(kLongerThanAnyWait);
    EXPECT_EQ(calls(Op::RefreshToken), refreshes) << "a fourth restore in ten minutes";
    EXPECT_FALSE(takeRefreshToken().has_value());

    // The player signs in again; a close ten minutes after the first restore is restored again.
    ASSERT_TRUE(authorize());
    pump(6);
    ASSERT_EQ(status(), kConnected);
    waitAndPump(10min);
    velmora_sim::revokeAccessTokens();
    pump();
    EXPECT_EQ(status(), kRestoring);
    EXPECT_EQ(calls(Op::RefreshToken), refreshes + 1);
}

// Every road a request of the library's takes, and what a failure of its
// request leaves: ended for good, or tried again meanwhile.
enum class Road { Exchange, SavedSession, ClosedSession, Renewal, Presence };

struct RoadCase {
    char const* name;
    Road road;
    Op request;
};

enum class FailureKind { Final, Refused, Transient, Unclear };

struct FailureCase {
    char const* name;
    Outcome outcome;
    FailureKind kind;
    // The wait before the first try again: what Discord asked for, or the first backoff.
    std::chrono::milliseconds firstWait;
};

Outcome failureOf(ErrorType type) { return Outcome{.failWith = type}; }

RoadCase const kRoads[] = {
    {"Exchange", Road::Exchange, Op::GetToken},
    {"SavedSession", Road::SavedSession, Op::RefreshToken},
    {"ClosedSession", Road::ClosedSession, Op::RefreshToken},
    {"Renewal", Road::Renewal, Op::RefreshToken},
    {"Presence", Road::Presence, Op::UpdateRichPresence},
};

// As Discord documents its results: Retryable or the network a later try
// may get past, a disabled feature a minute later, a client not ready when
// it is (or after the backoff); a 408 or 5xx Discord does not call
// retryable five tries at most; the rest final, Discord's refusal of the
// token itself apart.
FailureCase const kFailures[] = {
    {"ValidationError", failureOf(ErrorType::ValidationError), FailureKind::Final, {}},
    {"AuthorizationFailed", failureOf(ErrorType::AuthorizationFailed), FailureKind::Final, {}},
    {"Aborted", failureOf(ErrorType::Aborted), FailureKind::Final, {}},
    {"ClientDestroyed", failureOf(ErrorType::ClientDestroyed), FailureKind::Final, {}},
    {"Http404", httpError(404, false), FailureKind::Final, {}},
    {"InvalidGrant", velmora_sim::invalidGrant(), FailureKind::Refused, {}},
    {"Http401", httpError(401, false), FailureKind::Refused, {}},
    {"ClientNotReady", failureOf(ErrorType::ClientNotReady), FailureKind::Transient, 1s},
    {"Disabled", failureOf(ErrorType::Disabled), FailureKind::Transient, 60s},
    {"Offline", velmora_sim::offline(), FailureKind::Transient, 1s},
    {"RateLimited", velmora_sim::rateLimited(6.5F), FailureKind::Transient, 6500ms},
    {"Http503", velmora_sim::serverError(503), FailureKind::Transient, 1s},
    {"Http404Retryable", httpError(404, true), FailureKind::Transient, 1s},
    {"Http408", httpError(408, false), FailureKind::Unclear, 1s},
    {"Http503NotRetryable", httpError(503, false), FailureKind::Unclear, 1s},
    {"RpcError", failureOf(ErrorType::RPCError), FailureKind::Unclear, 1s},
};

void PrintTo(RoadCase const& road, std::ostream* out) { *out << road.name; }
void PrintTo(FailureCase const& failure, std::ostream* out) { *out << failure.name; }

// More failures in a row than one of unclear kind is tried for.
constexpr int kFailuresInARow = velmora_discord::kMostUnclearTries + 2;
// Past the longest backoff, and Discord's pace for presence.
constexpr std::chrono::milliseconds kPastTheLongestBackoff = 61s;
class RoadFailure : public SessionTest, public ::testing::WithParamInterface<std::tuple<RoadCase, FailureCase>> {
protected:
    Road road() const { return std::get<0>(GetParam()).road; }
    Op request() const { return std::get<0>(GetParam()).request; }

    // Walks the road up to the answer of its request's first try.
    void reachTheFirstAnswer() {
        switch (road()) {
            case Road::Exchange:
                ASSERT_TRUE(init());
                ASSERT_TRUE(authorize());
                pump(2);
                break;
            case Road::SavedSession:
                ASSERT_TRUE(init({}, velmora_sim::mintRefreshToken()));
                pump();
                break;
            case Road::ClosedSession:
                signIn();
                closeSession();
                pump();
                break;
            case Road::Renewal:
                signIn();
                velmora_sim::signalTokenExpiring();
                pump(2);
                break;
            case Road::Presence:
                signIn();
                advance(kPresencePace);
                updateDetails("Exploring");
                pump();
                break;
        }
    }

    // What the road shows while its request waits to be tried again.
    void expectTriedAgainLater() {
        EXPECT_EQ(status(), road() == Road::Exchange || road() == Road::SavedSession || road() == Road::ClosedSession
                                ? kUnreachable
                                : kConnected);
        EXPECT_EQ(diagnostics->text(), "");
        EXPECT_FALSE(takeRefreshToken().has_value());
    }

    // What the road shows once a failure ended it, a little later too; the
    // player may sign in again where the session needs it.
    void expectEnded(ErrorType type, bool refused, size_t tries) {
        expectEndShown(type, refused);
        waitAndPump(kLongerThanAnyWait);
        EXPECT_EQ(calls(request()), tries) << "tried again after it ended";
        expectEndShown(type, refused);
        if (road() == Road::Presence) {
            return;
        }
        // A renewal that ends otherwise than refused leaves the connection as it is.
        EXPECT_EQ(authorize(), road() != Road::Renewal || refused);
    }

    // Only Discord's refusal of the token says the session expired: after
    // any other failure the game keeps the token it saved.
    void expectEndShown(ErrorType type, bool refused) {
        switch (road()) {
            case Road::Exchange:
                EXPECT_EQ(status(), kExchangeFailed);
                break;
            case Road::SavedSession:
            case Road::ClosedSession:
                EXPECT_EQ(status(), refused ? kSessionExpired : kDisconnected);
                EXPECT_FALSE(takeRefreshToken().has_value());
                break;
            case Road::Renewal:
                EXPECT_EQ(status(), refused ? kSessionExpired : kConnected);
                EXPECT_FALSE(takeRefreshToken().has_value());
                break;
            case Road::Presence:
                EXPECT_EQ(diagnostics->text(),
                          "[DiscordSDK] UpdateRichPresence failed (status=" + std::to_string(int(type)) + ")\n");
                break;
        }
    }

    // What the road shows once its request got through.
    void expectThrough() {
        if (road() == Road::Presence) {
            EXPECT_EQ(velmora_sim::lastActivity().value_or(velmora_sim::SubmittedActivity{}).details, "Exploring");
            return;
        }
        EXPECT_EQ(status(), kConnected);
        EXPECT_TRUE(takeRefreshToken().has_value());
    }
};

TEST_P(RoadFailure, EndsOrIsTriedAgainAsTheFailureIsClassified) {
    FailureCase const& failure = std::get<1>(GetParam());
    for (int scripted = 0; scripted < kFailuresInARow; ++scripted) {
        velmora_sim::scriptOutcome(request(), failure.outcome);
    }
    ASSERT_NO_FATAL_FAILURE(reachTheFirstAnswer());
    ASSERT_EQ(calls(request()), 1U);
    if (failure.kind == FailureKind::Final || failure.kind == FailureKind::Refused) {
        expectEnded(*failure.outcome.failWith, failure.kind == FailureKind::Refused, 1);
        return;
    }
    expectTriedAgainLater();
    // The first try again goes at its time; a presence request at the pace's next slot, if that is later.
    std::chrono::milliseconds const firstWait =
        road() == Road::Presence ? std::max(failure.firstWait, kPresencePace) : failure.firstWait;
    waitAndPump(firstWait - kJustBefore);
    EXPECT_EQ(calls(request()), 1U) << "tried again before its time";
    waitAndPump(kJustBefore);
    EXPECT_EQ(calls(request()), 2U) << "not tried again at its time";
    auto const tries = velmora_sim::journalOf(request());
    EXPECT_TRUE(tries.front().args == tries.back().args) << "tried again with other values";

    int const triesInAll =
        failure.kind == FailureKind::Unclear ? velmora_discord::kMostUnclearTries : kFailuresInARow + 1;
    for (int waits = 0; calls(request()) < size_t(triesInAll); ++waits) {
        ASSERT_LT(waits, triesInAll) << "not tried again within the longest backoff";
        pump();
        expectTriedAgainLater();
        waitAndPump(kPastTheLongestBackoff);
    }
    pump(6);
    if (failure.kind == FailureKind::Unclear) {
        expectEnded(*failure.outcome.failWith, false, size_t(triesInAll));
        return;
    }
    expectThrough();
    waitAndPump(kLongerThanAnyWait);
    EXPECT_EQ(calls(request()), size_t(triesInAll));
}

INSTANTIATE_TEST_SUITE_P(EachRoad, RoadFailure,
                         ::testing::Combine(::testing::ValuesIn(kRoads), ::testing::ValuesIn(kFailures)),
                         [](auto const& test) {
                             return std::string(std::get<0>(test.param).name) + "_" + std::get<1>(test.param).name;
                         });

}  // namespace
}  // namespace velmora_tests
