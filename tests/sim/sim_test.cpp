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

void pump() {
    Discord_RunCallbacks();
}

struct TokenAnswer {
    bool delivered = false;
    ErrorType error = ErrorType::None;
    std::string accessToken;
    std::string refreshToken;
    AuthorizationTokenType tokenType = AuthorizationTokenType::User;
    int32_t expiresIn = 0;
    std::string scopes;
};

Client::TokenExchangeCallback recordInto(TokenAnswer& answer) {
    return [&answer](ClientResult result, std::string accessToken, std::string refreshToken,
                     AuthorizationTokenType tokenType, int32_t expiresIn, std::string scopes) {
        answer = {true, result.Type(), std::move(accessToken), std::move(refreshToken),
                  tokenType, expiresIn, std::move(scopes)};
    };
}

bool looksLikeToken(std::string const& token) {
    return token.size() >= 32 &&
           std::ranges::all_of(token, [](char c) { return c > ' ' && c < 0x7f; });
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
    TokenAnswer refresh(std::string const& token,
                        std::function<void(std::string&)> const& afterAnswer = {}) {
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
    std::string const unreserved =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";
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
         [](uint64_t&, IssuedCode& issued) { issued.redirectUri = "http://127.0.0.1:53135/callback"; },
         false},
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
            EXPECT_EQ(answer.error, ErrorType::AuthorizationFailed);
            EXPECT_TRUE(answer.accessToken.empty());
            EXPECT_TRUE(answer.refreshToken.empty());
        }
    }
}

TEST_F(SimulatorTest, AnAuthorizationCodeIsSpentByItsFirstExchange) {
    IssuedCode const issued = authorize(kAppId);
    expectFreshPair(exchange(kAppId, issued));
    EXPECT_EQ(exchange(kAppId, issued).error, ErrorType::AuthorizationFailed);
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

    EXPECT_EQ(refresh(minted).error, ErrorType::AuthorizationFailed);

    TokenAnswer const second = refresh(first.refreshToken);
    expectFreshPair(second);
    EXPECT_EQ(refresh(first.refreshToken).error, ErrorType::AuthorizationFailed);
    EXPECT_EQ(refresh("never issued by Discord, at least 32 characters").error,
              ErrorType::AuthorizationFailed);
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
        {"all but the last byte", [](std::string& text) { std::fill(text.begin(), text.end() - 1, '\0'); },
         false},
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
    std::vector<std::vector<S>> const afterEachPump = {
        {S::Connecting}, {S::Connecting, S::Connected}, {S::Connecting, S::Connected, S::Ready},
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

TEST_F(SimulatorTest, CompletionsOutliveTheirClientButStatusAndJoinsDoNot) {
    int completions = 0;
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
        leaving.UpdateRichPresence(discordpp::Activity(), [&](ClientResult result) {
            EXPECT_TRUE(result.Successful());
            ++completions;
        });
    }
    EXPECT_EQ(velmora_sim::liveClients(), 1);
    pump();
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(statusOrJoin, 0);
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
    EXPECT_EQ(velmora_sim::journalOf(Op::SetApplicationId).size(), 4u);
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
