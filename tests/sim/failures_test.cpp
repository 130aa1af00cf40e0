// How the simulated Discord fails, as the published SDK documents it: the
// fields of a failed result, an offline network, a rate limit on presence, an
// authorization nobody answers, and two threads inside the SDK at once.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "velmora_sim.h"

namespace {

using namespace std::chrono_literals;
using discordpp::AuthorizationArgs;
using discordpp::AuthorizationTokenType;
using discordpp::Client;
using discordpp::ClientResult;
using discordpp::ErrorType;
using velmora_sim::Op;

constexpr uint64_t kAppId = 1234567890123456789;
constexpr uint64_t kFriend = 310000000000000001;

struct Seen {
    bool delivered = false;
    ErrorType type = ErrorType::None;
    int httpStatus = 0;
    int32_t errorCode = 0;
    bool retryable = false;
    float retryAfter = 0;
    std::string responseBody;
    std::string error;
};

Seen seenOf(ClientResult const& result) {
    return {true,
            result.Type(),
            static_cast<int>(result.Status()),
            result.ErrorCode(),
            result.Retryable(),
            result.RetryAfter(),
            result.ResponseBody(),
            result.Error()};
}

class DiscordFailureTest : public ::testing::Test {
protected:
    void SetUp() override { velmora_sim::reset(); }
    void TearDown() override { velmora_sim::reset(); }

    static void pump() { Discord_RunCallbacks(); }

    Seen updatePresence() {
        Seen seen;
        client_.UpdateRichPresence(discordpp::Activity(), [&seen](ClientResult result) { seen = seenOf(result); });
        pump();
        return seen;
    }

    Seen refresh(std::string const& token) {
        Seen seen;
        client_.RefreshToken(kAppId, token, [&seen](ClientResult result, auto&&...) { seen = seenOf(result); });
        pump();
        return seen;
    }

    void authorize(std::function<void(ClientResult, std::string)> answer) {
        AuthorizationArgs args;
        args.SetClientId(kAppId);
        args.SetCodeChallenge(client_.CreateAuthorizationCodeVerifier().Challenge());
        client_.Authorize(args, [answer = std::move(answer)](ClientResult result, std::string code, std::string) {
            answer(std::move(result), std::move(code));
        });
    }

    Client client_;
};

TEST_F(DiscordFailureTest, AFailedResultCarriesWhatDiscordFillsIn) {
    struct Case {
        char const* name;
        velmora_sim::Outcome outcome;
        ErrorType type;
        int httpStatus;
        bool retryable;
        float retryAfter;
        char const* inBody;
    };
    Case const cases[] = {
        {"offline", velmora_sim::offline(), ErrorType::NetworkError, 0, false, 0, ""},
        {"a spent grant", velmora_sim::invalidGrant(), ErrorType::HTTPError, 400, false, 0, "invalid_grant"},
        {"rate limited", velmora_sim::rateLimited(2.5F), ErrorType::HTTPError, 429, true, 2.5F, "rate limited"},
        {"a server error", velmora_sim::serverError(503), ErrorType::HTTPError, 503, true, 0, ""},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        velmora_sim::scriptOutcome(Op::UpdateRichPresence, c.outcome);
        Seen const seen = updatePresence();
        ASSERT_TRUE(seen.delivered);
        EXPECT_EQ(seen.type, c.type);
        EXPECT_EQ(seen.httpStatus, c.httpStatus);
        EXPECT_EQ(seen.retryable, c.retryable);
        EXPECT_FLOAT_EQ(seen.retryAfter, c.retryAfter);
        EXPECT_NE(seen.responseBody.find(c.inBody), std::string::npos);
        EXPECT_FALSE(seen.error.empty());
    }
    Seen const healthy = updatePresence();
    EXPECT_EQ(healthy.type, ErrorType::None);
    EXPECT_EQ(healthy.httpStatus, 0);
    EXPECT_TRUE(healthy.error.empty());
}

TEST_F(DiscordFailureTest, OfflineTheServersRequestsFailAndSpendNothing) {
    std::string const minted = velmora_sim::mintRefreshToken();
    velmora_sim::setOffline(true);
    EXPECT_EQ(refresh(minted).type, ErrorType::NetworkError);
    EXPECT_EQ(updatePresence().type, ErrorType::NetworkError);
    Seen invite;
    client_.SendActivityInvite(kFriend, "hi", [&invite](ClientResult result) { invite = seenOf(result); });
    pump();
    EXPECT_EQ(invite.type, ErrorType::NetworkError);

    std::vector<Client::Status> statuses;
    client_.SetStatusChangedCallback(
        [&](Client::Status status, Client::Error, int32_t) { statuses.push_back(status); });
    client_.Connect();
    pump();
    pump();
    EXPECT_EQ(statuses, (std::vector<Client::Status>{Client::Status::Connecting, Client::Status::Disconnected}));

    velmora_sim::setOffline(false);
    EXPECT_EQ(refresh(minted).type, ErrorType::None) << "the token Discord never saw is still good";
    EXPECT_EQ(updatePresence().type, ErrorType::None);
}

TEST_F(DiscordFailureTest, PresenceOverTheRateLimitIsRefusedUntilTheWindowMovesOn) {
    velmora_sim::setPresenceRateLimit(2, 200ms);
    auto const windowStart = std::chrono::steady_clock::now();
    EXPECT_EQ(updatePresence().type, ErrorType::None);
    EXPECT_EQ(updatePresence().type, ErrorType::None);
    Seen const refused = updatePresence();
    EXPECT_EQ(refused.type, ErrorType::HTTPError);
    EXPECT_EQ(refused.httpStatus, 429);
    EXPECT_TRUE(refused.retryable);
    EXPECT_GT(refused.retryAfter, 0.0F);
    EXPECT_LE(refused.retryAfter, 0.2F);
    ASSERT_TRUE(velmora_sim::lastActivity().has_value()) << "the refused one replaced nothing";

    std::this_thread::sleep_until(
        windowStart + std::chrono::milliseconds(static_cast<long>(std::ceil(refused.retryAfter * 1000)) + 210));
    EXPECT_EQ(updatePresence().type, ErrorType::None);
    velmora_sim::setPresenceRateLimit(0, 0ms);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(updatePresence().type, ErrorType::None);
    }
}

TEST_F(DiscordFailureTest, PresenceIsHeldToDiscordsRateUnlessATestSetsItsOwn) {
    struct Case {
        char const* name;
        std::function<void()> arrange;
        int accepted;
        std::chrono::milliseconds window;
    };
    Case const cases[] = {
        {"Discord's limit, by default", [] {}, 5, 20s},
        {"Discord's limit again after reset()",
         [] {
             velmora_sim::setPresenceRateLimit(0, 0ms);
             velmora_sim::reset();
         },
         5, 20s},
        {"a limit of the test's own", [] { velmora_sim::setPresenceRateLimit(2, 1500ms); }, 2, 1500ms},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        velmora_sim::reset();
        c.arrange();
        for (int i = 0; i < c.accepted; ++i) {
            EXPECT_EQ(updatePresence().type, ErrorType::None);
        }
        Seen const refused = updatePresence();
        EXPECT_EQ(refused.httpStatus, 429);
        EXPECT_TRUE(refused.retryable);
        std::chrono::duration<float> const window = c.window;
        EXPECT_LE(refused.retryAfter, window.count());
        EXPECT_GT(refused.retryAfter, window.count() - 1) << "the oldest update is a moment old at most";

        // Short of the window by more than the real time a slow run takes since the first update.
        constexpr std::chrono::milliseconds kShortOfTheWindow = 250ms;
        velmora_sim::advanceClock(c.window - kShortOfTheWindow);
        EXPECT_EQ(updatePresence().httpStatus, 429) << "the simulator's clock moves the window";
        velmora_sim::advanceClock(kShortOfTheWindow);
        EXPECT_EQ(updatePresence().type, ErrorType::None);
    }
}

TEST_F(DiscordFailureTest, AnUnansweredAuthorizationWaitsUntilItIsAborted) {
    std::vector<Seen> answers;
    velmora_sim::scriptOutcome(Op::Authorize, velmora_sim::unanswered());
    authorize([&](ClientResult result, std::string code) {
        answers.push_back(seenOf(result));
        EXPECT_TRUE(code.empty());
    });
    for (int i = 0; i < 10; ++i) {
        pump();
    }
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(velmora_sim::unansweredAuthorizations(), 1);
    client_.AbortAuthorize();
    EXPECT_EQ(velmora_sim::unansweredAuthorizations(), 0);
    EXPECT_TRUE(answers.empty()) << "the callback runs only inside the pump";
    pump();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].type, ErrorType::Aborted);

    // Nothing in progress: nothing to abort. An approval already on its way is not stopped.
    client_.AbortAuthorize();
    velmora_sim::holdCompletions(Op::Authorize);
    authorize([&](ClientResult result, std::string) { answers.push_back(seenOf(result)); });
    client_.AbortAuthorize();
    velmora_sim::releaseHeld(Op::Authorize);
    pump();
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1].type, ErrorType::None);
}

TEST_F(DiscordFailureTest, AnUnansweredAuthorizationOfADroppedClientEndsWithIt) {
    Seen answer;
    {
        Client leaving;
        velmora_sim::scriptOutcome(Op::Authorize, velmora_sim::unanswered());
        AuthorizationArgs args;
        args.SetClientId(kAppId);
        args.SetCodeChallenge(leaving.CreateAuthorizationCodeVerifier().Challenge());
        leaving.Authorize(args, [&answer](ClientResult result, std::string, std::string) { answer = seenOf(result); });
        EXPECT_EQ(velmora_sim::unansweredAuthorizations(), 1);
    }
    EXPECT_EQ(velmora_sim::unansweredAuthorizations(), 0);
    pump();
    EXPECT_EQ(answer.type, ErrorType::ClientDestroyed);
}

TEST_F(DiscordFailureTest, AnInviteNeedsAJoinableActivity) {
    struct Case {
        char const* name;
        std::optional<int> partySize;  // no party when absent
        int partyMax;
        char const* joinSecret;  // no secrets when null
        bool desktop;
        uint64_t recipient;
        ErrorType expected;
    };
    velmora_sim::setPresenceRateLimit(0, 0ms);  // an update a case, more than Discord allows
    Case const cases[] = {
        {"a party with room and a join secret", 1, 4, "join", true, kFriend, ErrorType::None},
        {"a party without a maximum", 3, 0, "join", true, kFriend, ErrorType::None},
        {"a full party", 4, 4, "join", true, kFriend, ErrorType::ValidationError},
        {"no party", std::nullopt, 0, "join", true, kFriend, ErrorType::ValidationError},
        {"no join secret", 1, 4, nullptr, true, kFriend, ErrorType::ValidationError},
        {"not on desktop", 1, 4, "join", false, kFriend, ErrorType::ValidationError},
        {"to someone who is no friend", 1, 4, "join", true, 42, ErrorType::ValidationError},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        discordpp::Activity activity;
        if (c.desktop) {
            activity.SetSupportedPlatforms(discordpp::ActivityGamePlatforms::Desktop);
        }
        if (c.partySize) {
            discordpp::ActivityParty party;
            party.SetId("fleet-7");
            party.SetCurrentSize(*c.partySize);
            party.SetMaxSize(c.partyMax);
            activity.SetParty(party);
        }
        if (c.joinSecret != nullptr) {
            discordpp::ActivitySecrets secrets;
            secrets.SetJoin(c.joinSecret);
            activity.SetSecrets(secrets);
        }
        client_.UpdateRichPresence(activity, [](ClientResult) {});
        Seen invite;
        client_.SendActivityInvite(c.recipient, "hi", [&invite](ClientResult result) { invite = seenOf(result); });
        pump();
        EXPECT_EQ(invite.type, c.expected);
    }
    velmora_sim::reset();
    Seen withoutActivity;
    client_.SendActivityInvite(kFriend, "hi", [&](ClientResult result) { withoutActivity = seenOf(result); });
    pump();
    EXPECT_EQ(withoutActivity.type, ErrorType::ValidationError);
}

TEST_F(DiscordFailureTest, ASecondThreadInsideIsAContractBreachAndACallbacksCallsAreNot) {
    // A callback's own calls nest in the pump's stay.
    client_.UpdateRichPresence(discordpp::Activity(), [this](ClientResult) { client_.GetStatus(); });
    pump();
    EXPECT_TRUE(velmora_sim::contractBreaches().empty());

    velmora_sim::blockNextCall(Op::GetStatus);
    std::thread inside([this] { client_.GetStatus(); });
    ASSERT_TRUE(velmora_sim::waitUntilBlocked(Op::GetStatus, 30s));
    discordpp::Activity const alsoInside;
    pump();
    velmora_sim::unblock(Op::GetStatus);
    inside.join();
    std::vector<std::string> const breaches = velmora_sim::contractBreaches();
    ASSERT_EQ(breaches.size(), 1u);
    EXPECT_NE(breaches[0].find("RunCallbacks"), std::string::npos) << breaches[0];
    velmora_sim::reset();
    EXPECT_TRUE(velmora_sim::contractBreaches().empty());
}

}  // namespace
