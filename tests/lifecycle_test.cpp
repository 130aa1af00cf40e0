// Starting and stopping the client where only native code can show it: SDK
// calls that throw during set-up, the diagnostic stream, and a set-up that
// another thread has to wait for.
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "support/library_test.h"

namespace velmora_tests {
namespace {

using namespace std::chrono_literals;
using velmora_sim::Op;
using velmora_sim::ThrowKind;

std::string const kSavedTokenShape(24, 'x');

class LifecycleTest : public LibraryTest {};

// What a throw at each SDK call of the set-up leaves behind.
struct SetUpFault {
    Op op;
    bool withSavedToken;
    // After the failure:
    int liveClients;
    bool newClientPublished;
    std::string statusLine;
};

// Printed as its call, so that the test's listed name is the same in every run.
void PrintTo(SetUpFault const& fault, std::ostream* out) { *out << velmora_sim::opName(fault.op); }

class NativeInitFault : public LifecycleTest, public ::testing::WithParamInterface<SetUpFault> {};

TEST_P(NativeInitFault, ReportsTheThrowAndLeavesWhatItReached) {
    SetUpFault const& fault = GetParam();
    ASSERT_TRUE(init("velmora://first"));
    velmora_sim::queueJoinSecret("old-secret");
    pump();
    velmora_sim::clearJournal();

    velmora_sim::scriptFault({fault.op, 1, ThrowKind::Standard, "boom"});
    std::string const launch = "velmora://second";
    EXPECT_FALSE(init(launch, fault.withSavedToken ? std::optional(velmora_sim::mintRefreshToken()) : std::nullopt));

    EXPECT_NE(diagnostics->text().find("[DiscordSDK] nativeInit exception: boom\n"), std::string::npos);
    EXPECT_EQ(status(), fault.statusLine);
    EXPECT_EQ(velmora_sim::liveClients(), fault.liveClients);
    // A client-using native now reaches the new client, or none at all.
    VELMORA_NATIVE(nativeClearPresence)(env, nullptr);
    EXPECT_EQ(velmora_sim::journalOf(Op::ClearRichPresence).size(), fault.op == Op::ClearRichPresence ? 2U
                                                                    : fault.newClientPublished        ? 2U
                                                                                                      : 1U);
    if (fault.op == Op::ClearRichPresence) {
        EXPECT_EQ(pollJoinSecret(), "old-secret");  // nothing was reset
    } else {
        EXPECT_EQ(pollJoinSecret(), std::nullopt);
    }
    // The library is usable again: a fresh start works.
    EXPECT_TRUE(init());
    EXPECT_EQ(status(), "Discord authorization required");
}

INSTANTIATE_TEST_SUITE_P(
    EachSetUpCall, NativeInitFault,
    ::testing::Values(
        // The old client's clear: it stays published, nothing else changes.
        SetUpFault{Op::ClearRichPresence, false, 1, false, "Discord authorization required"},
        // Between dropping the old client and publishing the new one: no client, and the line says so.
        SetUpFault{Op::ClientCreate, false, 0, false, "Not signed in to Discord"},
        SetUpFault{Op::AddLogCallback, false, 0, false, "Not signed in to Discord"},
        SetUpFault{Op::SetActivityJoinCallback, false, 0, false, "Not signed in to Discord"},
        SetUpFault{Op::SetStatusChangedCallback, true, 0, false, "Not signed in to Discord"},
        SetUpFault{Op::SetTokenExpirationCallback, true, 0, false, "Not signed in to Discord"},
        SetUpFault{Op::RegisterLaunchCommand, false, 0, false, "Not signed in to Discord"},
        SetUpFault{Op::SetApplicationId, true, 0, false, "Not signed in to Discord"}),
    [](auto const& test) { return std::string(velmora_sim::opName(test.param.op)); });

TEST_F(LifecycleTest, ThrowOfANonStandardValueHasItsOwnLine) {
    velmora_sim::scriptFault({Op::SetApplicationId, 1, ThrowKind::Other, ""});
    EXPECT_FALSE(init());
    EXPECT_EQ(diagnostics->text(), "[DiscordSDK] nativeInit unknown exception\n");
}

// The refresh never reached Discord, so the saved token is unspent: the
// client is up, and the restore goes again after the backoff.
TEST_F(LifecycleTest, ARefreshThatThrowsAtTheStartIsSentAgain) {
    velmora_sim::scriptFault({Op::RefreshToken, 1, ThrowKind::Standard, "no network"});
    EXPECT_TRUE(init({}, velmora_sim::mintRefreshToken()));
    EXPECT_EQ(status(), "Discord unreachable; retrying");
    EXPECT_EQ(diagnostics->text(), "");
    EXPECT_FALSE(authorize()) << "a sign-in started while the restore waits to go again";
    advance(1s);
    pump(6);
    EXPECT_EQ(status(), "Connected to Discord");
    EXPECT_EQ(velmora_sim::journalOf(Op::RefreshToken).size(), 2U);
}

TEST_F(LifecycleTest, LogLinesAreWarningsAndErrorsExactlyAsReceived) {
    ASSERT_TRUE(init());
    ASSERT_EQ(velmora_sim::journalOf(Op::AddLogCallback).at(0).args.at("minSeverity"), "3");
    using discordpp::LoggingSeverity;
    velmora_sim::emitLog("verbose", LoggingSeverity::Verbose, true);
    velmora_sim::emitLog("info", LoggingSeverity::Info, true);
    velmora_sim::emitLog("careful", LoggingSeverity::Warning);
    velmora_sim::emitLog("  broken\n", LoggingSeverity::Error);
    EXPECT_EQ(diagnostics->text(), "[DiscordSDK] careful\n[DiscordSDK]   broken\n\n");
}

TEST_F(LifecycleTest, ANativeDuringSetUpWaitsAndThenSeesTheNewClient) {
    ASSERT_TRUE(init());
    velmora_sim::blockNextCall(Op::SetApplicationId);
    std::thread starter([this] {
        EXPECT_EQ(VELMORA_NATIVE(nativeInit)(jvm.env(), nullptr, kApplicationId + 1, nullptr, nullptr), JNI_TRUE);
    });
    ASSERT_TRUE(velmora_sim::waitUntilBlocked(Op::SetApplicationId, 10s));
    uint64_t const newClient = velmora_sim::journalOf(Op::SetApplicationId).back().clientSerial;
    size_t const clearsBefore = velmora_sim::journalOf(Op::ClearRichPresence).size();

    std::thread user([this] { VELMORA_NATIVE(nativeClearPresence)(jvm.env(), nullptr); });
    // Give the user a chance to slip past the client lock; it must not.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(velmora_sim::journalOf(Op::ClearRichPresence).size(), clearsBefore);
    velmora_sim::unblock(Op::SetApplicationId);
    starter.join();
    user.join();

    auto const clears = velmora_sim::journalOf(Op::ClearRichPresence);
    ASSERT_EQ(clears.size(), clearsBefore + 1);
    EXPECT_EQ(clears.back().clientSerial, newClient);
}

TEST_F(LifecycleTest, ShutdownPumpConnectsNothingAndKeepsTheNewRefreshToken) {
    velmora_sim::holdCompletions(Op::UpdateToken);
    ASSERT_TRUE(init({}, velmora_sim::mintRefreshToken()));
    pump();  // the refresh completes; the update is held
    velmora_sim::releaseHeld(Op::UpdateToken);

    shutdown();  // its one pump delivers the update of the client it stopped

    EXPECT_TRUE(velmora_sim::journalOf(Op::Connect).empty());
    EXPECT_EQ(status(), "Not signed in to Discord");
    EXPECT_EQ(velmora_sim::liveClients(), 0);
    EXPECT_TRUE(takeRefreshToken().has_value());
}

TEST_F(LifecycleTest, TheSavedTokenIsWipedWhateverTheRefreshGives) {
    for (bool const refreshSucceeds : {true, false}) {
        if (!refreshSucceeds) {
            velmora_sim::scriptOutcome(Op::RefreshToken, {.failWith = discordpp::ErrorType::AuthorizationFailed});
        }
        ASSERT_TRUE(init({}, velmora_sim::mintRefreshToken()));
        pump();
    }
    EXPECT_EQ(velmora_sim::refreshTextsWiped(), (std::vector<bool>{true, true}));
}

// A refresh waiting to be tried again belongs to its client: a stop or a new
// start drops it, and its saved token with it.
TEST_F(LifecycleTest, ARetryWaitingForItsTimeGoesWithItsClient) {
    for (bool const byNewStart : {false, true}) {
        SCOPED_TRACE(byNewStart ? "a new start" : "a shutdown");
        velmora_sim::reset();
        velmora_sim::scriptOutcome(Op::RefreshToken, velmora_sim::rateLimited(0.01F));
        ASSERT_TRUE(init({}, velmora_sim::mintRefreshToken()));
        pump();
        ASSERT_EQ(status(), "Discord unreachable; retrying");
        if (byNewStart) {
            ASSERT_TRUE(init());
        } else {
            shutdown();
        }
        std::this_thread::sleep_for(30ms);
        pump(3);
        EXPECT_EQ(velmora_sim::journalOf(Op::RefreshToken).size(), 1U);
        EXPECT_EQ(status(), byNewStart ? "Discord authorization required" : "Not signed in to Discord");
    }
}

// What a long session leaves waiting for its time, and how a test reaches it.
enum class Waiting { Reconnect, EndOfAStuckReconnect, RenewalRetry, ClosedSessionRetry, PresenceResend, InviteWait };

struct WaitingWork {
    char const* name;
    Waiting waiting;
};

void PrintTo(WaitingWork const& work, std::ostream* out) { *out << work.name; }

class WaitingWorkGoes : public LifecycleTest, public ::testing::WithParamInterface<std::tuple<WaitingWork, bool>> {
protected:
    void leaveWaiting(Waiting waiting) {
        signInInteractively();
        switch (waiting) {
            case Waiting::Reconnect:
                velmora_sim::queueStatus(discordpp::Client::Status::Disconnected,
                                         discordpp::Client::Error::ConnectionFailed);
                pump();
                ASSERT_EQ(status(), "Discord unreachable; retrying");
                break;
            case Waiting::EndOfAStuckReconnect:
                velmora_sim::stickInReconnecting();
                pump();
                ASSERT_EQ(status(), "Reconnecting to Discord");
                break;
            case Waiting::RenewalRetry:
                velmora_sim::scriptOutcome(Op::RefreshToken, velmora_sim::offline());
                velmora_sim::signalTokenExpiring();
                pump(2);
                ASSERT_EQ(velmora_sim::journalOf(Op::RefreshToken).size(), 1U);
                break;
            case Waiting::ClosedSessionRetry:
                velmora_sim::scriptOutcome(Op::RefreshToken, velmora_sim::offline());
                velmora_sim::revokeAccessTokens();
                pump(2);
                ASSERT_EQ(status(), "Discord unreachable; retrying");
                break;
            case Waiting::PresenceResend:
                velmora_sim::scriptOutcome(Op::UpdateRichPresence, velmora_sim::rateLimited(1));
                showJoinableActivity();
                ASSERT_EQ(velmora_sim::lastActivity(), std::nullopt);
                break;
            case Waiting::InviteWait:
                velmora_sim::holdCompletions(Op::UpdateRichPresence);
                showJoinableActivity();
                ASSERT_TRUE(sendInvite("310000000000000001"));
                break;
        }
    }
};

// A stop or a new start drops whatever the stopped client left waiting:
// nothing of it reaches Discord or the game later.
TEST_P(WaitingWorkGoes, WithItsClient) {
    auto const& [work, byNewStart] = GetParam();
    ASSERT_NO_FATAL_FAILURE(leaveWaiting(work.waiting));
    if (byNewStart) {
        ASSERT_TRUE(init());
    } else {
        shutdown();
    }
    std::vector<size_t> callsBefore;
    Op const watched[] = {Op::Connect,     Op::Disconnect,         Op::RefreshToken,
                          Op::UpdateToken, Op::UpdateRichPresence, Op::SendActivityInvite};
    for (Op const op : watched) {
        callsBefore.push_back(velmora_sim::journalOf(op).size());
    }
    advance(2min);
    pump(5);
    for (size_t at = 0; at < std::size(watched); ++at) {
        EXPECT_EQ(velmora_sim::journalOf(watched[at]).size(), callsBefore[at]) << velmora_sim::opName(watched[at]);
    }
    EXPECT_EQ(status(), byNewStart ? "Discord authorization required" : "Not signed in to Discord");
    EXPECT_EQ(pollInviteResult(), std::nullopt);
    EXPECT_EQ(velmora_sim::contractBreaches(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    EachWait, WaitingWorkGoes,
    ::testing::Combine(::testing::Values(WaitingWork{"Reconnect", Waiting::Reconnect},
                                         WaitingWork{"EndOfAStuckReconnect", Waiting::EndOfAStuckReconnect},
                                         WaitingWork{"RenewalRetry", Waiting::RenewalRetry},
                                         WaitingWork{"ClosedSessionRetry", Waiting::ClosedSessionRetry},
                                         WaitingWork{"PresenceResend", Waiting::PresenceResend},
                                         WaitingWork{"InviteWait", Waiting::InviteWait}),
                       ::testing::Bool()),
    [](auto const& test) {
        return std::string(std::get<0>(test.param).name) + (std::get<1>(test.param) ? "_NewStart" : "_Shutdown");
    });

}  // namespace
}  // namespace velmora_tests
