// The simulator's own logic: if these are wrong, every test of the library
// built on the simulator is wrong with them. Secrets are compared, never printed.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "velmora_sim.h"

namespace {

using discordpp::AuthorizationArgs;
using discordpp::AuthorizationTokenType;
using discordpp::Client;
using discordpp::ClientResult;
using discordpp::ErrorType;
using velmora_sim::Op;

constexpr uint64_t kAppId = 1234567890123456789;

void pump() { Discord_RunCallbacks(); }

struct TokenAnswer {
    bool delivered = false;
    ErrorType error = ErrorType::None;
    int httpStatus = 0;
    bool retryable = false;
    std::string responseBody;
    std::string accessToken;
    std::string refreshToken;
    AuthorizationTokenType tokenType = AuthorizationTokenType::User;
    int32_t expiresIn = 0;
    std::string scopes;
};

Client::TokenExchangeCallback recordInto(TokenAnswer& answer) {
    return [&answer](ClientResult result, std::string accessToken, std::string refreshToken,
                     AuthorizationTokenType tokenType, int32_t expiresIn, std::string scopes) {
        answer = {true,
                  result.Type(),
                  static_cast<int>(result.Status()),
                  result.Retryable(),
                  result.ResponseBody(),
                  std::move(accessToken),
                  std::move(refreshToken),
                  tokenType,
                  expiresIn,
                  std::move(scopes)};
    };
}

// An activity a friend can join, as Discord needs for an invite.
discordpp::Activity joinableActivity() {
    discordpp::Activity activity;
    activity.SetSupportedPlatforms(discordpp::ActivityGamePlatforms::Desktop);
    discordpp::ActivityParty party;
    party.SetId("fleet-7");
    party.SetCurrentSize(1);
    party.SetMaxSize(4);
    activity.SetParty(party);
    discordpp::ActivitySecrets secrets;
    secrets.SetJoin("join-fleet-7");
    activity.SetSecrets(secrets);
    return activity;
}

bool looksLikeToken(std::string const& token) {
    return token.size() >= 32 && std::ranges::all_of(token, [](char c) { return c > ' ' && c < 0x7f; });
}

// How Discord's OAuth2 endpoint refuses a spent or unknown grant.
void expectInvalidGrant(TokenAnswer const& answer) {
    ASSERT_TRUE(answer.delivered);
    EXPECT_EQ(answer.error, ErrorType::HTTPError);
    EXPECT_EQ(answer.httpStatus, 400);
    EXPECT_FALSE(answer.retryable);
    EXPECT_NE(answer.responseBody.find("invalid_grant"), std::string::npos);
    EXPECT_TRUE(answer.accessToken.empty());
    EXPECT_TRUE(answer.refreshToken.empty());
}

void expectFreshPair(TokenAnswer const& answer) {
    ASSERT_TRUE(answer.delivered);
    EXPECT_EQ(answer.error, ErrorType::None);
    EXPECT_TRUE(looksLikeToken(answer.accessToken));
    EXPECT_TRUE(looksLikeToken(answer.refreshToken));
    EXPECT_EQ(answer.tokenType, AuthorizationTokenType::Bearer);
    EXPECT_EQ(answer.expiresIn, 604800);
    EXPECT_EQ(answer.scopes, Client::GetDefaultPresenceScopes());
}

class SimulatorTest : public ::testing::Test {
protected:
    void SetUp() override { velmora_sim::reset(); }
    void TearDown() override { velmora_sim::reset(); }

    struct IssuedCode {
        std::string code;
        std::string redirectUri;
        std::string verifier;
    };

    IssuedCode authorize(uint64_t clientId) {
        discordpp::AuthorizationCodeVerifier const verifier = client_.CreateAuthorizationCodeVerifier();
        AuthorizationArgs args;
        args.SetClientId(clientId);
        args.SetScopes(Client::GetDefaultPresenceScopes());
        args.SetCodeChallenge(verifier.Challenge());
        IssuedCode issued{{}, {}, verifier.Verifier()};
        bool succeeded = false;
        client_.Authorize(args, [&](ClientResult result, std::string code, std::string redirectUri) {
            succeeded = result.Successful();
            issued.code = std::move(code);
            issued.redirectUri = std::move(redirectUri);
        });
        pump();
        EXPECT_TRUE(succeeded);
        return issued;
    }

    TokenAnswer exchange(uint64_t appId, IssuedCode const& issued) {
        TokenAnswer answer;
        client_.GetToken(appId, issued.code, issued.verifier, issued.redirectUri, recordInto(answer));
        pump();
        return answer;
    }

    // The text lives in the callback object, as the library keeps it.
    TokenAnswer refresh(std::string const& token, std::function<void(std::string&)> const& afterAnswer = {}) {
        TokenAnswer answer;
        auto lent = std::make_shared<std::string>(token);
        client_.RefreshToken(kAppId, *lent, [lent, afterAnswer, record = recordInto(answer)](auto... values) {
            record(std::move(values)...);
            if (afterAnswer) {
                afterAnswer(*lent);
            }
        });
        pump();
        return answer;
    }

    void signIn() {
        TokenAnswer const pair = refresh(velmora_sim::mintRefreshToken());
        bool accepted = false;
        client_.UpdateToken(AuthorizationTokenType::Bearer, pair.accessToken,
                            [&](ClientResult result) { accepted = result.Successful(); });
        pump();
        ASSERT_TRUE(accepted);
    }

    Client client_;
};

TEST(S256Challenge, MatchesIndependentDigestsAcrossBlockBoundaries) {
    struct Case {
        std::string verifier;
        char const* challenge;
    };
    Case const cases[] = {
        // RFC 7636, Appendix B.
        {"dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk", "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"},
        // The longest text whose padding fits its own block, the shortest that
        // needs another, a whole block, and the longest verifier allowed.
        {std::string(55, 'a'), "n0OQ-NMMLdkuyfCVtl4rmumwqSWlJY4kHJ8ekQ9zQxg"},
        {std::string(56, 'b'), "pfxuIDpMK2V9DRU4hZMkFLL_xqk_D4v4sxgzFeWnISw"},
        {std::string(64, 'c'), "UrZBnSe9f1R87juS-MF6kIuKSWAey-wWHlAw3h3-ngo"},
        {[] {
             std::string text;
             for (int i = 0; i < 32; ++i) {
                 text += "~._-";
             }
             return text;
         }(),
         "2u_m7DaM-b_h8GhNxUxhdLmXpDSbUbVyika2tMHCJ5s"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.verifier.size());
        EXPECT_TRUE(velmora_sim::s256Challenge(c.verifier) == c.challenge);
    }
}

TEST_F(SimulatorTest, CreatedVerifiersAreUnreservedTextOfAllowedLength) {
    std::string const unreserved = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";
    for (int i = 0; i < 50; ++i) {
        std::string const verifier = client_.CreateAuthorizationCodeVerifier().Verifier();
        EXPECT_GE(verifier.size(), 43u);
        EXPECT_LE(verifier.size(), 128u);
        EXPECT_EQ(verifier.find_first_not_of(unreserved), std::string::npos);
    }
}

TEST_F(SimulatorTest, GetTokenGrantsOnlyTheCodesOwnExchange) {
    struct Case {
        char const* name;
        std::function<void(uint64_t& appId, IssuedCode& issued)> alter;
        bool accepted;
    };
    Case const cases[] = {
        {"as issued", [](uint64_t&, IssuedCode&) {}, true},
        {"another verifier",
         [this](uint64_t&, IssuedCode& issued) {
             issued.verifier = client_.CreateAuthorizationCodeVerifier().Verifier();
         },
         false},
        {"another application", [](uint64_t& appId, IssuedCode&) { ++appId; }, false},
        {"another redirect URI",
         [](uint64_t&, IssuedCode& issued) { issued.redirectUri = "http://127.0.0.1:53135/callback"; }, false},
        {"a code never issued", [](uint64_t&, IssuedCode& issued) { issued.code += "x"; }, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        IssuedCode issued = authorize(kAppId);
        uint64_t appId = kAppId;
        c.alter(appId, issued);
        TokenAnswer const answer = exchange(appId, issued);
        ASSERT_TRUE(answer.delivered);
        if (c.accepted) {
            expectFreshPair(answer);
        } else {
            expectInvalidGrant(answer);
        }
    }
}

TEST_F(SimulatorTest, AnAuthorizationCodeIsSpentByItsFirstExchange) {
    IssuedCode const issued = authorize(kAppId);
    expectFreshPair(exchange(kAppId, issued));
    expectInvalidGrant(exchange(kAppId, issued));
}

TEST_F(SimulatorTest, AuthorizeWithoutChallengeOrClientIdIsInvalid) {
    for (bool const withChallenge : {false, true}) {
        SCOPED_TRACE(withChallenge ? "no client id" : "no challenge");
        AuthorizationArgs args;
        if (withChallenge) {
            args.SetCodeChallenge(client_.CreateAuthorizationCodeVerifier().Challenge());
        } else {
            args.SetClientId(kAppId);
        }
        ErrorType error = ErrorType::None;
        std::string code = "unset";
        client_.Authorize(args, [&](ClientResult result, std::string issued, std::string) {
            error = result.Type();
            code = std::move(issued);
        });
        pump();
        EXPECT_EQ(error, ErrorType::ValidationError);
        EXPECT_TRUE(code.empty());
    }
}

TEST_F(SimulatorTest, RefreshTokensRotate) {
    std::string const minted = velmora_sim::mintRefreshToken();
    TokenAnswer const first = refresh(minted);
    expectFreshPair(first);
    EXPECT_FALSE(first.refreshToken == minted);

    expectInvalidGrant(refresh(minted));

    TokenAnswer const second = refresh(first.refreshToken);
    expectFreshPair(second);
    expectInvalidGrant(refresh(first.refreshToken));
    expectInvalidGrant(refresh("never issued by Discord, at least 32 characters"));
}

TEST_F(SimulatorTest, RefreshCompletionReportsWhetherTheLentTextWasWiped) {
    struct Case {
        char const* name;
        std::function<void(std::string&)> afterAnswer;
        bool wiped;
    };
    Case const cases[] = {
        {"overwritten with zeros", [](std::string& text) { std::ranges::fill(text, '\0'); }, true},
        {"left as it was", [](std::string&) {}, false},
        {"cleared, so shorter", [](std::string& text) { text.clear(); }, false},
        {"all but the last byte", [](std::string& text) { std::fill(text.begin(), text.end() - 1, '\0'); }, false},
    };
    std::vector<bool> expected;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // A refused refresh is checked like an accepted one.
        EXPECT_TRUE(refresh(velmora_sim::mintRefreshToken(), c.afterAnswer).delivered);
        EXPECT_TRUE(refresh("refused", c.afterAnswer).delivered);
        expected.insert(expected.end(), {c.wiped, c.wiped});
    }
    EXPECT_EQ(velmora_sim::refreshTextsWiped(), expected);
}

TEST_F(SimulatorTest, ConnectWalksToReadyOneStepPerPump) {
    signIn();
    std::vector<Client::Status> seen;
    std::vector<std::string> joins;
    client_.SetStatusChangedCallback([&](Client::Status status, Client::Error error, int32_t) {
        seen.push_back(status);
        EXPECT_EQ(error, Client::Error::None);
        EXPECT_EQ(client_.GetStatus(), status);
        if (status == Client::Status::Connecting) {
            velmora_sim::queueJoinSecret("queued while pumping");
        }
    });
    client_.SetActivityJoinCallback([&](std::string secret) { joins.push_back(std::move(secret)); });

    client_.Connect();
    EXPECT_EQ(client_.GetStatus(), Client::Status::Disconnected);

    using S = Client::Status;
    std::vector<std::vector<S>> const afterEachPump = {{S::Connecting},
                                                       {S::Connecting, S::Connected},
                                                       {S::Connecting, S::Connected, S::Ready},
                                                       {S::Connecting, S::Connected, S::Ready}};
    std::vector<std::size_t> const joinsAfterEachPump = {0, 1, 1, 1};
    for (std::size_t i = 0; i < afterEachPump.size(); ++i) {
        SCOPED_TRACE(i);
        pump();
        EXPECT_EQ(seen, afterEachPump[i]);
        EXPECT_EQ(joins.size(), joinsAfterEachPump[i]);
    }
    EXPECT_EQ(velmora_sim::status(), Client::Status::Ready);
}

TEST_F(SimulatorTest, ConnectWithoutTokenFails) {
    std::vector<std::pair<Client::Status, Client::Error>> seen;
    client_.SetStatusChangedCallback(
        [&](Client::Status status, Client::Error error, int32_t) { seen.emplace_back(status, error); });
    client_.Connect();
    pump();
    pump();
    std::vector<std::pair<Client::Status, Client::Error>> const expected = {
        {Client::Status::Disconnected, Client::Error::ConnectionFailed}};
    EXPECT_EQ(seen, expected);
}

TEST_F(SimulatorTest, StatusAndJoinsOfADroppedClientAreNotDelivered) {
    int statusOrJoin = 0;
    // Neither the leaving client nor the one that stays may see them.
    auto const countStatus = [&](Client::Status, Client::Error, int32_t) { ++statusOrJoin; };
    auto const countJoin = [&](std::string) { ++statusOrJoin; };
    client_.SetStatusChangedCallback(countStatus);
    client_.SetActivityJoinCallback(countJoin);
    {
        Client leaving;
        EXPECT_EQ(velmora_sim::liveClients(), 2);
        leaving.SetStatusChangedCallback(countStatus);
        leaving.SetActivityJoinCallback(countJoin);
        velmora_sim::queueStatus(Client::Status::Ready);
        velmora_sim::queueJoinSecret("join");
    }
    EXPECT_EQ(velmora_sim::liveClients(), 1);
    pump();
    EXPECT_EQ(statusOrJoin, 0);
}

// What a completion callback of any kind was given: its error type and its
// texts, run together.
struct Answer {
    int deliveries = 0;
    ErrorType error = ErrorType::None;
    std::string texts;
};

std::string textOf(std::string const& text) { return text; }

template <class Value>
std::string textOf(Value const&) {
    return {};
}

auto recordAnswer(Answer& answer) {
    return [&answer](ClientResult result, auto const&... values) {
        ++answer.deliveries;
        answer.error = result.Type();
        answer.texts = (std::string() + ... + textOf(values));
    };
}

TEST_F(SimulatorTest, EachRequestOfADroppedClientEndsWithClientDestroyedUnlessAnsweredAnyway) {
    struct Case {
        char const* name;
        Op op;
        bool answersWithTexts;
        std::function<void(Client& leaving, Answer& answer)> request;
    };
    std::string lent;  // RefreshToken's text outlives the call, as the library keeps it
    Case const cases[] = {
        {"Authorize", Op::Authorize, true,
         [](Client& leaving, Answer& answer) {
             AuthorizationArgs args;
             args.SetClientId(kAppId);
             args.SetCodeChallenge(leaving.CreateAuthorizationCodeVerifier().Challenge());
             leaving.Authorize(args, recordAnswer(answer));
         }},
        {"GetToken", Op::GetToken, true,
         [this](Client& leaving, Answer& answer) {
             IssuedCode const issued = authorize(kAppId);
             leaving.GetToken(kAppId, issued.code, issued.verifier, issued.redirectUri, recordAnswer(answer));
         }},
        {"RefreshToken", Op::RefreshToken, true,
         [&lent](Client& leaving, Answer& answer) {
             lent = velmora_sim::mintRefreshToken();
             leaving.RefreshToken(kAppId, lent, recordAnswer(answer));
         }},
        {"RevokeToken", Op::RevokeToken, false,
         [](Client& leaving, Answer& answer) {
             leaving.RevokeToken(kAppId, velmora_sim::mintRefreshToken(), recordAnswer(answer));
         }},
        {"UpdateToken", Op::UpdateToken, false,
         [this](Client& leaving, Answer& answer) {
             leaving.UpdateToken(AuthorizationTokenType::Bearer, refresh(velmora_sim::mintRefreshToken()).accessToken,
                                 recordAnswer(answer));
         }},
        {"UpdateRichPresence", Op::UpdateRichPresence, false,
         [](Client& leaving, Answer& answer) {
             leaving.UpdateRichPresence(discordpp::Activity(), recordAnswer(answer));
         }},
        {"SendActivityInvite", Op::SendActivityInvite, false,
         [](Client& leaving, Answer& answer) {
             leaving.UpdateRichPresence(joinableActivity(), [](ClientResult) {});
             leaving.SendActivityInvite(velmora_sim::defaultRelationships().front().id, "Join me",
                                        recordAnswer(answer));
         }},
    };
    for (Case const& c : cases) {
        for (bool const answeredAnyway : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (answeredAnyway ? ", answered anyway" : ""));
            velmora_sim::reset();
            if (answeredAnyway) {
                velmora_sim::scriptOutcome(c.op, {.failWith = std::nullopt, .deliverAfterDrop = true});
            }
            Answer answer;
            {
                Client leaving;
                c.request(leaving, answer);
            }
            EXPECT_EQ(answer.deliveries, 0);  // not from inside the destructor
            pump();
            EXPECT_EQ(answer.deliveries, 1);
            EXPECT_EQ(answer.error, answeredAnyway ? ErrorType::None : ErrorType::ClientDestroyed);
            EXPECT_EQ(answer.texts.empty(), !(answeredAnyway && c.answersWithTexts));
        }
    }
}

TEST_F(SimulatorTest, ADroppedClientsRequestsStopWaitingWhileOtherClientsKeepWaiting) {
    struct Case {
        char const* name;
        std::function<void()> makeWait;
        int stayingHeld;
        int stayingDeliveredByFirstPump;
    };
    Case const cases[] = {
        {"queued", [] {}, 0, 1},
        {"held", [] { velmora_sim::holdCompletions(Op::UpdateRichPresence); }, 1, 0},
        {"in flight", [] { velmora_sim::setAsynchronous(true, std::chrono::hours(1)); }, 0, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        velmora_sim::reset();
        c.makeWait();
        Answer leavingAnswer;
        Answer stayingAnswer;
        {
            Client leaving;
            leaving.UpdateRichPresence(discordpp::Activity(), recordAnswer(leavingAnswer));
            client_.UpdateRichPresence(discordpp::Activity(), recordAnswer(stayingAnswer));
        }
        EXPECT_EQ(velmora_sim::heldCompletions(Op::UpdateRichPresence), c.stayingHeld);
        EXPECT_EQ(velmora_sim::queuedCallbacks(), 1 + c.stayingDeliveredByFirstPump);
        pump();
        EXPECT_EQ(leavingAnswer.deliveries, 1);
        EXPECT_EQ(leavingAnswer.error, ErrorType::ClientDestroyed);
        EXPECT_EQ(stayingAnswer.deliveries, c.stayingDeliveredByFirstPump);
    }
}

TEST_F(SimulatorTest, WhatDiscordDidForAnUnansweredRequestIsWithdrawn) {
    struct Case {
        char const* name;
        bool withdrawn;
        std::function<void(Client& leaving, TokenAnswer& answer)> request;
        std::function<void(TokenAnswer const& answer)> expectAfterwards;
    };
    std::string minted;
    IssuedCode issued;
    Case const cases[] = {
        {"a refresh: its token still refreshes", true,
         [&](Client& leaving, TokenAnswer& answer) { leaving.RefreshToken(kAppId, minted, recordInto(answer)); },
         [&](TokenAnswer const&) { expectFreshPair(refresh(minted)); }},
        {"a refresh answered anyway: its token rotated", false,
         [&](Client& leaving, TokenAnswer& answer) {
             velmora_sim::scriptOutcome(Op::RefreshToken, {.failWith = std::nullopt, .deliverAfterDrop = true});
             leaving.RefreshToken(kAppId, minted, recordInto(answer));
         },
         [&](TokenAnswer const& answer) {
             expectFreshPair(answer);
             expectInvalidGrant(refresh(minted));
             expectFreshPair(refresh(answer.refreshToken));
         }},
        {"a code exchange: its code is still good", true,
         [&](Client& leaving, TokenAnswer& answer) {
             issued = authorize(kAppId);
             leaving.GetToken(kAppId, issued.code, issued.verifier, issued.redirectUri, recordInto(answer));
         },
         [&](TokenAnswer const&) { expectFreshPair(exchange(kAppId, issued)); }},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        velmora_sim::reset();
        minted = velmora_sim::mintRefreshToken();
        TokenAnswer answer;
        std::size_t issuedBefore = 0;
        {
            Client leaving;
            c.request(leaving, answer);
            issuedBefore = velmora_sim::issuedSecrets().size();
        }
        pump();
        ASSERT_TRUE(answer.delivered);
        if (c.withdrawn) {
            EXPECT_EQ(answer.error, ErrorType::ClientDestroyed);
            EXPECT_EQ(velmora_sim::issuedSecrets().size(), issuedBefore - 2);  // the pair was taken back
        }
        c.expectAfterwards(answer);
    }
}

// Counts its copies, to tell the binding's own copy of a callback from the original.
class CopyCounter {
public:
    CopyCounter() { ++originalsAlive; }
    CopyCounter(CopyCounter const& other) : copies_(other.copies_ + 1) {}
    CopyCounter(CopyCounter&& other) noexcept : copies_(other.copies_) {
        if (copies_ == 0) {
            ++originalsAlive;
        }
    }
    CopyCounter& operator=(CopyCounter const&) = delete;
    ~CopyCounter() {
        if (copies_ == 0) {
            --originalsAlive;
        }
    }

    int copies() const { return copies_; }

    static inline int originalsAlive = 0;

private:
    int copies_ = 0;
};

TEST_F(SimulatorTest, EveryCallbackIsCopiedAndTheOriginalFreedAtOnce) {
    struct Case {
        char const* name;
        std::function<void(Client&)> give;
        std::function<void()> trigger;
    };
    // Every kind of callback, made from one generic lambda that notes the copies it runs in.
    int copiesSeen = -1;
    auto const counted = [&copiesSeen] {
        return [counter = CopyCounter(), &copiesSeen](auto&&...) { copiesSeen = counter.copies(); };
    };
    std::string lent;
    Case const cases[] = {
        {"completion", [&](Client& client) { client.UpdateRichPresence(discordpp::Activity(), counted()); },
         [] { pump(); }},
        {"token completion",
         [&](Client& client) {
             lent = velmora_sim::mintRefreshToken();
             client.RefreshToken(kAppId, lent, counted());
         },
         [] { pump(); }},
        {"status", [&](Client& client) { client.SetStatusChangedCallback(counted()); },
         [] {
             velmora_sim::queueStatus(Client::Status::Ready);
             pump();
         }},
        {"join", [&](Client& client) { client.SetActivityJoinCallback(counted()); },
         [] {
             velmora_sim::queueJoinSecret("join");
             pump();
         }},
        {"log", [&](Client& client) { client.AddLogCallback(counted(), discordpp::LoggingSeverity::Info); },
         [] { velmora_sim::emitLog("hello", discordpp::LoggingSeverity::Error); }},
        {"token expiration",
         [&](Client& client) {
             client.SetTokenExpirationCallback(counted());
             client.UpdateToken(AuthorizationTokenType::Bearer, "a token it was given", {});
         },
         [] {
             velmora_sim::forceStatus(Client::Status::Ready);
             velmora_sim::signalTokenExpiring();
             pump();
         }},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        copiesSeen = -1;
        Client client;
        c.give(client);
        EXPECT_EQ(CopyCounter::originalsAlive, 0);
        c.trigger();
        EXPECT_GE(copiesSeen, 1);
    }
}

TEST_F(SimulatorTest, BecomingReadyDropsOnlyAnActivitySetBeforeReady) {
    using S = Client::Status;
    auto const submit = [](Client& client) { client.UpdateRichPresence(discordpp::Activity(), {}); };
    auto const becomeReadyByPump = [] {
        velmora_sim::queueStatus(S::Ready);
        pump();
    };
    struct Case {
        char const* name;
        std::function<void()> steps;
        bool stillShown;
    };
    Case const cases[] = {
        {"set while disconnected",
         [&] {
             submit(client_);
             becomeReadyByPump();
         },
         false},
        {"set while disconnected, Ready forced",
         [&] {
             submit(client_);
             velmora_sim::forceStatus(S::Ready);
         },
         false},
        {"set while reconnecting",
         [&] {
             velmora_sim::forceStatus(S::Ready);
             velmora_sim::forceStatus(S::Reconnecting);
             submit(client_);
             becomeReadyByPump();
         },
         false},
        {"set again by the Ready callback",
         [&] {
             submit(client_);
             client_.SetStatusChangedCallback([&](S status, Client::Error, int32_t) {
                 EXPECT_EQ(velmora_sim::lastActivity(), std::nullopt);  // dropped before the callback
                 if (status == S::Ready) {
                     submit(client_);
                 }
             });
             becomeReadyByPump();
         },
         true},
        {"set while Ready, then reconnected",
         [&] {
             velmora_sim::forceStatus(S::Ready);
             submit(client_);
             velmora_sim::queueStatus(S::Reconnecting);
             pump();
             becomeReadyByPump();
         },
         true},
        {"set while disconnected, another client gets Ready",
         [&] {
             submit(client_);
             Client other;
             becomeReadyByPump();
         },
         true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        velmora_sim::reset();
        client_.SetStatusChangedCallback({});
        velmora_sim::forceStatus(S::Disconnected);
        c.steps();
        EXPECT_EQ(velmora_sim::lastActivity().has_value(), c.stillShown);
    }
}

TEST_F(SimulatorTest, AnActivityWithAFieldOutOfItsRangeIsRefusedWhole) {
    velmora_sim::setPresenceRateLimit(0, std::chrono::milliseconds(0));  // far more updates than Discord allows
    using Setter = std::function<void(discordpp::Activity&, std::string)>;
    auto const assets = [](void (discordpp::ActivityAssets::*set)(std::optional<std::string>)) -> Setter {
        return [set](discordpp::Activity& activity, std::string text) {
            discordpp::ActivityAssets group;
            (group.*set)(std::move(text));
            activity.SetAssets(group);
        };
    };
    struct Field {
        char const* name;
        Setter set;
        bool imageKey;
    };
    Field const fields[] = {
        {"details", [](discordpp::Activity& activity, std::string text) { activity.SetDetails(std::move(text)); },
         false},
        {"state", [](discordpp::Activity& activity, std::string text) { activity.SetState(std::move(text)); }, false},
        {"largeText", assets(&discordpp::ActivityAssets::SetLargeText), false},
        {"smallText", assets(&discordpp::ActivityAssets::SetSmallText), false},
        {"largeImage", assets(&discordpp::ActivityAssets::SetLargeImage), true},
        {"smallImage", assets(&discordpp::ActivityAssets::SetSmallImage), true},
        {"partyId",
         [](discordpp::Activity& activity, std::string text) {
             discordpp::ActivityParty party;
             party.SetId(std::move(text));
             activity.SetParty(party);
         },
         false},
        {"joinSecret",
         [](discordpp::Activity& activity, std::string text) {
             discordpp::ActivitySecrets secrets;
             secrets.SetJoin(std::move(text));
             activity.SetSecrets(secrets);
         },
         false},
    };
    std::string const emoji = "\xF0\x9F\x90\x89";  // one character, two UTF-16 units
    auto const xs = [](std::size_t count) { return std::string(count, 'x'); };
    struct Length {
        char const* name;
        std::string text;
        bool asDisplayText;
        bool asImageKey;
    };
    Length const lengths[] = {
        {"empty", "", false, false},
        {"one character", "m", false, true},
        {"one two-byte character", "\xC3\xA9", false, true},
        {"two two-byte characters", "\xC3\xA9\xC3\xA9", true, true},
        {"128 units", xs(128), true, true},
        {"129 units", xs(129), false, true},
        {"126 and an emoji: 128 units", xs(126) + emoji, true, true},
        {"127 and an emoji: 129 units", xs(127) + emoji, false, true},
        {"300 units", xs(300), false, true},
        {"301 units", xs(301), false, false},
        {"299 and an emoji: 301 units", xs(299) + emoji, false, false},
    };
    for (Field const& field : fields) {
        for (Length const& length : lengths) {
            SCOPED_TRACE(std::string(field.name) + ", " + length.name);
            discordpp::Activity earlier;
            earlier.SetType(discordpp::ActivityTypes::Playing);
            client_.UpdateRichPresence(earlier, {});
            discordpp::Activity activity;
            field.set(activity, length.text);
            Answer answer;
            client_.UpdateRichPresence(activity, recordAnswer(answer));
            pump();
            bool const accepted = field.imageKey ? length.asImageKey : length.asDisplayText;
            EXPECT_EQ(answer.error, accepted ? ErrorType::None : ErrorType::ValidationError);
            ASSERT_TRUE(velmora_sim::lastActivity().has_value());
            EXPECT_EQ(velmora_sim::lastActivity()->type.has_value(), !accepted);  // the earlier one stays
        }
    }
}

TEST_F(SimulatorTest, AClientDestroyedInsideItsOwnCallbackIsAContractBreach) {
    struct Case {
        char const* name;
        // Arranges for the pump to destroy owned, a client created after client_.
        std::function<void(std::unique_ptr<Client>& owned)> arrange;
        char const* callbackNamed;  // nullptr: no breach
    };
    auto const release = [](std::unique_ptr<Client>& owned) { return [&owned](auto&&...) { owned.reset(); }; };
    Case const cases[] = {
        {"by its completion",
         [&](std::unique_ptr<Client>& owned) { owned->UpdateRichPresence(discordpp::Activity(), release(owned)); },
         "UpdateRichPresence"},
        {"by its status callback",
         [&](std::unique_ptr<Client>& owned) {
             owned->SetStatusChangedCallback(release(owned));
             velmora_sim::queueStatus(Client::Status::Ready);
         },
         "status"},
        {"by its join callback",
         [&](std::unique_ptr<Client>& owned) {
             owned->SetActivityJoinCallback(release(owned));
             velmora_sim::queueJoinSecret("join");
         },
         "join"},
        {"by its token-expiration callback",
         [&](std::unique_ptr<Client>& owned) {
             owned->SetTokenExpirationCallback(release(owned));
             owned->UpdateToken(AuthorizationTokenType::Bearer, "a token it was given", {});
             velmora_sim::forceStatus(Client::Status::Ready);
             velmora_sim::signalTokenExpiring();
         },
         "token expiration"},
        {"as its completion, the last holder, is destroyed",
         [](std::unique_ptr<Client>& owned) {
             std::shared_ptr<Client> const held(std::move(owned));
             held->UpdateRichPresence(discordpp::Activity(), [held](ClientResult) {});
         },
         "UpdateRichPresence"},
        {"by a callback of another client",
         [&](std::unique_ptr<Client>& owned) { client_.UpdateRichPresence(discordpp::Activity(), release(owned)); },
         nullptr},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        velmora_sim::reset();
        auto owned = std::make_unique<Client>();
        c.arrange(owned);
        pump();
        EXPECT_EQ(velmora_sim::liveClients(), 1);
        std::vector<std::string> const breaches = velmora_sim::contractBreaches();
        if (c.callbackNamed == nullptr) {
            EXPECT_TRUE(breaches.empty());
        } else {
            ASSERT_EQ(breaches.size(), 1u);
            EXPECT_NE(breaches.front().find(c.callbackNamed), std::string::npos) << breaches.front();
        }
    }
    velmora_sim::reset();
    EXPECT_TRUE(velmora_sim::contractBreaches().empty());
}

TEST_F(SimulatorTest, HeldCompletionsWaitForReleaseAndKeepTheirOrder) {
    std::vector<int> delivered;
    velmora_sim::holdCompletions(Op::UpdateRichPresence);
    for (int i = 1; i <= 3; ++i) {
        client_.UpdateRichPresence(discordpp::Activity(), [&delivered, i](ClientResult) { delivered.push_back(i); });
    }
    EXPECT_EQ(velmora_sim::heldCompletions(Op::UpdateRichPresence), 3);
    pump();
    EXPECT_TRUE(delivered.empty());

    velmora_sim::releaseHeld(Op::UpdateRichPresence);
    EXPECT_EQ(velmora_sim::heldCompletions(Op::UpdateRichPresence), 0);
    EXPECT_EQ(velmora_sim::queuedCallbacks(), 3);
    pump();
    EXPECT_EQ(delivered, (std::vector<int>{1, 2, 3}));
}

TEST_F(SimulatorTest, ScriptedFaultThrowsOnItsCallOnly) {
    discordpp::Activity activity;
    struct Case {
        char const* name;
        velmora_sim::Fault fault;
        std::function<void()> call;
    };
    Case const cases[] = {
        {"standard from a client call",
         {Op::SetApplicationId, 3, velmora_sim::ThrowKind::Standard, "lost the application"},
         [this] { client_.SetApplicationId(kAppId); }},
        {"other from a value setter",
         {Op::ActivitySetter, 2, velmora_sim::ThrowKind::Other, ""},
         [&activity] { activity.SetDetails("In the lobby"); }},
        {"standard from Disconnect",
         {Op::Disconnect, 1, velmora_sim::ThrowKind::Standard, "lost the gateway"},
         [this] { client_.Disconnect(); }},
        {"other from SetTokenExpirationCallback",
         {Op::SetTokenExpirationCallback, 4, velmora_sim::ThrowKind::Other, ""},
         [this] { client_.SetTokenExpirationCallback([] {}); }},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        velmora_sim::scriptFault(c.fault);
        for (int call = 1; call <= 4; ++call) {
            SCOPED_TRACE(call);
            if (call != c.fault.onCall) {
                EXPECT_NO_THROW(c.call());
            } else if (c.fault.kind == velmora_sim::ThrowKind::Standard) {
                try {
                    c.call();
                    ADD_FAILURE() << "did not throw";
                } catch (std::runtime_error const& error) {
                    EXPECT_STREQ(error.what(), c.fault.message.c_str());
                }
            } else {
                EXPECT_THROW(c.call(), int);
            }
        }
    }
    // The throwing call is journaled like the others.
    for (Op const op : {Op::SetApplicationId, Op::Disconnect, Op::SetTokenExpirationCallback}) {
        EXPECT_EQ(velmora_sim::journalOf(op).size(), 4u) << velmora_sim::opName(op);
    }
}

TEST_F(SimulatorTest, BlockedCallWaitsInsideTheBindingUntilUnblocked) {
    velmora_sim::blockNextCall(Op::SetApplicationId);
    std::thread caller([this] { client_.SetApplicationId(kAppId); });
    ASSERT_TRUE(velmora_sim::waitUntilBlocked(Op::SetApplicationId, std::chrono::seconds(30)));
    EXPECT_EQ(velmora_sim::journalOf(Op::SetApplicationId).size(), 1u);
    EXPECT_EQ(velmora_sim::applicationId(), 0u);
    velmora_sim::unblock(Op::SetApplicationId);
    caller.join();
    EXPECT_EQ(velmora_sim::applicationId(), kAppId);

    // Only the next call blocks.
    client_.SetApplicationId(kAppId + 1);
    EXPECT_EQ(velmora_sim::applicationId(), kAppId + 1);
}

TEST_F(SimulatorTest, AsynchronousModeDeliversFromTheNetworkThread) {
    int delivered = 0;
    auto const count = [&delivered](ClientResult) { ++delivered; };

    // Still in flight when reset() stops the network thread: dropped, no hang.
    velmora_sim::setAsynchronous(true, std::chrono::hours(1));
    client_.UpdateRichPresence(discordpp::Activity(), count);
    pump();
    EXPECT_EQ(velmora_sim::queuedCallbacks(), 0);
    velmora_sim::reset();
    pump();
    EXPECT_EQ(delivered, 0);

    velmora_sim::setAsynchronous(true, std::chrono::milliseconds(1));
    client_.UpdateRichPresence(discordpp::Activity(), count);
    for (int attempt = 0; attempt < 10000 && delivered == 0; ++attempt) {
        pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(delivered, 1);
}

}  // namespace
