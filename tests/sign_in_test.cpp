// Interactive sign-in where native code shows it best: throws from each SDK
// call that starts it, many threads racing to start it, and the application
// id a late exchange uses.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ostream>
#include <thread>
#include <vector>

#include "support/library_test.h"

namespace velmora_tests {
namespace {

using namespace std::chrono_literals;
using velmora_sim::Op;
using velmora_sim::ThrowKind;

class AuthorizeTest : public LibraryTest {};

struct StartFault {
    Op op;
    ThrowKind kind;
};

void PrintTo(StartFault const& fault, std::ostream* out) {
    velmora_sim::PrintTo(fault.op, out);
    *out << " throws ";
    velmora_sim::PrintTo(fault.kind, out);
}

class AuthorizeStartFault : public AuthorizeTest, public ::testing::WithParamInterface<StartFault> {};

TEST_P(AuthorizeStartFault, CouldNotStartAndANewAttemptWorks) {
    ASSERT_TRUE(init());
    velmora_sim::scriptFault({GetParam().op, 1, GetParam().kind, "refused"});
    EXPECT_FALSE(authorize());
    EXPECT_EQ(status(), "Discord authorization could not start");
    EXPECT_TRUE(velmora_sim::journalOf(Op::Authorize).size() <= 1);
    EXPECT_EQ(diagnostics->text(), "");

    velmora_sim::clearJournal();
    EXPECT_TRUE(authorize());
    EXPECT_EQ(status(), "Opening Discord authorization");
    EXPECT_EQ(velmora_sim::journalOf(Op::Authorize).size(), 1U);
}

std::vector<StartFault> everyStartCallBothWays() {
    std::vector<StartFault> faults;
    for (Op const op :
         {Op::CreateAuthorizationCodeVerifier, Op::VerifierText, Op::GetDefaultPresenceScopes, Op::ArgsSetClientId,
          Op::ArgsSetScopes, Op::VerifierChallenge, Op::ArgsSetCodeChallenge, Op::Authorize}) {
        faults.push_back({op, ThrowKind::Standard});
        faults.push_back({op, ThrowKind::Other});
    }
    return faults;
}

INSTANTIATE_TEST_SUITE_P(EachStartCall, AuthorizeStartFault, ::testing::ValuesIn(everyStartCallBothWays()),
                         [](auto const& test) {
                             return std::string(velmora_sim::opName(test.param.op)) +
                                    (test.param.kind == ThrowKind::Standard ? "Standard" : "Other");
                         });

// Each click while an attempt waits for the player aborts that attempt and
// starts a new one; whatever the order, one attempt stands, and only its
// approval is exchanged.
TEST_F(AuthorizeTest, ManyThreadsAtOnceLeaveOneAttemptStanding) {
    ASSERT_TRUE(init());
    constexpr int kThreads = 16;
    std::atomic<int> started{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int thread = 0; thread < kThreads; ++thread) {
        threads.emplace_back([&] {
            JNIEnv* threadEnv = jvm.env();
            while (!go.load()) {
                std::this_thread::yield();
            }
            if (VELMORA_NATIVE(nativeAuthorize)(threadEnv, nullptr) == JNI_TRUE) {
                ++started;
            }
        });
    }
    go = true;
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(started.load(), kThreads);
    EXPECT_EQ(velmora_sim::journalOf(Op::Authorize).size(), size_t{kThreads});
    EXPECT_EQ(velmora_sim::journalOf(Op::AbortAuthorize).size(), size_t{kThreads - 1});

    pump();  // every approval arrives; only the standing attempt's counts
    EXPECT_EQ(velmora_sim::journalOf(Op::GetToken).size(), 1U);
    pump(5);
    EXPECT_EQ(status(), "Connected to Discord");
    EXPECT_EQ(velmora_sim::contractBreaches(), std::vector<std::string>{});
}

// The first client's answer belongs to a client that is gone: no exchange
// for it, and the new client's sign-in is its own.
TEST_F(AuthorizeTest, AnAuthorizationAnsweredAfterItsClientWasReplacedExchangesNothing) {
    ASSERT_TRUE(init());
    velmora_sim::Outcome answeredAnyway;
    answeredAnyway.deliverAfterDrop = true;
    velmora_sim::scriptOutcome(Op::Authorize, answeredAnyway);
    velmora_sim::holdCompletions(Op::Authorize);
    ASSERT_TRUE(authorize());
    ASSERT_TRUE(init({}, std::nullopt, kApplicationId + 7));

    velmora_sim::releaseHeld(Op::Authorize);
    pump();

    EXPECT_TRUE(velmora_sim::journalOf(Op::GetToken).empty());
    EXPECT_EQ(status(), "Discord authorization required");
    ASSERT_TRUE(authorize());
    EXPECT_EQ(velmora_sim::journalOf(Op::Authorize).back().args.at("clientId"), std::to_string(kApplicationId + 7));
}

// A sign-in the player completes meanwhile connects the client at once with
// its token, without waiting for the reconnect's backoff.
TEST_F(AuthorizeTest, ASignInCompletedDuringADropConnectsTheClient) {
    signInInteractively();
    velmora_sim::setOffline(true);
    velmora_sim::queueStatus(discordpp::Client::Status::Disconnected, discordpp::Client::Error::ConnectionFailed);
    pump();
    advance(2min);
    pump(3);
    velmora_sim::holdCompletions(Op::Authorize);
    ASSERT_TRUE(authorize());
    velmora_sim::setOffline(false);
    velmora_sim::releaseHeld(Op::Authorize);
    pump(6);
    EXPECT_EQ(status(), "Connected to Discord");
    EXPECT_EQ(velmora_sim::journalOf(Op::GetToken).size(), 2U);
}

// Where a long session stands, and whether the player's click signs in there.
enum class SessionState { RenewalUnderWay, RenewalRefused, ClosedSessionRestoring, ClosedSessionRetried };

struct ClickDuring {
    char const* name;
    SessionState state;
    bool starts;
};

void PrintTo(ClickDuring const& click, std::ostream* out) { *out << click.name; }

class AuthorizeDuringASession : public AuthorizeTest, public ::testing::WithParamInterface<ClickDuring> {
protected:
    void reach(SessionState state) {
        signInInteractively();
        switch (state) {
            case SessionState::RenewalUnderWay:
                velmora_sim::holdCompletions(Op::RefreshToken);
                velmora_sim::signalTokenExpiring();
                break;
            case SessionState::RenewalRefused:
                velmora_sim::scriptOutcome(Op::RefreshToken, velmora_sim::invalidGrant());
                velmora_sim::signalTokenExpiring();
                pump();
                break;
            case SessionState::ClosedSessionRestoring:
                velmora_sim::holdCompletions(Op::RefreshToken);
                velmora_sim::revokeAccessTokens();
                break;
            case SessionState::ClosedSessionRetried:
                velmora_sim::scriptOutcome(Op::RefreshToken, velmora_sim::serverError(503));
                velmora_sim::revokeAccessTokens();
                pump();
                break;
        }
        pump();
    }
};

// Only Discord's refusal asks the player, even of a client still Ready; a
// renewal or a restore under way, retries included, is the library's own.
TEST_P(AuthorizeDuringASession, StartsOnlyWhenThePlayerIsAsked) {
    ClickDuring const& click = GetParam();
    ASSERT_NO_FATAL_FAILURE(reach(click.state));
    std::string const before = status();
    size_t const requests = velmora_sim::journalOf(Op::Authorize).size();
    EXPECT_EQ(authorize(), click.starts);
    if (!click.starts) {
        EXPECT_EQ(status(), before);
        EXPECT_EQ(velmora_sim::journalOf(Op::Authorize).size(), requests);
        return;
    }
    EXPECT_EQ(status(), "Opening Discord authorization");
    pump(6);
    EXPECT_EQ(status(), "Connected to Discord");
    EXPECT_EQ(velmora_sim::journalOf(Op::GetToken).size(), 2U);
}

INSTANTIATE_TEST_SUITE_P(
    EachState, AuthorizeDuringASession,
    ::testing::Values(ClickDuring{"RenewalUnderWay", SessionState::RenewalUnderWay, false},
                      ClickDuring{"RenewalRefused", SessionState::RenewalRefused, true},
                      ClickDuring{"ClosedSessionRestoring", SessionState::ClosedSessionRestoring, false},
                      ClickDuring{"ClosedSessionRetried", SessionState::ClosedSessionRetried, false}),
    [](auto const& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace velmora_tests
