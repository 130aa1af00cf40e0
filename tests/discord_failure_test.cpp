// What the library reads from a failed request, as Discord documents its
// results: a failure for good, a refusal of the token itself, one a later try
// may get past (now, after a minute, or once the client is Ready), or
// neither known; and how long to wait before the next try.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <optional>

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
using velmora_discord::Retries;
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

TEST(DiscordFailure, EachFailureIsClassifiedAsDiscordDocumentsIt) {
    struct Case {
        char const* name;
        Outcome outcome;
        FailureKind kind;
    };
    Case const cases[] = {
        {"authorization failed", Outcome{.failWith = ErrorType::AuthorizationFailed}, FailureKind::Final},
        {"a spent grant", velmora_sim::invalidGrant(), FailureKind::Refused},
        {"HTTP 401", httpError(401, false), FailureKind::Refused},
        {"HTTP 400 without invalid_grant", httpError(400, false), FailureKind::Final},
        {"HTTP 403", httpError(403, false), FailureKind::Final},
        {"a validation error", Outcome{.failWith = ErrorType::ValidationError}, FailureKind::Final},
        {"a validation error called retryable", Outcome{.failWith = ErrorType::ValidationError, .retryable = true},
         FailureKind::Final},
        {"aborted", Outcome{.failWith = ErrorType::Aborted}, FailureKind::Final},
        {"a client destroyed", Outcome{.failWith = ErrorType::ClientDestroyed}, FailureKind::Final},
        {"a client not ready", Outcome{.failWith = ErrorType::ClientNotReady}, FailureKind::NotReady},
        {"disabled", Outcome{.failWith = ErrorType::Disabled}, FailureKind::Disabled},
        {"HTTP 404 Discord calls retryable", httpError(404, true), FailureKind::Transient},
        {"rate limited", velmora_sim::rateLimited(1), FailureKind::Transient},
        {"offline", velmora_sim::offline(), FailureKind::Transient},
        {"HTTP 503", velmora_sim::serverError(503), FailureKind::Transient},
        {"HTTP 408 not called retryable", httpError(408, false), FailureKind::Unclear},
        {"HTTP 429 not called retryable", httpError(429, false), FailureKind::Unclear},
        {"HTTP 500 not called retryable", httpError(500, false), FailureKind::Unclear},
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

// A request is tried again for as long as a transient failure lasts, an
// unclear one five times in all, and never after a final one.
TEST(DiscordFailure, RetriesGiveUpOnAFinalFailureAtOnceAndOnAnUnclearOneAtTheFifthTry) {
    auto const unclear = resultOf(httpError(503, false));
    auto const transient = resultOf(velmora_sim::offline());
    auto const final = resultOf(Outcome{.failWith = ErrorType::ValidationError});
    auto const refused = resultOf(velmora_sim::invalidGrant());
    ASSERT_TRUE(unclear && transient && final && refused);

    Retries retries;
    EXPECT_EQ(retries.afterFailure(*final).wait, std::nullopt);
    EXPECT_EQ(retries.afterFailure(*refused).wait, std::nullopt);
    for (int tries = 1; tries < velmora_discord::kMostUnclearTries; ++tries) {
        EXPECT_NE(retries.afterFailure(*unclear).wait, std::nullopt) << "try " << tries;
    }
    EXPECT_EQ(retries.afterFailure(*unclear).wait, std::nullopt);
    for (int tries = 0; tries < 100; ++tries) {
        ASSERT_NE(retries.afterFailure(*transient).wait, std::nullopt) << "a transient failure after " << tries;
    }
    EXPECT_EQ(retries.afterFailure(*transient).wait, 60s);
}

TEST(DiscordFailure, TheWaitIsWhatDiscordAsksForOrABackoffOfOneSecondDoublingToAMinute) {
    std::chrono::milliseconds const backoff[] = {1s, 2s, 4s, 8s, 16s, 32s, 60s, 60s, 60s};
    for (int failures = 1; failures <= 9; ++failures) {
        EXPECT_EQ(backoffDelay(failures), backoff[failures - 1]) << failures << " failures in a row";
    }
    struct Case {
        char const* name;
        Outcome outcome;
        std::chrono::milliseconds expected;
        bool firm;
    };
    Case const cases[] = {
        {"a quarter second", httpError(429, true, 0.25F), 250ms, true},
        {"a part of a millisecond, rounded up", httpError(429, true, 0.0001F), 1ms, true},
        {"none", httpError(429, true, 0), 4s, false},
        {"negative", httpError(429, true, -3), 4s, false},
        {"not a number", httpError(429, true, std::numeric_limits<float>::quiet_NaN()), 4s, false},
        {"infinite", httpError(429, true, std::numeric_limits<float>::infinity()), 4s, false},
        {"past an hour", httpError(429, true, 1e9F), 3600s, true},
        {"disabled: a minute at least", Outcome{.failWith = ErrorType::Disabled}, 60s, true},
        {"disabled, and a longer wait asked for", Outcome{.failWith = ErrorType::Disabled, .retryAfter = 90}, 90s,
         true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        auto const result = resultOf(c.outcome);
        ASSERT_TRUE(result.has_value());
        Retries retries;
        retries.afterFailure(*result);
        retries.afterFailure(*result);
        Retries::Verdict const third = retries.afterFailure(*result);
        EXPECT_EQ(third.wait, c.expected);
        EXPECT_EQ(third.firm, c.firm);
    }
}

}  // namespace
}  // namespace velmora_tests
