// discordpp::Client: each operation journals itself at the entry point, then
// acts on the client's state or asks the simulated Discord.
#include <type_traits>
#include <utility>

#include "operations.h"

namespace discordpp {
namespace {

using velmora_sim::Access;
using velmora_sim::Args;
using velmora_sim::ClientState;
using velmora_sim::enter;
using velmora_sim::Guard;
using velmora_sim::Op;
using velmora_sim::simulator;

template <class Value>
std::string text(Value value) {
    if constexpr (std::is_enum_v<Value>) {
        return std::to_string(static_cast<std::underlying_type_t<Value>>(value));
    } else {
        return std::to_string(value);
    }
}

// Swaps a copy of the new callback in under the lock; the replaced one is
// destroyed after it.
template <class Callback>
void installCallback(std::shared_ptr<Callback const> ClientState::*slot, ClientState& client, Callback callback) {
    auto installed = velmora_sim::keepCopy(std::move(callback));
    Guard lock = simulator().lock();
    std::swap(client.*slot, installed);
}

}  // namespace

Client::Client() : state_(velmora_sim::registerClient()) {
    try {
        auto const inside = enter(Op::ClientCreate, state_->serial, {});
    } catch (...) {
        velmora_sim::unregisterClient(*state_);
        throw;
    }
}

Client::Client(Client&& other) noexcept : state_(std::exchange(other.state_, velmora_sim::movedFromClient())) {}

Client& Client::operator=(Client&& other) noexcept {
    velmora_sim::Inside const inside("Client's move");
    if (this != &other) {
        velmora_sim::unregisterClient(*state_);
        state_ = std::exchange(other.state_, velmora_sim::movedFromClient());
    }
    return *this;
}

Client::~Client() {
    velmora_sim::Inside const inside("Client::~Client");
    velmora_sim::unregisterClient(*state_);
}

void Client::AddLogCallback(LogCallback callback, LoggingSeverity minSeverity) {
    auto const inside = enter(Op::AddLogCallback, state_->serial, {{"minSeverity", text(minSeverity)}});
    velmora_sim::LogListener listener{velmora_sim::keepCopy(std::move(callback)), minSeverity};
    Guard lock = simulator().lock();
    state_->logListeners.push_back(std::move(listener));
}

void Client::SetActivityJoinCallback(ActivityJoinCallback callback) {
    auto const inside = enter(Op::SetActivityJoinCallback, state_->serial, {});
    installCallback(&ClientState::joinCallback, *state_, std::move(callback));
}

void Client::SetStatusChangedCallback(OnStatusChanged callback) {
    auto const inside = enter(Op::SetStatusChangedCallback, state_->serial, {});
    installCallback(&ClientState::statusCallback, *state_, std::move(callback));
}

void Client::SetTokenExpirationCallback(TokenExpirationCallback callback) {
    auto const inside = enter(Op::SetTokenExpirationCallback, state_->serial, {});
    installCallback(&ClientState::tokenExpirationCallback, *state_, std::move(callback));
}

bool Client::RegisterLaunchCommand(uint64_t applicationId, std::string command) {
    auto const inside = enter(Op::RegisterLaunchCommand, state_->serial,
                              {{"applicationId", text(applicationId)}, {"command", command}});
    Guard lock = simulator().lock();
    state_->launchCommand = std::move(command);
    return true;
}

void Client::SetApplicationId(uint64_t applicationId) {
    auto const inside = enter(Op::SetApplicationId, state_->serial, {{"applicationId", text(applicationId)}});
    Guard lock = simulator().lock();
    state_->applicationId = applicationId;
}

Client::Status Client::GetStatus() const {
    auto const inside = enter(Op::GetStatus, state_->serial, {});
    Guard lock = simulator().lock();
    return state_->status;
}

AuthorizationCodeVerifier Client::CreateAuthorizationCodeVerifier() {
    auto const inside = enter(Op::CreateAuthorizationCodeVerifier, state_->serial, {});
    return velmora_sim::createVerifier();
}

std::string Client::GetDefaultPresenceScopes() {
    auto const inside = enter(Op::GetDefaultPresenceScopes, 0, {});
    return velmora_sim::kDefaultScopes;
}

void Client::Authorize(AuthorizationArgs args, AuthorizationCallback callback) {
    velmora_sim::AuthorizationRequest const request = Access::request(args);
    Args recorded;
    if (request.clientId) {
        recorded["clientId"] = text(*request.clientId);
    }
    if (request.scopes) {
        recorded["scopes"] = *request.scopes;
    }
    if (request.codeChallenge) {
        recorded["codeChallenge"] = *request.codeChallenge;
    }
    auto const inside = enter(Op::Authorize, state_->serial, std::move(recorded));
    velmora_sim::authorize(state_->serial, request, std::move(callback));
    velmora_sim::flushSecretLog();
}

void Client::AbortAuthorize() {
    auto const inside = enter(Op::AbortAuthorize, state_->serial, {});
    velmora_sim::abortAuthorize(state_->serial);
}

void Client::GetToken(uint64_t applicationId, std::string const& code, std::string const& codeVerifier,
                      std::string const& redirectUri, TokenExchangeCallback callback) {
    auto const inside = enter(Op::GetToken, state_->serial,
                              {{"applicationId", text(applicationId)},
                               {"code", code},
                               {"codeVerifier", codeVerifier},
                               {"redirectUri", redirectUri}});
    velmora_sim::exchangeCode(state_->serial, applicationId, code, codeVerifier, redirectUri, std::move(callback));
    velmora_sim::flushSecretLog();
}

void Client::RefreshToken(uint64_t applicationId, std::string const& refreshToken, TokenExchangeCallback callback) {
    auto const inside = enter(Op::RefreshToken, state_->serial,
                              {{"applicationId", text(applicationId)}, {"refreshToken", refreshToken}});
    velmora_sim::redeemRefreshToken(state_->serial, refreshToken, std::move(callback));
    velmora_sim::flushSecretLog();
}

void Client::RevokeToken(uint64_t applicationId, std::string const& token, RevokeTokenCallback callback) {
    auto const inside =
        enter(Op::RevokeToken, state_->serial, {{"applicationId", text(applicationId)}, {"token", token}});
    velmora_sim::revokeToken(state_->serial, token, std::move(callback));
    velmora_sim::flushSecretLog();
}

void Client::UpdateToken(AuthorizationTokenType tokenType, std::string token, UpdateTokenCallback callback) {
    auto const inside = enter(Op::UpdateToken, state_->serial, {{"tokenType", text(tokenType)}, {"token", token}});
    velmora_sim::updateToken(state_->serial, token, std::move(callback));
    velmora_sim::flushSecretLog();
}

void Client::Connect() {
    auto const inside = enter(Op::Connect, state_->serial, {});
    velmora_sim::connect(*state_);
}

void Client::Disconnect() {
    auto const inside = enter(Op::Disconnect, state_->serial, {});
    velmora_sim::disconnect(*state_);
}

void Client::UpdateRichPresence(Activity activity, UpdateRichPresenceCallback callback) {
    velmora_sim::Inside const calling(velmora_sim::opName(Op::UpdateRichPresence));
    velmora_sim::SubmittedActivity submitted = Access::submitted(activity);
    Args recorded;
    if (submitted.details) {
        recorded["details"] = *submitted.details;
    }
    auto const inside = enter(Op::UpdateRichPresence, state_->serial, std::move(recorded));
    velmora_sim::updateRichPresence(state_->serial, std::move(submitted), std::move(callback));
}

void Client::ClearRichPresence() {
    auto const inside = enter(Op::ClearRichPresence, state_->serial, {});
    velmora_sim::clearRichPresence();
}

void Client::SendActivityInvite(uint64_t userId, std::string const& content, SendActivityInviteCallback callback) {
    auto const inside = enter(Op::SendActivityInvite, state_->serial, {{"userId", text(userId)}, {"content", content}});
    velmora_sim::sendActivityInvite(state_->serial, userId, std::move(callback));
}

std::vector<RelationshipHandle> Client::GetRelationships() const {
    auto const inside = enter(Op::GetRelationships, state_->serial, {});
    return velmora_sim::relationshipHandles();
}

}  // namespace discordpp
