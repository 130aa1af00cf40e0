// Discord's OAuth2 side: PKCE verifiers, authorization codes, and the token
// pairs they are exchanged for, with the checks a real server makes.
#include <algorithm>
#include <iterator>
#include <list>
#include <set>
#include <utility>

#include "operations.h"

namespace velmora_sim {
namespace {

using discordpp::AuthorizationTokenType;
using discordpp::ErrorType;

constexpr char kRedirectUri[] = "http://127.0.0.1:53134/callback";
constexpr std::string_view kUnreserved = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";
constexpr std::string_view kTokenAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kTokenLength = 40;
constexpr std::size_t kCodeLength = 30;
constexpr int32_t kTokenLifetimeSeconds = 604800;

using CodeRequest = Request<std::string, std::string>;
using TokenRequest = Request<std::string, std::string, AuthorizationTokenType, int32_t, std::string>;
using PlainRequest = Request<>;

std::string issue(Guard const&, std::string secret) {
    simulator().session.issuedSecrets.push_back(secret);
    return secret;
}

// A secret of a withdrawn answer was never handed out.
void unissue(Guard const&, std::string const& secret) {
    std::vector<std::string>& issued = simulator().session.issuedSecrets;
    if (auto const found = std::ranges::find(issued, secret); found != issued.end()) {
        issued.erase(found);
    }
}

std::string newToken(Guard const& lock) { return issue(lock, randomText(lock, kTokenLength, kTokenAlphabet)); }

struct TokenGrant {
    std::optional<ResultFields> refusal;
    std::string accessToken;
    std::string refreshToken;
};

// The pair joins the grant chain it continues, or starts a grant of its own.
TokenGrant grantTokens(Guard const& lock, uint64_t client, Outcome const& outcome, std::optional<uint64_t> chain) {
    Session& session = simulator().session;
    TokenGrant grant;
    grant.accessToken = newToken(lock);
    session.accessTokens.insert(grant.accessToken);
    grant.refreshToken = outcome.overrideText ? issue(lock, *outcome.overrideText) : newToken(lock);
    session.unusedRefreshTokens.insert(grant.refreshToken);
    session.accessTokenIssuedWith[grant.refreshToken] = grant.accessToken;
    uint64_t const grantOfPair = chain ? *chain : startGrant(lock);
    addToGrant(lock, grant.accessToken, grantOfPair);
    addToGrant(lock, grant.refreshToken, grantOfPair);
    noteSecretLine(lock, client,
                   R"(token answer {"access_token": ")" + grant.accessToken + R"(", "token_type": "Bearer", )" +
                       R"("expires_in": 604800, "refresh_token": ")" + grant.refreshToken + R"(", "scope": ")" +
                       kDefaultScopes + R"("})");
    return grant;
}

void withdrawGrant(Guard const& lock, TokenGrant const& grant) {
    if (grant.refusal) {
        return;
    }
    Session& session = simulator().session;
    session.accessTokens.erase(grant.accessToken);
    session.unusedRefreshTokens.erase(grant.refreshToken);
    session.accessTokenIssuedWith.erase(grant.refreshToken);
    leaveGrant(lock, grant.accessToken);
    leaveGrant(lock, grant.refreshToken);
    unissue(lock, grant.accessToken);
    unissue(lock, grant.refreshToken);
}

// The refusal stands when scripted or the network is down; otherwise the
// request's own check decides and, if it passes, a new pair is granted in
// the chain. A grant Discord does not know, one already spent or one revoked
// is refused as its OAuth2 endpoint refuses it.
template <class Check>
TokenGrant decide(Guard const& lock, uint64_t client, Op op, Outcome const& outcome, std::optional<uint64_t> chain,
                  Check&& requestIsValid) {
    if (auto refusal = offlineRefusal(lock, op, outcome)) {
        return TokenGrant{std::move(refusal), {}, {}};
    }
    if (!requestIsValid()) {
        return TokenGrant{scriptedFailure(invalidGrant()), {}, {}};
    }
    return grantTokens(lock, client, outcome, chain);
}

// The grant as delivered, emptied where the outcome says; a withdrawal also
// takes the grant back.
Pending tokenAnswer(TokenRequest const& asked, Outcome const& outcome, TokenGrant grant, Withdrawal undoRequest) {
    if (grant.refusal) {
        return asked.answer(std::move(undoRequest), std::move(*grant.refusal), std::string(), std::string(),
                            AuthorizationTokenType::Bearer, int32_t{0}, std::string());
    }
    std::string accessToken = outcome.emptyAccessToken ? std::string() : grant.accessToken;
    std::string refreshToken = outcome.emptyRefreshToken ? std::string() : grant.refreshToken;
    return asked.succeed(
        [grant = std::move(grant), undoRequest = std::move(undoRequest)](Guard const& lock) {
            withdrawGrant(lock, grant);
            undoRequest(lock);
        },
        std::move(accessToken), std::move(refreshToken), AuthorizationTokenType::Bearer, kTokenLifetimeSeconds,
        std::string(kDefaultScopes));
}

bool holdsOnlyZeros(std::string const& text, std::size_t length) {
    return text.size() == length && std::ranges::all_of(text, [](char c) { return c == '\0'; });
}

// Runs after whichever answer the pending request gets.
Pending followedBy(Pending pending, Delivery after) {
    auto const shared = std::make_shared<Delivery const>(std::move(after));
    for (Delivery* answer : {&pending.delivery, &pending.ifClientDropped}) {
        if (*answer) {
            *answer = [first = std::move(*answer), shared] {
                first();
                (*shared)();
            };
        }
    }
    return pending;
}

// The access token a refresh revoked, kept as the set's own node so that a
// withdrawal puts it back without allocating.
struct SpentAccessToken {
    std::set<std::string>::node_type node;
    std::string token;
    bool revokedByTheRefresh = false;
    uint64_t revocationsBefore = 0;
};

// A refresh spends the pair its refresh token belongs to: the access token
// issued with it stops working too, though a client connected with it stays.
void revokePairedAccessToken(Guard const&, std::string const& refreshToken, SpentAccessToken& spent) {
    Session& session = simulator().session;
    auto const paired = session.accessTokenIssuedWith.find(refreshToken);
    if (paired == session.accessTokenIssuedWith.end()) {
        return;
    }
    // What allocates comes first, so that running out of memory changes nothing.
    spent.token = paired->second;
    spent.revokedByTheRefresh = session.revokedAccessTokens.insert(spent.token).second;
    spent.node = session.accessTokens.extract(spent.token);
    spent.revocationsBefore = session.revocations;
}

void unrevoke(Guard const&, SpentAccessToken& spent) {
    Session& session = simulator().session;
    if (spent.revocationsBefore != session.revocations) {
        return;  // revokeAccessTokens ended it anyway
    }
    if (!spent.node.empty()) {
        session.accessTokens.insert(std::move(spent.node));
    }
    if (spent.revokedByTheRefresh) {
        session.revokedAccessTokens.erase(spent.token);
    }
}

}  // namespace

discordpp::AuthorizationCodeVerifier createVerifier() {
    Guard lock = simulator().lock();
    std::uniform_int_distribution<std::size_t> pickLength(43, 128);
    std::string text = issue(lock, randomText(lock, pickLength(simulator().random), kUnreserved));
    std::string challenge = s256Challenge(text);
    return Access::verifier(std::move(text), std::move(challenge));
}

void authorize(uint64_t client, AuthorizationRequest const& request,
               discordpp::Client::AuthorizationCallback callback) {
    Guard lock = simulator().lock();
    Outcome const outcome = takeOutcome(lock, Op::Authorize).value_or(Outcome{});
    CodeRequest const asked(client, Op::Authorize, outcome, std::move(callback));
    std::optional<ResultFields> refusal = scriptedFailure(outcome);
    if (!refusal && !(request.clientId && request.codeChallenge)) {
        refusal = ResultFields{.type = ErrorType::ValidationError};
    }
    if (refusal) {
        queueCompletion(lock, Op::Authorize, asked.fail(std::move(*refusal)));
        return;
    }
    if (outcome.unanswered) {
        // Nobody approves or declines; the flow waits until it is aborted.
        simulator().session.unansweredAuthorizations.push_back(
            asked.answer({}, ResultFields{.type = ErrorType::Aborted}, std::string(), std::string()));
        return;
    }
    std::string code;
    Withdrawal withdrawal;
    if (!outcome.emptyCode) {
        code = issue(lock, outcome.overrideText.value_or(randomText(lock, kCodeLength, kTokenAlphabet)));
        simulator().session.codes[code] = IssuedCode{*request.clientId, *request.codeChallenge, kRedirectUri, false};
        noteSecretLine(lock, client, std::string("authorized: GET ") + kRedirectUri + "?code=" + code);
        withdrawal = [code](Guard const& withdrawing) {
            simulator().session.codes.erase(code);
            unissue(withdrawing, code);
        };
    }
    queueCompletion(lock, Op::Authorize,
                    asked.succeed(std::move(withdrawal), std::move(code), std::string(kRedirectUri)));
}

void abortAuthorize(uint64_t client) {
    Guard lock = simulator().lock();
    std::list<Pending>& waiting = simulator().session.unansweredAuthorizations;
    for (auto at = waiting.begin(); at != waiting.end();) {
        auto const next = std::next(at);
        if (at->client == client) {
            queueNow(lock, std::move(*at));
            waiting.erase(at);
        }
        at = next;
    }
}

void exchangeCode(uint64_t client, uint64_t applicationId, std::string const& code, std::string const& codeVerifier,
                  std::string const& redirectUri, discordpp::Client::TokenExchangeCallback callback) {
    Guard lock = simulator().lock();
    Outcome const outcome = takeOutcome(lock, Op::GetToken).value_or(Outcome{});
    TokenRequest const asked(client, Op::GetToken, outcome, std::move(callback));
    bool spentTheCode = false;
    noteSecretLine(lock, client,
                   "POST /api/oauth2/token grant_type=authorization_code&code=" + code + "&code_verifier=" +
                       codeVerifier + "&redirect_uri=" + redirectUri + "&client_id=" + std::to_string(applicationId));
    TokenGrant grant = decide(lock, client, Op::GetToken, outcome, std::nullopt, [&] {
        auto& codes = simulator().session.codes;
        auto const found = codes.find(code);
        if (found == codes.end() || found->second.used) {
            return false;
        }
        IssuedCode& issued = found->second;
        issued.used = true;  // a code is spent by any attempt, as servers do
        spentTheCode = true;
        return issued.clientId == applicationId && issued.redirectUri == redirectUri &&
               s256Challenge(codeVerifier) == issued.challenge;
    });
    Withdrawal unspend = [spentTheCode, code](Guard const&) {
        auto& codes = simulator().session.codes;
        if (auto const found = codes.find(code); spentTheCode && found != codes.end()) {
            found->second.used = false;
        }
    };
    queueCompletion(lock, Op::GetToken, tokenAnswer(asked, outcome, std::move(grant), std::move(unspend)));
}

void redeemRefreshToken(uint64_t client, std::string const& refreshToken,
                        discordpp::Client::TokenExchangeCallback callback) {
    Guard lock = simulator().lock();
    Outcome const outcome = takeOutcome(lock, Op::RefreshToken).value_or(Outcome{});
    TokenRequest const asked(client, Op::RefreshToken, outcome, std::move(callback));
    // Kept as the set's own node, so that putting it back allocates nothing.
    auto const redeemed = std::make_shared<std::set<std::string>::node_type>();
    auto const spentAccessToken = std::make_shared<SpentAccessToken>();
    noteSecretLine(lock, client, "POST /api/oauth2/token grant_type=refresh_token&refresh_token=" + refreshToken);
    TokenGrant grant = decide(lock, client, Op::RefreshToken, outcome, grantOf(lock, refreshToken), [&] {
        if (inRevokedGrant(lock, refreshToken)) {
            return false;
        }
        *redeemed = simulator().session.unusedRefreshTokens.extract(refreshToken);
        return !redeemed->empty();
    });
    if (!grant.refusal) {
        revokePairedAccessToken(lock, refreshToken, *spentAccessToken);
    }
    Withdrawal unredeem = [redeemed, spentAccessToken](Guard const& withdrawing) {
        if (!redeemed->empty()) {
            simulator().session.unusedRefreshTokens.insert(std::move(*redeemed));
        }
        unrevoke(withdrawing, *spentAccessToken);
    };
    // The library promises to wipe the text it lent us by the time its
    // callback returns, and to keep it alive until the callback is destroyed.
    queueCompletion(lock, Op::RefreshToken,
                    followedBy(tokenAnswer(asked, outcome, std::move(grant), std::move(unredeem)),
                               [lent = &refreshToken, length = refreshToken.size()] {
                                   bool const wiped = holdsOnlyZeros(*lent, length);
                                   Guard deliveryLock = simulator().lock();
                                   simulator().session.refreshTextsWiped.push_back(wiped);
                               }));
}

void updateToken(uint64_t client, std::string const& accessToken, discordpp::Client::UpdateTokenCallback callback) {
    Guard lock = simulator().lock();
    Outcome const outcome = takeOutcome(lock, Op::UpdateToken).value_or(Outcome{});
    PlainRequest const asked(client, Op::UpdateToken, outcome, std::move(callback));
    noteSecretLine(lock, client, "GET /api/v10/users/@me Authorization: Bearer " + accessToken);
    if (ClientState* caller = liveClient(lock, client)) {
        caller->tokenExpirationArmed = true;  // the SDK watches the token it was given last
    }
    std::optional<ResultFields> refusal = scriptedFailure(outcome);
    if (!refusal && (!simulator().session.accessTokens.contains(accessToken) || inRevokedGrant(lock, accessToken))) {
        refusal = ResultFields{.type = ErrorType::AuthorizationFailed};
    }
    if (refusal) {
        queueCompletion(lock, Op::UpdateToken, asked.fail(std::move(*refusal)));
        return;
    }
    // The server's answer is what authorizes the client, not the call.
    Pending accepted = asked.succeed({});
    accepted.delivery = [client, accessToken, deliver = std::move(accepted.delivery)] {
        {
            Guard deliveryLock = simulator().lock();
            if (ClientState* live = liveClient(deliveryLock, client)) {
                live->accessToken = accessToken;
            }
        }
        deliver();
    };
    queueCompletion(lock, Op::UpdateToken, std::move(accepted));
}

std::string mintRefreshToken() {
    Guard lock = simulator().lock();
    std::string token = newToken(lock);
    simulator().session.unusedRefreshTokens.insert(token);
    addToGrant(lock, token, startGrant(lock));
    return token;
}

std::vector<std::string> issuedSecrets() {
    Guard lock = simulator().lock();
    return simulator().session.issuedSecrets;
}

}  // namespace velmora_sim
