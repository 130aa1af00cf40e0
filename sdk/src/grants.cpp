// A grant: what one authorization (its code exchange) or a minted refresh
// token started, with every pair rotated from it since. RevokeToken ends a
// grant whole, given any token of it that still works, as Discord's token
// revocation endpoint does.
#include <optional>
#include <string>
#include <utility>

#include "operations.h"

namespace velmora_sim {
namespace {

// A refresh token not yet spent, or an access token Discord still takes.
bool worksNow(Guard const& lock, std::string const& token) {
    Session const& session = simulator().session;
    bool const issuedAndUnspent = session.unusedRefreshTokens.contains(token) || session.accessTokens.contains(token);
    return issuedAndUnspent && !inRevokedGrant(lock, token);
}

}  // namespace

uint64_t startGrant(Guard const&) { return ++simulator().session.grantsStarted; }

void addToGrant(Guard const&, std::string const& token, uint64_t grant) {
    simulator().session.grantOfToken[token] = grant;
}

std::optional<uint64_t> grantOf(Guard const&, std::string const& token) {
    auto const& grants = simulator().session.grantOfToken;
    auto const found = grants.find(token);
    return found == grants.end() ? std::nullopt : std::optional(found->second);
}

void leaveGrant(Guard const&, std::string const& token) noexcept { simulator().session.grantOfToken.erase(token); }

bool inRevokedGrant(Guard const& lock, std::string const& token) {
    std::optional<uint64_t> const grant = grantOf(lock, token);
    return grant && simulator().session.revokedGrants.contains(*grant);
}

void revokeToken(uint64_t client, std::string const& token, discordpp::Client::RevokeTokenCallback callback) {
    Guard lock = simulator().lock();
    Outcome const outcome = takeOutcome(lock, Op::RevokeToken).value_or(Outcome{});
    Request<> const asked(client, Op::RevokeToken, outcome, std::move(callback));
    noteSecretLine(lock, client, "POST /api/oauth2/token/revoke token=" + token);
    if (auto refusal = offlineRefusal(lock, Op::RevokeToken, outcome)) {
        queueCompletion(lock, Op::RevokeToken, asked.fail(std::move(*refusal)));
        return;
    }
    // A token that no longer works, or never did, is answered as revoked all
    // the same (RFC 7009): it works no more, which is what the caller asked.
    std::optional<uint64_t> const grant = worksNow(lock, token) ? grantOf(lock, token) : std::nullopt;
    if (!grant) {
        queueCompletion(lock, Op::RevokeToken, asked.succeed({}));
        return;
    }
    simulator().session.revokedGrants.insert(*grant);
    for (auto const& [serial, live] : simulator().clients) {
        if (grantOf(lock, live->accessToken) == grant) {
            closeIfConnected(lock, *live);
        }
    }
    // Unanswered, it never reached Discord: the grant works again, though a
    // connection it closed stays closed.
    queueCompletion(lock, Op::RevokeToken, asked.succeed([revoked = *grant](Guard const&) {
        simulator().session.revokedGrants.erase(revoked);
    }));
}

bool tokenRevoked(std::string const& token) {
    Guard lock = simulator().lock();
    return inRevokedGrant(lock, token);
}

int revokedGrants() {
    Guard lock = simulator().lock();
    return static_cast<int>(simulator().session.revokedGrants.size());
}

}  // namespace velmora_sim
