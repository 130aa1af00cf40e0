// Signing out as the published SDK documents it: RevokeToken, given any token
// of a grant that still works, ends every token of that grant, those rotated
// away included, and no other grant's; it fails as any request does, and the
// revoke of a client dropped before its answer never reached Discord.
// Tokens are compared, never printed.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "status_changes.h"

namespace velmora_sim_tests {
namespace {

using namespace std::chrono_literals;
using discordpp::ClientResult;
using discordpp::ErrorType;
using velmora_sim::Op;

struct Answer {
    bool delivered = false;
    ErrorType type = ErrorType::None;
    int httpStatus = 0;
    bool retryable = false;
    float retryAfter = 0;
    std::string responseBody;
};

Answer answerOf(ClientResult const& result) {
    return {true,
            result.Type(),
            static_cast<int>(result.Status()),
            result.Retryable(),
            result.RetryAfter(),
            result.ResponseBody()};
}

// How Discord's OAuth2 endpoint refuses a spent, revoked or unknown grant.
void expectInvalidGrant(Answer const& answer) {
    ASSERT_TRUE(answer.delivered);
    EXPECT_EQ(answer.type, ErrorType::HTTPError);
    EXPECT_EQ(answer.httpStatus, 400);
    EXPECT_FALSE(answer.retryable);
    EXPECT_NE(answer.responseBody.find("invalid_grant"), std::string::npos);
}

bool wasIssued(std::string const& token) {
    std::vector<std::string> const issued = velmora_sim::issuedSecrets();
    return std::ranges::find(issued, token) != issued.end();
}

bool closedForItsToken(Walk const& walk) { return std::ranges::find(walk, kAuthenticationClosed) != walk.end(); }

class TokenRevocationTest : public StatusChangesTest {
protected:
    static Client::RevokeTokenCallback recordInto(Answer& answer) {
        return [&answer](ClientResult result) { answer = answerOf(result); };
    }

    Answer revoke(std::string const& token) {
        Answer answer;
        client_.RevokeToken(kAppId, token, recordInto(answer));
        pump();
        return answer;
    }

    Answer refreshAnswer(std::string const& refreshToken) {
        Answer answer;
        client_.RefreshToken(kAppId, refreshToken,
                             [&answer](ClientResult result, auto&&...) { answer = answerOf(result); });
        pump();
        return answer;
    }

    // UpdateToken on a client of its own, so that the fixture's client keeps
    // the token it connected with.
    static ErrorType acceptedElsewhere(std::string const& accessToken) {
        Client probe;
        ErrorType error = ErrorType::ClientDestroyed;
        probe.UpdateToken(discordpp::AuthorizationTokenType::Bearer, accessToken,
                          [&error](ClientResult result) { error = result.Type(); });
        pump();
        return error;
    }

    // A grant an authorization starts: the code's exchange.
    TokenPair exchangeACode() {
        discordpp::AuthorizationCodeVerifier const verifier = client_.CreateAuthorizationCodeVerifier();
        discordpp::AuthorizationArgs args;
        args.SetClientId(kAppId);
        args.SetCodeChallenge(verifier.Challenge());
        std::string code;
        std::string redirectUri;
        client_.Authorize(args, [&](ClientResult, std::string givenCode, std::string givenUri) {
            code = std::move(givenCode);
            redirectUri = std::move(givenUri);
        });
        pump();
        TokenPair pair;
        client_.GetToken(kAppId, code, verifier.Verifier(), redirectUri,
                         [&pair](ClientResult, std::string accessToken, std::string refreshToken, auto&&...) {
                             pair = {std::move(accessToken), std::move(refreshToken)};
                         });
        pump();
        return pair;
    }
};

TEST_F(TokenRevocationTest, AnyWorkingTokenOfAGrantRevokesAllOfItAndNoOtherGrant) {
    struct Case {
        char const* name;
        bool startedByAnAuthorization;  // or by a refresh token saved in an earlier run
        bool byAccessToken;
    };
    Case const cases[] = {
        {"a saved token's grant, by its refresh token", false, false},
        {"a saved token's grant, by its access token", false, true},
        {"an authorization's grant, by its refresh token", true, false},
        {"an authorization's grant, by its access token", true, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        startAfresh();
        std::vector<std::string> chain;  // every token of the grant, oldest first
        TokenPair first;
        if (c.startedByAnAuthorization) {
            first = exchangeACode();
        } else {
            chain.push_back(velmora_sim::mintRefreshToken());
            first = refresh(chain.back());
        }
        ASSERT_EQ(updateToken(first.accessToken), ErrorType::None);
        connect();
        TokenPair newest = first;
        chain.insert(chain.end(), {first.accessToken, first.refreshToken});
        for (int rotation = 0; rotation < 2; ++rotation) {
            newest = refresh(newest.refreshToken);
            chain.insert(chain.end(), {newest.accessToken, newest.refreshToken});
        }
        TokenPair const otherGrant = refresh(velmora_sim::mintRefreshToken());
        ASSERT_FALSE(newest.refreshToken.empty());
        ASSERT_FALSE(otherGrant.refreshToken.empty());
        ASSERT_TRUE(changesAfter(1).empty()) << "the rotations left the connection as it was";

        std::string const& revokedWith = c.byAccessToken ? newest.accessToken : newest.refreshToken;
        Answer const answer = revoke(revokedWith);
        ASSERT_TRUE(answer.delivered);
        EXPECT_EQ(answer.type, ErrorType::None);
        EXPECT_EQ(changesAfter(2), Walk{kAuthenticationClosed})
            << "the client connected with the grant's first access token, rotated away since";
        EXPECT_EQ(velmora_sim::revokedGrants(), 1);
        for (std::size_t i = 0; i < chain.size(); ++i) {
            SCOPED_TRACE("token " + std::to_string(i) + " of the grant");
            EXPECT_TRUE(velmora_sim::tokenRevoked(chain[i]));
            EXPECT_TRUE(wasIssued(chain[i])) << "a revoked token is still a secret for leak checks";
        }
        expectInvalidGrant(refreshAnswer(newest.refreshToken));
        EXPECT_EQ(acceptedElsewhere(newest.accessToken), ErrorType::AuthorizationFailed);
        client_.Connect();
        EXPECT_EQ(changesAfter(3), (Walk{kConnecting, kAuthenticationClosed}));

        std::vector<velmora_sim::Call> const journaled = velmora_sim::journalOf(Op::RevokeToken);
        ASSERT_EQ(journaled.size(), 1u);
        EXPECT_EQ(journaled[0].args.at("applicationId"), std::to_string(kAppId));
        EXPECT_TRUE(journaled[0].args.at("token") == revokedWith);

        EXPECT_EQ(revoke(revokedWith).type, ErrorType::None) << "revoked again: nothing more to do";
        EXPECT_EQ(velmora_sim::revokedGrants(), 1);

        EXPECT_FALSE(velmora_sim::tokenRevoked(otherGrant.accessToken));
        EXPECT_FALSE(velmora_sim::tokenRevoked(otherGrant.refreshToken));
        EXPECT_EQ(updateToken(otherGrant.accessToken), ErrorType::None);
        connect();
        EXPECT_FALSE(refresh(otherGrant.refreshToken).accessToken.empty());
    }
}

TEST_F(TokenRevocationTest, ATokenThatWorksNoMoreIsAnsweredAsRevokedAndRevokesNothing) {
    struct Case {
        char const* name;
        // Given the grant's first pair and its newest, the token to revoke.
        std::function<std::string(TokenPair const& first, TokenPair const& newest)> token;
    };
    Case const cases[] = {
        {"one Discord never issued", [](auto&, auto&) { return std::string("not a token Discord issued"); }},
        {"an empty one", [](auto&, auto&) { return std::string(); }},
        {"a refresh token a refresh spent", [](TokenPair const& first, auto&) { return first.refreshToken; }},
        {"an access token a refresh replaced, which the client is connected with",
         [](TokenPair const& first, auto&) { return first.accessToken; }},
        {"an access token revokeAccessTokens ended",
         [](auto&, TokenPair const& newest) {
             velmora_sim::revokeAccessTokens();
             pump(3);
             return newest.accessToken;
         }},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        startAfresh();
        TokenPair const first = signIn();
        connect();
        TokenPair const newest = refresh(first.refreshToken);
        std::string const token = c.token(first, newest);
        seen_.clear();

        Answer const answer = revoke(token);
        ASSERT_TRUE(answer.delivered);
        EXPECT_EQ(answer.type, ErrorType::None);
        EXPECT_EQ(answer.httpStatus, 0);
        EXPECT_TRUE(changesAfter(2).empty());
        EXPECT_EQ(velmora_sim::revokedGrants(), 0);
        EXPECT_FALSE(velmora_sim::tokenRevoked(newest.refreshToken));
        TokenPair const after = refresh(newest.refreshToken);
        EXPECT_EQ(acceptedElsewhere(after.accessToken), ErrorType::None) << "the grant works on";
    }
}

TEST_F(TokenRevocationTest, AFailedRevokeSaysWhyAndRevokesNothing) {
    struct Case {
        char const* name;
        std::function<void()> arrange;
        std::function<void()> restore;
        ErrorType type;
        int httpStatus;
        bool retryable;
        float retryAfter;
    };
    auto const script = [](velmora_sim::Outcome outcome) {
        return [outcome] { velmora_sim::scriptOutcome(Op::RevokeToken, outcome); };
    };
    auto const nothing = [] {};
    Case const cases[] = {
        {"scripted offline", script(velmora_sim::offline()), nothing, ErrorType::NetworkError, 0, false, 0},
        {"rate limited", script(velmora_sim::rateLimited(2.5F)), nothing, ErrorType::HTTPError, 429, true, 2.5F},
        {"a server error", script(velmora_sim::serverError(503)), nothing, ErrorType::HTTPError, 503, true, 0},
        {"a scripted refusal", script(velmora_sim::invalidGrant()), nothing, ErrorType::HTTPError, 400, false, 0},
        {"offline", [] { velmora_sim::setOffline(true); }, [] { velmora_sim::setOffline(false); },
         ErrorType::NetworkError, 0, false, 0},
        {"the network down for a while", [] { velmora_sim::networkDownFor(1h); },
         [] { velmora_sim::networkDownFor(0ms); }, ErrorType::NetworkError, 0, false, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        startAfresh();
        TokenPair const pair = signIn();
        connect();
        c.arrange();

        Answer const answer = revoke(pair.refreshToken);
        ASSERT_TRUE(answer.delivered);
        EXPECT_EQ(answer.type, c.type);
        EXPECT_EQ(answer.httpStatus, c.httpStatus);
        EXPECT_EQ(answer.retryable, c.retryable);
        EXPECT_FLOAT_EQ(answer.retryAfter, c.retryAfter);
        EXPECT_FALSE(closedForItsToken(changesAfter(2)));

        c.restore();
        EXPECT_EQ(velmora_sim::revokedGrants(), 0);
        EXPECT_FALSE(velmora_sim::tokenRevoked(pair.accessToken));
        EXPECT_EQ(acceptedElsewhere(pair.accessToken), ErrorType::None);
        EXPECT_FALSE(refresh(pair.refreshToken).accessToken.empty());
    }
}

TEST_F(TokenRevocationTest, AThrowingRevokeIsJournaledAndRevokesNothing) {
    TokenPair const pair = signIn();
    connect();
    velmora_sim::scriptFault({.op = Op::RevokeToken, .message = "lost the revocation"});
    Answer answer;
    EXPECT_THROW(client_.RevokeToken(kAppId, pair.refreshToken, recordInto(answer)), std::runtime_error);
    EXPECT_TRUE(changesAfter(3).empty());
    EXPECT_FALSE(answer.delivered);
    EXPECT_EQ(velmora_sim::journalOf(Op::RevokeToken).size(), 1u);
    EXPECT_EQ(velmora_sim::revokedGrants(), 0);
    EXPECT_FALSE(refresh(pair.refreshToken).accessToken.empty());
}

TEST_F(TokenRevocationTest, AHeldRevokeHasRevokedBeforeItsAnswerArrives) {
    TokenPair const pair = signIn();
    connect();
    velmora_sim::holdCompletions(Op::RevokeToken);
    Answer answer;
    client_.RevokeToken(kAppId, pair.accessToken, recordInto(answer));
    EXPECT_EQ(changesAfter(3), Walk{kAuthenticationClosed}) << "the gateway closes at once";
    EXPECT_FALSE(answer.delivered);
    EXPECT_EQ(velmora_sim::heldCompletions(Op::RevokeToken), 1);
    EXPECT_TRUE(velmora_sim::tokenRevoked(pair.refreshToken));
    expectInvalidGrant(refreshAnswer(pair.refreshToken));

    velmora_sim::releaseHeld(Op::RevokeToken);
    EXPECT_FALSE(answer.delivered) << "only the pump delivers it";
    pump();
    ASSERT_TRUE(answer.delivered);
    EXPECT_EQ(answer.type, ErrorType::None);
    client_.Connect();
    EXPECT_EQ(changesAfter(3), (Walk{kConnecting, kAuthenticationClosed})) << "with the token it was connected with";
}

TEST_F(TokenRevocationTest, APairStillOnItsWayBelongsToTheGrantItWasRefreshedFrom) {
    TokenPair const pair = signIn();
    velmora_sim::holdCompletions(Op::RefreshToken);
    TokenPair onItsWay;
    client_.RefreshToken(kAppId, pair.refreshToken,
                         [&onItsWay](ClientResult, std::string accessToken, std::string refreshToken, auto&&...) {
                             onItsWay = {std::move(accessToken), std::move(refreshToken)};
                         });
    // Issued last: the only token of the grant that still works.
    std::string const newestRefreshToken = velmora_sim::issuedSecrets().back();
    EXPECT_EQ(revoke(newestRefreshToken).type, ErrorType::None);
    EXPECT_EQ(velmora_sim::revokedGrants(), 1);

    velmora_sim::releaseHeld(Op::RefreshToken);
    pump();
    ASSERT_FALSE(onItsWay.accessToken.empty()) << "Discord answered it before the revoke";
    EXPECT_TRUE(onItsWay.refreshToken == newestRefreshToken);
    EXPECT_EQ(acceptedElsewhere(onItsWay.accessToken), ErrorType::AuthorizationFailed);
    expectInvalidGrant(refreshAnswer(onItsWay.refreshToken));
}

TEST_F(TokenRevocationTest, ARevokeOfAClientDroppedBeforeItsAnswerNeverReachedDiscordUnlessAnsweredAnyway) {
    struct Case {
        char const* name;
        std::function<void()> makeWait;
        bool answeredAnyway;
    };
    Case const cases[] = {
        {"queued", [] {}, false},
        {"held", [] { velmora_sim::holdCompletions(Op::RevokeToken); }, false},
        {"in flight", [] { velmora_sim::setAsynchronous(true, 1h); }, false},
        {"answered anyway",
         [] { velmora_sim::scriptOutcome(Op::RevokeToken, {.failWith = std::nullopt, .deliverAfterDrop = true}); },
         true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        startAfresh();
        TokenPair const pair = signIn();
        connect();
        c.makeWait();
        Answer answer;
        {
            Client leaving;
            leaving.RevokeToken(kAppId, pair.refreshToken, recordInto(answer));
        }
        velmora_sim::setAsynchronous(false);
        EXPECT_FALSE(answer.delivered) << "not from inside the destructor";
        EXPECT_EQ(changesAfter(2), Walk{kAuthenticationClosed}) << "a connection it closed stays closed";
        ASSERT_TRUE(answer.delivered);
        EXPECT_EQ(answer.type, c.answeredAnyway ? ErrorType::None : ErrorType::ClientDestroyed);

        EXPECT_EQ(velmora_sim::revokedGrants(), c.answeredAnyway ? 1 : 0);
        EXPECT_EQ(velmora_sim::tokenRevoked(pair.refreshToken), c.answeredAnyway);
        client_.Connect();
        Walk const reconnect =
            c.answeredAnyway ? Walk{kConnecting, kAuthenticationClosed} : Walk{kConnecting, kConnected, kReady};
        EXPECT_EQ(changesAfter(3), reconnect);
        if (c.answeredAnyway) {
            expectInvalidGrant(refreshAnswer(pair.refreshToken));
        } else {
            EXPECT_FALSE(refresh(pair.refreshToken).accessToken.empty());
        }
    }
}

TEST_F(TokenRevocationTest, WithSecretsLoggedTheRevocationsFormCarriesItsToken) {
    TokenPair const pair = signIn();
    std::vector<std::string> lines;
    client_.AddLogCallback([&lines](std::string line, discordpp::LoggingSeverity) { lines.push_back(std::move(line)); },
                           discordpp::LoggingSeverity::Warning);
    velmora_sim::logSecrets(true);
    revoke(pair.refreshToken);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("token=" + pair.refreshToken), std::string::npos);
}

}  // namespace
}  // namespace velmora_sim_tests
