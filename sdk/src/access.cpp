#include "access.h"

#include <string>
#include <utility>

namespace velmora_sim {
namespace {

template <class Enum>
std::optional<int> numberOf(std::optional<Enum> const& value) {
    if (!value) {
        return std::nullopt;
    }
    return static_cast<int>(*value);
}

std::string describe(ResultFields const& fields) {
    using discordpp::ErrorType;
    switch (fields.type) {
        case ErrorType::None:
            return {};
        case ErrorType::NetworkError:
            return "network error: the user is offline or the request could not reach Discord";
        case ErrorType::HTTPError:
            return "HTTP error " + std::to_string(fields.httpStatus);
        case ErrorType::ClientDestroyed:
            return "the client was destroyed";
        case ErrorType::ValidationError:
            return "validation error";
        case ErrorType::Aborted:
            return "aborted";
        case ErrorType::AuthorizationFailed:
            return "authorization failed";
        default:
            return "error " + std::to_string(static_cast<int>(fields.type));
    }
}

}  // namespace

std::optional<ResultFields> scriptedFailure(Outcome const& outcome) {
    if (!outcome.failWith) {
        return std::nullopt;
    }
    return ResultFields{*outcome.failWith,    outcome.httpStatus, outcome.errorCode,
                        outcome.responseBody, outcome.retryable,  outcome.retryAfter};
}

discordpp::ClientResult Access::result(ResultFields const& fields) {
    discordpp::ClientResult made;
    made.type_ = fields.type;
    made.error_ = describe(fields);
    if (fields.type == discordpp::ErrorType::HTTPError) {
        made.status_ = static_cast<discordpp::HttpStatusCode>(fields.httpStatus);
        made.errorCode_ = fields.errorCode;
    }
    made.responseBody_ = fields.responseBody;
    made.retryable_ = fields.retryable;
    made.retryAfter_ = fields.retryAfter;
    return made;
}

discordpp::AuthorizationCodeVerifier Access::verifier(std::string text, std::string challenge) {
    discordpp::AuthorizationCodeVerifier made;
    made.verifier_ = std::move(text);
    made.challenge_ = std::move(challenge);
    return made;
}

discordpp::AuthorizationCodeChallenge Access::challenge(std::string text) {
    discordpp::AuthorizationCodeChallenge made;
    made.challenge_ = std::move(text);
    return made;
}

std::string const& Access::challengeText(discordpp::AuthorizationCodeChallenge const& challenge) {
    return challenge.challenge_;
}

AuthorizationRequest Access::request(discordpp::AuthorizationArgs const& args) {
    return AuthorizationRequest{args.clientId_, args.scopes_, args.codeChallenge_};
}

SubmittedActivity Access::submitted(discordpp::Activity const& activity) {
    SubmittedActivity seen;
    seen.type = numberOf(activity.type_);
    seen.supportedPlatforms = numberOf(activity.supportedPlatforms_);
    seen.details = activity.details_;
    seen.state = activity.state_;
    if (activity.timestamps_) {
        seen.hasTimestamps = true;
        seen.start = activity.timestamps_->start_;
    }
    if (activity.assets_) {
        seen.hasAssets = true;
        seen.largeImage = activity.assets_->largeImage_;
        seen.largeText = activity.assets_->largeText_;
        seen.smallImage = activity.assets_->smallImage_;
        seen.smallText = activity.assets_->smallText_;
    }
    if (activity.party_) {
        seen.hasParty = true;
        seen.partyId = activity.party_->id_;
        seen.partySize = activity.party_->currentSize_;
        seen.partyMax = activity.party_->maxSize_;
        seen.partyPrivacy = numberOf(activity.party_->privacy_);
    }
    if (activity.secrets_) {
        seen.hasSecrets = true;
        seen.joinSecret = activity.secrets_->join_;
    }
    return seen;
}

discordpp::RelationshipHandle Access::relationship(Relationship const& scripted) {
    discordpp::RelationshipHandle made;
    made.id_ = scripted.id;
    made.type_ = static_cast<int32_t>(scripted.type);
    if (scripted.hasUser) {
        discordpp::UserHandle user;
        user.valid_ = scripted.userValid;
        user.id_ = scripted.id;
        user.displayName_ = scripted.displayName;
        user.avatarUrl_ = scripted.avatarUrl;
        user.status_ = scripted.status;
        made.user_ = std::move(user);
    }
    return made;
}

}  // namespace velmora_sim
