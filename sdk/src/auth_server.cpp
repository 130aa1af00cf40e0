// Discord's OAuth2 side: PKCE verifiers, authorization codes, and the token
// pairs they are exchanged for, with the checks a real server makes.
#include <algorithm>
#include <utility>

#include "operations.h"

namespace velmora_sim {
namespace {

using discordpp::AuthorizationTokenType;
using discordpp::ErrorType;

constexpr char kRedirectUri[] = "http://127.0.0.1:53134/callback";
constexpr std::string_view kUnreserved =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";
constexpr std::string_view kTokenAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kTokenLength = 40;
constexpr std::size_t kCodeLength = 30;
constexpr int32_t kTokenLifetimeSeconds = 604800;

std::string issue(Guard const&, std::string secret) {
    simulator().session.issuedSecrets.push_back(secret);
    return secret;
}

std::string newToken(Guard const& lock) {
    return issue(lock, randomText(lock, kTokenLength, kTokenAlphabet));
}

struct TokenGrant {
    std::optional<ErrorType> refusal;
    std::string accessToken;
    std::string refreshToken;
};

TokenGrant grantTokens(Guard const& lock, Outcome const& outcome) {
    Session& session = simulator().session;
    TokenGrant grant;
    grant.accessToken = newToken(lock);
    session.accessTokens.insert(grant.accessToken);
    grant.refreshToken =
        outcome.overrideText ? issue(lock, *outcome.overrideText) : newToken(lock);
    session.unusedRefreshTokens.insert(grant.refreshToken);
    if (outcome.emptyAccessToken) {
        grant.accessToken.clear();
    }
    if (outcome.emptyRefreshToken) {
        grant.refreshToken.clear();
    }
    return grant;
}

// The refusal stands when scripted; otherwise the request's own check decides
// and, if it passes, a new pair is granted.
template <class Check>
TokenGrant decide(Guard const& lock, Op op, Check&& requestIsValid) {
    Outcome const outcome = takeOutcome(lock, op).value_or(Outcome{});
    if (outcome.failWith) {
        return TokenGrant{outcome.failWith, {}, {}};
    }
    if (!requestIsValid()) {
        return TokenGrant{ErrorType::AuthorizationFailed, {}, {}};
    }
    return grantTokens(lock, outcome);
}

Delivery tokenCompletion(discordpp::Client::TokenExchangeCallback callback, TokenGrant grant) {
    if (grant.refusal) {
        return completion(std::move(callback), Access::result(*grant.refusal), std::string(),
                          std::string(), AuthorizationTokenType::Bearer, int32_t{0}, std::string());
    }
    return completion(std::move(callback), Access::result(ErrorType::None),
                      std::move(grant.accessToken), std::move(grant.refreshToken),
                      AuthorizationTokenType::Bearer, kTokenLifetimeSeconds,
                      std::string(kDefaultScopes));
}

bool holdsOnlyZeros(std::string const& text, std::size_t length) {
    return text.size() == length && std::ranges::all_of(text, [](char c) { return c == '\0'; });
}

}  // namespace

discordpp::AuthorizationCodeVerifier createVerifier() {
    Guard lock = simulator().lock();
    std::uniform_int_distribution<std::size_t> pickLength(43, 128);
    std::string text = issue(lock, randomText(lock, pickLength(simulator().random), kUnreserved));
    std::string challenge = s256Challenge(text);
    return Access::verifier(std::move(text), std::move(challenge));
}

void authorize(AuthorizationRequest const& request,
               discordpp::Client::AuthorizationCallback callback) {
    Guard lock = simulator().lock();
    Outcome const outcome = takeOutcome(lock, Op::Authorize).value_or(Outcome{});
    std::optional<ErrorType> refusal = outcome.failWith;
    if (!refusal && !(request.clientId && request.codeChallenge)) {
        refusal = ErrorType::ValidationError;
    }
    if (refusal) {
        queueCompletion(lock, Op::Authorize,
                        completion(std::move(callback), Access::result(*refusal), std::string(),
                                   std::string()));
        return;
    }
    std::string code;
    if (!outcome.emptyCode) {
        code = issue(lock, outcome.overrideText.value_or(randomText(lock, kCodeLength, kTokenAlphabet)));
        simulator().session.codes[code] =
            IssuedCode{*request.clientId, *request.codeChallenge, kRedirectUri, false};
    }
    queueCompletion(lock, Op::Authorize,
                    completion(std::move(callback), Access::result(ErrorType::None),
                               std::move(code), std::string(kRedirectUri)));
}

void exchangeCode(uint64_t applicationId, std::string const& code, std::string const& codeVerifier,
                  std::string const& redirectUri,
                  discordpp::Client::TokenExchangeCallback callback) {
    Guard lock = simulator().lock();
    TokenGrant grant = decide(lock, Op::GetToken, [&] {
        auto& codes = simulator().session.codes;
        auto const found = codes.find(code);
        if (found == codes.end() || found->second.used) {
            return false;
        }
        IssuedCode& issued = found->second;
        issued.used = true;  // a code is spent by any attempt, as servers do
        return issued.clientId == applicationId && issued.redirectUri == redirectUri &&
               s256Challenge(codeVerifier) == issued.challenge;
    });
    queueCompletion(lock, Op::GetToken, tokenCompletion(std::move(callback), std::move(grant)));
}

void redeemRefreshToken(std::string const& refreshToken,
                        discordpp::Client::TokenExchangeCallback callback) {
    Guard lock = simulator().lock();
    TokenGrant grant = decide(lock, Op::RefreshToken, [&] {
        return simulator().session.unusedRefreshTokens.erase(refreshToken) > 0;
    });
    // The library promises to wipe the text it lent us by the time its
    // callback returns, and to keep it alive until the callback is destroyed.
    queueCompletion(lock, Op::RefreshToken,
                    [deliver = tokenCompletion(std::move(callback), std::move(grant)),
                     lent = &refreshToken, length = refreshToken.size()] {
                        deliver();
                        bool const wiped = holdsOnlyZeros(*lent, length);
                        Guard deliveryLock = simulator().lock();
                        simulator().session.refreshTextsWiped.push_back(wiped);
                    });
}

void updateToken(uint64_t clientSerial, std::string const& accessToken,
                 discordpp::Client::UpdateTokenCallback callback) {
    Guard lock = simulator().lock();
    Outcome const outcome = takeOutcome(lock, Op::UpdateToken).value_or(Outcome{});
    std::optional<ErrorType> refusal = outcome.failWith;
    if (!refusal && !simulator().session.accessTokens.contains(accessToken)) {
        refusal = ErrorType::AuthorizationFailed;
    }
    if (refusal) {
        queueCompletion(lock, Op::UpdateToken,
                        completion(std::move(callback), Access::result(*refusal)));
        return;
    }
    // The server's answer is what authorizes the client, not the call.
    queueCompletion(lock, Op::UpdateToken,
                    [clientSerial, deliver = completion(std::move(callback),
                                                        Access::result(ErrorType::None))] {
                        {
                            Guard deliveryLock = simulator().lock();
                            if (ClientState* client = liveClient(deliveryLock, clientSerial)) {
                                client->authorized = true;
                            }
                        }
                        deliver();
                    });
}

std::string mintRefreshToken() {
    Guard lock = simulator().lock();
    std::string token = newToken(lock);
    simulator().session.unusedRefreshTokens.insert(token);
    return token;
}

std::vector<std::string> issuedSecrets() {
    Guard lock = simulator().lock();
    return simulator().session.issuedSecrets;
}

}  // namespace velmora_sim
