// The simulated Discord's answers to the client operations that do more than
// set a field; client.cpp has journaled each call before it gets here.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "access.h"
#include "discordpp.h"
#include "simulator.h"

namespace velmora_sim {

inline constexpr char kDefaultScopes[] = "openid sdk.social_layer_presence";
// The gateway's close code for a token it does not take.
inline constexpr int32_t kAuthenticationFailed = 4004;

// How a connection ends for the network, and for a token the gateway does not take.
inline constexpr StatusChange kConnectionFailed{discordpp::Client::Status::Disconnected,
                                                discordpp::Client::Error::ConnectionFailed};
inline constexpr StatusChange kAuthenticationClose{discordpp::Client::Status::Disconnected,
                                                   discordpp::Client::Error::UnexpectedClose, kAuthenticationFailed};

// A client's request: its callback, copied as the binding copies it, and the
// answers it can get. Unless its outcome says deliverAfterDrop, an answer
// still pending when the client is dropped is withdrawn and becomes
// ClientDestroyed with empty values. A withdrawal must not allocate.
template <class... Rest>
class Request {
public:
    using Callback = std::function<void(discordpp::ClientResult, Rest...)>;

    Request(uint64_t client, Op op, Outcome const& outcome, Callback given)
        : client_(client),
          op_(op),
          deliverAfterDrop_(outcome.deliverAfterDrop),
          callback_(keepCopy(std::move(given))) {}

    Pending answer(Withdrawal withdrawal, ResultFields result, Rest... values) const {
        Pending pending{.client = client_,
                        .callbackName = opName(op_),
                        .delivery = deliver(callback_, std::move(result), std::move(values)...)};
        if (!deliverAfterDrop_) {
            pending.ifClientDropped =
                deliver(callback_, ResultFields{.type = discordpp::ErrorType::ClientDestroyed}, Rest{}...);
            pending.withdrawal = std::move(withdrawal);
        }
        return pending;
    }

    Pending succeed(Withdrawal withdrawal, Rest... values) const {
        return answer(std::move(withdrawal), ResultFields{}, std::move(values)...);
    }

    Pending fail(ResultFields failure) const { return answer({}, std::move(failure), Rest{}...); }

private:
    static Delivery deliver(std::shared_ptr<Callback const> callback, ResultFields result, Rest... values) {
        return [callback = std::move(callback), result = std::move(result), ... values = std::move(values)] {
            if (*callback) {
                (*callback)(Access::result(result), values...);
            }
        };
    }

    uint64_t client_;
    Op op_;
    bool deliverAfterDrop_;
    std::shared_ptr<Callback const> callback_;
};

// connection.cpp
void connect(ClientState& client);
void disconnect(ClientState& client);

// network.cpp: the failure an offline Discord gives a request of op, unless a
// script decided already.
std::optional<ResultFields> offlineRefusal(Guard const& lock, Op op, Outcome const& outcome);
// The refusal of a presence update over the rate limit; counts an accepted one.
std::optional<ResultFields> presenceRateLimit(Guard const& lock);

// auth_server.cpp
discordpp::AuthorizationCodeVerifier createVerifier();
void authorize(uint64_t client, AuthorizationRequest const& request, discordpp::Client::AuthorizationCallback callback);
void abortAuthorize(uint64_t client);
void exchangeCode(uint64_t client, uint64_t applicationId, std::string const& code, std::string const& codeVerifier,
                  std::string const& redirectUri, discordpp::Client::TokenExchangeCallback callback);
void redeemRefreshToken(uint64_t client, std::string const& refreshToken,
                        discordpp::Client::TokenExchangeCallback callback);
void updateToken(uint64_t client, std::string const& accessToken, discordpp::Client::UpdateTokenCallback callback);

// grants.cpp: the grant each token belongs to, and the grants RevokeToken ended.
// A grant of its own, for a code exchange or a minted refresh token.
uint64_t startGrant(Guard const& lock);
void addToGrant(Guard const& lock, std::string const& token, uint64_t grant);
std::optional<uint64_t> grantOf(Guard const& lock, std::string const& token);
// A token of a withdrawn answer belongs to no grant. Allocates nothing.
void leaveGrant(Guard const& lock, std::string const& token) noexcept;
bool inRevokedGrant(Guard const& lock, std::string const& token);
void revokeToken(uint64_t client, std::string const& token, discordpp::Client::RevokeTokenCallback callback);

// token_lifetime.cpp: the client's connection, or the Connect under way,
// closes with 4004 at the next pump, unless it is Disconnected or
// disconnecting, stuck in Reconnecting, or holds no token.
void closeIfConnected(Guard const& lock, ClientState& client);

// social.cpp
void updateRichPresence(uint64_t client, SubmittedActivity activity,
                        discordpp::Client::UpdateRichPresenceCallback callback);
void clearRichPresence();
void sendActivityInvite(uint64_t client, uint64_t userId, discordpp::Client::SendActivityInviteCallback callback);
std::vector<discordpp::RelationshipHandle> relationshipHandles();

}  // namespace velmora_sim
