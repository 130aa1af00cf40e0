// The binding's value types. Their operations pass the entry point too, so a
// test can make any of them throw; copies and moves do not.
#include <utility>

#include "access.h"
#include "simulator.h"

using velmora_sim::Access;
using velmora_sim::enter;
using velmora_sim::Inside;
using velmora_sim::Op;

#define VELMORA_VALUE_SEMANTICS(Type)                 \
    Type::Type(Type const&) = default;                \
    Type::Type(Type&&) noexcept = default;            \
    Type& Type::operator=(Type const&) = default;     \
    Type& Type::operator=(Type&&) noexcept = default; \
    Type::~Type() = default;

namespace discordpp {

VELMORA_VALUE_SEMANTICS(ClientResult)
VELMORA_VALUE_SEMANTICS(AuthorizationCodeChallenge)
VELMORA_VALUE_SEMANTICS(AuthorizationCodeVerifier)
VELMORA_VALUE_SEMANTICS(AuthorizationArgs)
VELMORA_VALUE_SEMANTICS(ActivityTimestamps)
VELMORA_VALUE_SEMANTICS(ActivityAssets)
VELMORA_VALUE_SEMANTICS(ActivityParty)
VELMORA_VALUE_SEMANTICS(ActivitySecrets)
VELMORA_VALUE_SEMANTICS(Activity)
VELMORA_VALUE_SEMANTICS(UserHandle)
VELMORA_VALUE_SEMANTICS(RelationshipHandle)

ClientResult::ClientResult() = default;

bool ClientResult::Successful() const {
    Inside const inside("ClientResult::Successful");
    return type_ == ErrorType::None;
}

ErrorType ClientResult::Type() const {
    Inside const inside("ClientResult::Type");
    return type_;
}

std::string ClientResult::Error() const {
    Inside const inside("ClientResult::Error");
    return error_;
}

int32_t ClientResult::ErrorCode() const {
    Inside const inside("ClientResult::ErrorCode");
    return errorCode_;
}

HttpStatusCode ClientResult::Status() const {
    Inside const inside("ClientResult::Status");
    return status_;
}

std::string ClientResult::ResponseBody() const {
    Inside const inside("ClientResult::ResponseBody");
    return responseBody_;
}

bool ClientResult::Retryable() const {
    Inside const inside("ClientResult::Retryable");
    return retryable_;
}

float ClientResult::RetryAfter() const {
    Inside const inside("ClientResult::RetryAfter");
    return retryAfter_;
}

AuthorizationCodeChallenge::AuthorizationCodeChallenge() = default;

AuthorizationCodeVerifier::AuthorizationCodeVerifier() = default;

AuthorizationCodeChallenge AuthorizationCodeVerifier::Challenge() const {
    auto const inside = enter(Op::VerifierChallenge);
    return Access::challenge(challenge_);
}

std::string AuthorizationCodeVerifier::Verifier() const {
    auto const inside = enter(Op::VerifierText);
    return verifier_;
}

AuthorizationArgs::AuthorizationArgs() = default;

void AuthorizationArgs::SetClientId(uint64_t clientId) {
    auto const inside = enter(Op::ArgsSetClientId);
    clientId_ = clientId;
}

void AuthorizationArgs::SetScopes(std::string scopes) {
    auto const inside = enter(Op::ArgsSetScopes);
    scopes_ = std::move(scopes);
}

void AuthorizationArgs::SetCodeChallenge(std::optional<AuthorizationCodeChallenge> codeChallenge) {
    auto const inside = enter(Op::ArgsSetCodeChallenge);
    if (codeChallenge) {
        codeChallenge_ = Access::challengeText(*codeChallenge);
    } else {
        codeChallenge_.reset();
    }
}

ActivityTimestamps::ActivityTimestamps() { auto const inside = enter(Op::TimestampsSetter); }

void ActivityTimestamps::SetStart(uint64_t start) {
    auto const inside = enter(Op::TimestampsSetter);
    start_ = start;
}

ActivityAssets::ActivityAssets() { auto const inside = enter(Op::AssetsSetter); }

void ActivityAssets::SetLargeImage(std::optional<std::string> largeImage) {
    auto const inside = enter(Op::AssetsSetter);
    largeImage_ = std::move(largeImage);
}

void ActivityAssets::SetLargeText(std::optional<std::string> largeText) {
    auto const inside = enter(Op::AssetsSetter);
    largeText_ = std::move(largeText);
}

void ActivityAssets::SetSmallImage(std::optional<std::string> smallImage) {
    auto const inside = enter(Op::AssetsSetter);
    smallImage_ = std::move(smallImage);
}

void ActivityAssets::SetSmallText(std::optional<std::string> smallText) {
    auto const inside = enter(Op::AssetsSetter);
    smallText_ = std::move(smallText);
}

ActivityParty::ActivityParty() { auto const inside = enter(Op::PartySetter); }

void ActivityParty::SetId(std::string id) {
    auto const inside = enter(Op::PartySetter);
    id_ = std::move(id);
}

void ActivityParty::SetCurrentSize(int32_t currentSize) {
    auto const inside = enter(Op::PartySetter);
    currentSize_ = currentSize;
}

void ActivityParty::SetMaxSize(int32_t maxSize) {
    auto const inside = enter(Op::PartySetter);
    maxSize_ = maxSize;
}

void ActivityParty::SetPrivacy(ActivityPartyPrivacy privacy) {
    auto const inside = enter(Op::PartySetter);
    privacy_ = privacy;
}

ActivitySecrets::ActivitySecrets() { auto const inside = enter(Op::SecretsSetter); }

void ActivitySecrets::SetJoin(std::string join) {
    auto const inside = enter(Op::SecretsSetter);
    join_ = std::move(join);
}

Activity::Activity() { auto const inside = enter(Op::ActivityCreate); }

void Activity::SetType(ActivityTypes type) {
    auto const inside = enter(Op::ActivitySetter);
    type_ = type;
}

void Activity::SetSupportedPlatforms(ActivityGamePlatforms supportedPlatforms) {
    auto const inside = enter(Op::ActivitySetter);
    supportedPlatforms_ = supportedPlatforms;
}

void Activity::SetDetails(std::optional<std::string> details) {
    auto const inside = enter(Op::ActivitySetter);
    details_ = std::move(details);
}

void Activity::SetState(std::optional<std::string> state) {
    auto const inside = enter(Op::ActivitySetter);
    state_ = std::move(state);
}

void Activity::SetTimestamps(std::optional<ActivityTimestamps> timestamps) {
    auto const inside = enter(Op::ActivitySetter);
    timestamps_ = std::move(timestamps);
}

void Activity::SetAssets(std::optional<ActivityAssets> assets) {
    auto const inside = enter(Op::ActivitySetter);
    assets_ = std::move(assets);
}

void Activity::SetParty(std::optional<ActivityParty> party) {
    auto const inside = enter(Op::ActivitySetter);
    party_ = std::move(party);
}

void Activity::SetSecrets(std::optional<ActivitySecrets> secrets) {
    auto const inside = enter(Op::ActivitySetter);
    secrets_ = std::move(secrets);
}

UserHandle::UserHandle() = default;

UserHandle::operator bool() const {
    Inside const inside("UserHandle::operator bool");
    return valid_;
}

std::string UserHandle::DisplayName() const {
    auto const inside = enter(Op::UserDisplayName);
    return displayName_;
}

std::string UserHandle::AvatarUrl(AvatarType, AvatarType) const {
    auto const inside = enter(Op::UserAvatarUrl);
    return avatarUrl_;
}

StatusType UserHandle::Status() const {
    auto const inside = enter(Op::UserStatus);
    return static_cast<StatusType>(status_);
}

RelationshipHandle::RelationshipHandle() = default;

RelationshipType RelationshipHandle::DiscordRelationshipType() const {
    auto const inside = enter(Op::RelationshipType);
    return static_cast<RelationshipType>(type_);
}

uint64_t RelationshipHandle::Id() const {
    auto const inside = enter(Op::RelationshipId);
    return id_;
}

std::optional<UserHandle> RelationshipHandle::User() const {
    auto const inside = enter(Op::RelationshipUser);
    return user_;
}

}  // namespace discordpp

#undef VELMORA_VALUE_SEMANTICS
