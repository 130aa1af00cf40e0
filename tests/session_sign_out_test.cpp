// The sign-out where native code shows it best: the revocation's tries as
// each failure is classified, what it writes (no secret), several sign-outs
// in a row, and the tokens of a request still with Discord.
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include "support/library_test.h"
#include "support/outcomes.h"

namespace velmora_tests {
namespace {

using namespace std::chrono_literals;
using velmora_sim::Op;
using velmora_sim::Outcome;

constexpr char kAuthorizationRequired[] = "Discord authorization required";
constexpr int kMostTries = 5;

bool signOut() { return VELMORA_NATIVE(nativeSignOut)(nullptr, nullptr) == JNI_TRUE; }

class SignOutTest : public LibraryTest {
protected:
    // Frames of a second, as many as seconds.
    void frames(int seconds) {
        for (int second = 0; second < seconds; ++second) {
            advance(1s);
            pump();
        }
    }
};

struct RevocationFailure {
    char const* name;
    Outcome outcome;
    // Tries in all, the first included, when Discord answers every one of them so.
    size_t tries;
    // The wait before the second try.
    std::chrono::milliseconds firstWait;
    // The line the end writes; empty when it got through.
    char const* line;
};

void PrintTo(RevocationFailure const& failure, std::ostream* out) { *out << failure.name; }

class RevocationFailing : public SignOutTest, public ::testing::WithParamInterface<RevocationFailure> {};

// A failure a later try may get past goes again after its wait, five tries
// at most; any other ends the revocation at once; either end writes one line.
TEST_P(RevocationFailing, IsTriedAsTheFailureIsClassified) {
    RevocationFailure const& failure = GetParam();
    signInInteractively();
    for (size_t scripted = 0; scripted < kMostTries + 1; ++scripted) {
        velmora_sim::scriptOutcome(Op::RevokeToken, failure.outcome);
    }
    ASSERT_TRUE(signOut());
    pump();
    ASSERT_EQ(calls(Op::RevokeToken), 1U);
    if (failure.tries > 1) {
        advance(failure.firstWait - 500ms);
        pump();
        EXPECT_EQ(calls(Op::RevokeToken), 1U) << "tried again before its wait";
        advance(500ms);
        pump();
        EXPECT_EQ(calls(Op::RevokeToken), 2U);
    }
    frames(10 * 60);
    EXPECT_EQ(calls(Op::RevokeToken), failure.tries);
    EXPECT_EQ(diagnostics->text(), std::string("[DiscordSDK] ") + failure.line + "\n");
    EXPECT_EQ(velmora_sim::revokedGrants(), 0);
    EXPECT_EQ(status(), kAuthorizationRequired);
}

INSTANTIATE_TEST_SUITE_P(
    EachFailure, RevocationFailing,
    ::testing::Values(
        RevocationFailure{"Offline", velmora_sim::offline(), kMostTries, 1s, "RevokeToken failed (status=1)"},
        RevocationFailure{"RateLimited", velmora_sim::rateLimited(7), kMostTries, 7s, "RevokeToken failed (status=2)"},
        RevocationFailure{"ServerError", velmora_sim::serverError(503), kMostTries, 1s,
                          "RevokeToken failed (status=2)"},
        RevocationFailure{"NotRetryable503", httpError(503, false), kMostTries, 1s, "RevokeToken failed (status=2)"},
        RevocationFailure{"ValidationError", Outcome{.failWith = discordpp::ErrorType::ValidationError}, 1, 0s,
                          "RevokeToken failed (status=6)"},
        RevocationFailure{"Http400", httpError(400, false), 1, 0s, "RevokeToken failed (status=2)"}),
    [](auto const& test) { return std::string(test.param.name); });

// A revocation that fails for now and then gets through revokes the grant, quietly.
TEST_F(SignOutTest, ARevocationTriedAgainGetsThroughWithoutALine) {
    signInInteractively();
    velmora_sim::scriptOutcome(Op::RevokeToken, velmora_sim::offline());
    velmora_sim::scriptOutcome(Op::RevokeToken, velmora_sim::rateLimited(2));
    ASSERT_TRUE(signOut());
    frames(10);
    EXPECT_EQ(calls(Op::RevokeToken), 3U);
    EXPECT_EQ(velmora_sim::revokedGrants(), 1);
    EXPECT_EQ(diagnostics->text(), "");
}

TEST_F(SignOutTest, ARevocationTheSdkThrowsOnIsSentAgainFiveTimesAtMost) {
    signInInteractively();
    for (int fault = 1; fault <= kMostTries; ++fault) {
        velmora_sim::scriptFault({Op::RevokeToken, fault, velmora_sim::ThrowKind::Standard, "no room"});
    }
    ASSERT_TRUE(signOut());
    frames(10 * 60);
    EXPECT_EQ(calls(Op::RevokeToken), size_t{kMostTries});
    EXPECT_EQ(diagnostics->text(), "[DiscordSDK] RevokeToken could not be sent\n");
}

// Every grant the player signs out of is revoked, oldest first, one at a
// time; a sign-in in between is the player's own.
TEST_F(SignOutTest, EachSignOutRevokesItsOwnGrant) {
    signInInteractively();
    std::string const first = takeRefreshToken().value_or("");
    velmora_sim::holdCompletions(Op::RevokeToken);
    ASSERT_TRUE(signOut());
    pump();
    ASSERT_TRUE(authorize());
    pump(6);
    ASSERT_EQ(status(), "Connected to Discord");
    std::string const second = takeRefreshToken().value_or("");
    ASSERT_TRUE(signOut());
    pump(2);
    EXPECT_EQ(calls(Op::RevokeToken), 1U) << "two revocations at once";
    velmora_sim::releaseHeld(Op::RevokeToken);
    pump(3);
    auto const revocations = velmora_sim::journalOf(Op::RevokeToken);
    ASSERT_EQ(revocations.size(), 2U);
    EXPECT_TRUE(revocations[0].args.at("token") == first);
    EXPECT_TRUE(revocations[1].args.at("token") == second);
    EXPECT_TRUE(velmora_sim::tokenRevoked(first));
    EXPECT_TRUE(velmora_sim::tokenRevoked(second));
}

// A renewal or a restore still with Discord at the sign-out: what Discord
// issues for it reaches neither the game nor the client, and is revoked.
class SignOutDuringARefresh : public SignOutTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SignOutDuringARefresh, RevokesWhatTheRefreshIssued) {
    bool const closed = GetParam();
    signInInteractively();
    takeRefreshToken();
    velmora_sim::holdCompletions(Op::RefreshToken);
    if (closed) {
        velmora_sim::revokeAccessTokens();
    } else {
        velmora_sim::signalTokenExpiring();
    }
    pump();
    ASSERT_EQ(calls(Op::RefreshToken), 1U);
    size_t const updates = calls(Op::UpdateToken);
    ASSERT_TRUE(signOut());
    velmora_sim::releaseHeld(Op::RefreshToken);
    frames(5);
    EXPECT_FALSE(takeRefreshToken().has_value()) << "a token issued after the sign-out reached the game";
    EXPECT_EQ(calls(Op::UpdateToken), updates);
    EXPECT_EQ(velmora_sim::revokedGrants(), 1);
    EXPECT_EQ(status(), kAuthorizationRequired);
}

INSTANTIATE_TEST_SUITE_P(OfEachHeldRefresh, SignOutDuringARefresh, ::testing::Bool(),
                         [](auto const& test) { return test.param ? "ClosedSession" : "Renewal"; });

// The SDK logs the revocation with its token, as some builds did: the line
// reaches standard error blanked, and the revoked token is blanked by value
// in any later line too. The fixture checks standard error for every secret.
TEST_F(SignOutTest, TheRevokedTokenReachesNoOutput) {
    velmora_sim::logSecrets(true);
    signInInteractively();
    std::string const stored = takeRefreshToken().value_or("");
    ASSERT_TRUE(signOut());
    pump(2);
    velmora_sim::emitLog("retrying revoke of " + stored.substr(3), discordpp::LoggingSeverity::Error);
    EXPECT_NE(diagnostics->text().find("revoke"), std::string::npos);
    EXPECT_EQ(diagnostics->text().find(stored.substr(3, 12)), std::string::npos);
    EXPECT_TRUE(velmora_sim::tokenRevoked(stored));
}

// The line asks for a new sign-in at once, and the click starts it, though
// the client is still on its way to Disconnected.
TEST_F(SignOutTest, TheNextClickStartsAFreshSignIn) {
    signInInteractively();
    std::string const first = takeRefreshToken().value_or("");
    ASSERT_TRUE(signOut());
    ASSERT_EQ(velmora_sim::status(), discordpp::Client::Status::Ready);
    EXPECT_TRUE(authorize());
    EXPECT_EQ(status(), "Opening Discord authorization");
    pump(8);
    EXPECT_EQ(status(), "Connected to Discord");
    std::optional<std::string> const second = takeRefreshToken();
    ASSERT_TRUE(second.has_value());
    EXPECT_FALSE(*second == first);
    EXPECT_FALSE(velmora_sim::tokenRevoked(*second)) << "the new sign-in's grant was revoked";
    EXPECT_TRUE(velmora_sim::tokenRevoked(first));
}

}  // namespace
}  // namespace velmora_tests
