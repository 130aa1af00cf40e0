// Makes and reads the binding's values, whose data only the simulator sees.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "discordpp.h"
#include "velmora_sim.h"

namespace velmora_sim {

struct AuthorizationRequest {
    std::optional<uint64_t> clientId;
    std::optional<std::string> scopes;
    std::optional<std::string> codeChallenge;
};

// What a ClientResult says, as Discord fills it.
struct ResultFields {
    discordpp::ErrorType type = discordpp::ErrorType::None;
    int32_t httpStatus = 0;
    int32_t errorCode = 0;
    std::string responseBody{};
    bool retryable = false;
    float retryAfter = 0;
};

// The failure an outcome scripts; std::nullopt for the healthy result.
std::optional<ResultFields> scriptedFailure(Outcome const& outcome);

struct Access {
    static discordpp::ClientResult result(ResultFields const& fields);
    static discordpp::AuthorizationCodeVerifier verifier(std::string text, std::string challenge);
    static discordpp::AuthorizationCodeChallenge challenge(std::string text);
    static std::string const& challengeText(discordpp::AuthorizationCodeChallenge const& challenge);
    static AuthorizationRequest request(discordpp::AuthorizationArgs const& args);
    static SubmittedActivity submitted(discordpp::Activity const& activity);
    static discordpp::RelationshipHandle relationship(Relationship const& scripted);
};

}  // namespace velmora_sim
