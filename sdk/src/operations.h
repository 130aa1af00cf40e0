// The simulated Discord's answers to the client operations that do more than
// set a field; client.cpp has journaled each call before it gets here.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "access.h"
#include "discordpp.h"
#include "simulator.h"

namespace velmora_sim {

inline constexpr char kDefaultScopes[] = "openid sdk.social_layer_presence";

// connection.cpp
void connect(ClientState const& client);

// auth_server.cpp
discordpp::AuthorizationCodeVerifier createVerifier();
void authorize(AuthorizationRequest const& request,
               discordpp::Client::AuthorizationCallback callback);
void exchangeCode(uint64_t applicationId, std::string const& code, std::string const& codeVerifier,
                  std::string const& redirectUri,
                  discordpp::Client::TokenExchangeCallback callback);
void redeemRefreshToken(std::string const& refreshToken,
                        discordpp::Client::TokenExchangeCallback callback);
void updateToken(uint64_t clientSerial, std::string const& accessToken,
                 discordpp::Client::UpdateTokenCallback callback);

// social.cpp
void updateRichPresence(SubmittedActivity activity,
                        discordpp::Client::UpdateRichPresenceCallback callback);
void clearRichPresence();
void sendActivityInvite(uint64_t userId, discordpp::Client::SendActivityInviteCallback callback);
std::vector<discordpp::RelationshipHandle> relationshipHandles();

// A completion that hands values to a callback the library may have left empty.
template <class Callback, class... Values>
Delivery completion(Callback callback, Values... values) {
    return [callback = std::move(callback), ... values = std::move(values)] {
        if (callback) {
            callback(values...);
        }
    };
}

}  // namespace velmora_sim
