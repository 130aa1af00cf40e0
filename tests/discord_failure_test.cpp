// What the library reads from a failed request: Discord's refusal for good,
// a failure a later try may get past, and how long to wait before it.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <optional>

#include "bridge/sdk/discord_failure.h"
#include "velmora_sim.h"

namespace velmora_tests {
namespace {

using namespace std::chrono_literals;
using discordpp::ErrorType;
using velmora_discord::backoffDelay;
using velmora_discord::isRefusal;
using velmora_discord::isTransient;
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

Outcome httpError(int32_t status, bool retryable, float retryAfter = 0) {
    return Outcome{
        .failWith = ErrorType::HTTPError, .httpStatus = status, .retryable = retryable, .retryAfter = retryAfter};
}

TEST(DiscordFailure, ARefusalForGoodIsToldFromAFailureALaterTryMayGetPast) {
    struct Case {
        char const* name;
        Outcome outcome;
        bool refusal;
        bool transient;
    };
    Case const cases[] = {
        {"authorization failed", Outcome{.failWith = ErrorType::AuthorizationFailed}, true, false},
        {"a spent grant", velmora_sim::invalidGrant(), true, false},
        {"HTTP 403", httpError(403, false), true, false},
        {"HTTP 404 Discord calls retryable", httpError(404, true), false, true},
        {"rate limited", velmora_sim::rateLimited(1), false, true},
        {"offline", velmora_sim::offline(), false, true},
        {"HTTP 500", httpError(500, false), false, true},
        {"HTTP 503", velmora_sim::serverError(503), false, true},
        {"a validation error", Outcome{.failWith = ErrorType::ValidationError}, false, false},
        {"a client not ready", Outcome{.failWith = ErrorType::ClientNotReady}, false, false},
        {"success", Outcome{}, false, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        auto const result = resultOf(c.outcome);
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(isRefusal(*result), c.refusal);
        EXPECT_EQ(isTransient(*result), c.transient);
    }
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
