// What the library reads from a failed request: a failure for good, one a
// later try may get past, or neither known; and how long to wait before it.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <optional>

#include "bridge/client/retry.h"
#include "bridge/discord/discord_failure.h"
#include "support/outcomes.h"
#include "velmora_sim.h"

namespace velmora_tests {
namespace {

using namespace std::chrono_literals;
using discordpp::ErrorType;
using velmora_discord::backoffDelay;
using velmora_discord::classify;
using velmora_discord::FailureKind;
using velmora_discord::retryDelay;
using velmora_sim::Outcome;

// The ClientResult the simulated Discord delivers for an outcome.
std::optional<discordpp::ClientResult> resultOf(Outcome const& outcome) {
    velmora_sim::reset();
    velmora_sim::scriptOutcome(velmora_sim::Op::UpdateRichPresence, outcome);
    std::optional<discordpp::ClientResult> delivered;
    {
        discordpp::Client client;
        client.UpdateRichPresence(discordpp::Activity(),
                                  [&delivered](discordpp::ClientResult result) { delivered = std::move(result); });
        Discord_RunCallbacks();
    }
    velmora_sim::reset();
    return delivered;
}

TEST(DiscordFailure, EachFailureIsFinalTransientOrUnclear) {
    struct Case {
        char const* name;
        Outcome outcome;
        FailureKind kind;
    };
    Case const cases[] = {
        {"authorization failed", Outcome{.failWith = ErrorType::AuthorizationFailed}, FailureKind::Final},
        {"a spent grant", velmora_sim::invalidGrant(), FailureKind::Final},
        {"HTTP 403", httpError(403, false), FailureKind::Final},
        {"a validation error", Outcome{.failWith = ErrorType::ValidationError}, FailureKind::Final},
        {"a validation error called retryable", Outcome{.failWith = ErrorType::ValidationError, .retryable = true},
         FailureKind::Final},
        {"a client not ready", Outcome{.failWith = ErrorType::ClientNotReady}, FailureKind::Final},
        {"disabled", Outcome{.failWith = ErrorType::Disabled}, FailureKind::Final},
        {"aborted", Outcome{.failWith = ErrorType::Aborted}, FailureKind::Final},
        {"HTTP 404 Discord calls retryable", httpError(404, true), FailureKind::Transient},
        {"HTTP 408: the server gave up before it looked", httpError(408, false), FailureKind::Transient},
        {"rate limited", velmora_sim::rateLimited(1), FailureKind::Transient},
        {"HTTP 429 not called retryable", httpError(429, false), FailureKind::Transient},
        {"offline", velmora_sim::offline(), FailureKind::Transient},
        {"HTTP 500", httpError(500, false), FailureKind::Transient},
        {"HTTP 503", velmora_sim::serverError(503), FailureKind::Transient},
        {"an RPC error", Outcome{.failWith = ErrorType::RPCError}, FailureKind::Unclear},
        {"HTTP 302", httpError(302, false), FailureKind::Unclear},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        auto const result = resultOf(c.outcome);
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(classify(*result), c.kind);
    }
}

// A road tries a transient failure again for as long as it lasts, an
// unclear one a few times, and never a final one.
TEST(DiscordFailure, ARetryGivesUpOnAFinalFailureAtOnceAndOnAnUnclearOneAfterFiveTries) {
    auto const unclear = resultOf(Outcome{.failWith = ErrorType::RPCError});
    auto const transient = resultOf(velmora_sim::offline());
    auto const final = resultOf(Outcome{.failWith = ErrorType::ValidationError});
    ASSERT_TRUE(unclear && transient && final);

    velmora_discord::Retry retry;
    EXPECT_EQ(retry.afterFailure(*final), std::nullopt);
    for (int tries = 1; tries <= velmora_discord::kMostUnclearRetries; ++tries) {
        EXPECT_NE(retry.afterFailure(*unclear), std::nullopt) << "try " << tries;
    }
    EXPECT_EQ(retry.afterFailure(*unclear), std::nullopt);
    for (int tries = 0; tries < 100; ++tries) {
        ASSERT_NE(retry.afterFailure(*transient), std::nullopt) << "a transient failure after " << tries;
    }
    EXPECT_EQ(retry.afterFailure(*transient), 60s);
}

TEST(DiscordFailure, TheWaitIsWhatDiscordAsksForOrABackoffOfOneSecondDoublingToAMinute) {
    std::chrono::milliseconds const backoff[] = {1s, 2s, 4s, 8s, 16s, 32s, 60s, 60s, 60s};
    for (int failures = 1; failures <= 9; ++failures) {
        EXPECT_EQ(backoffDelay(failures), backoff[failures - 1]) << failures << " failures in a row";
    }
    struct Case {
        char const* name;
        float retryAfter;
        std::chrono::milliseconds expected;
    };
    Case const cases[] = {
        {"a quarter second", 0.25F, 250ms},
        {"a part of a millisecond, rounded up", 0.0001F, 1ms},
        {"none", 0, 4s},
        {"negative", -3, 4s},
        {"not a number", std::numeric_limits<float>::quiet_NaN(), 4s},
        {"infinite", std::numeric_limits<float>::infinity(), 4s},
        {"past an hour", 1e9F, 3600s},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        auto const result = resultOf(httpError(429, true, c.retryAfter));
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(retryDelay(*result, 3), c.expected);
    }
}

}  // namespace
}  // namespace velmora_tests
