#include "bridge/discord/discord_failure.h"

#include <algorithm>
#include <cmath>

namespace velmora_discord {
namespace {

using discordpp::ErrorType;

constexpr std::chrono::milliseconds kFirstDelay{1000};
constexpr std::chrono::milliseconds kLongestBackoff{60'000};
// A RetryAfter beyond this is not Discord's meaning; an hour bounds the wait.
constexpr float kLongestRetryAfterSeconds = 3600;

// The server gave up before it looked at the request, or asks for a slower pace.
constexpr int kRequestTimeout = 408;
constexpr int kTooManyRequests = 429;

int httpStatus(discordpp::ClientResult const& result) {
    return result.Type() == ErrorType::HTTPError ? static_cast<int>(result.Status()) : 0;
}

}  // namespace

FailureKind classify(discordpp::ClientResult const& failure) {
    switch (failure.Type()) {
        case ErrorType::NetworkError:
            return FailureKind::Transient;
        case ErrorType::ValidationError:
        case ErrorType::ClientNotReady:
        case ErrorType::Disabled:
        case ErrorType::AuthorizationFailed:
        case ErrorType::Aborted:
        case ErrorType::ClientDestroyed:
            return FailureKind::Final;
        default:
            break;
    }
    int const status = httpStatus(failure);
    if (failure.Retryable() || status == kRequestTimeout || status == kTooManyRequests ||
        (status >= 500 && status < 600)) {
        return FailureKind::Transient;
    }
    if (status >= 400 && status < 500) {
        return FailureKind::Final;
    }
    return FailureKind::Unclear;
}

std::chrono::milliseconds backoffDelay(int failuresInARow) {
    int const doublings = std::clamp(failuresInARow - 1, 0, 6);
    return std::min(kFirstDelay * (1 << doublings), kLongestBackoff);
}

std::chrono::milliseconds retryDelay(discordpp::ClientResult const& failure, int failuresInARow) {
    float const asked = failure.RetryAfter();
    if (std::isfinite(asked) && asked > 0) {
        return std::chrono::milliseconds(
            static_cast<long long>(std::ceil(std::min(asked, kLongestRetryAfterSeconds) * 1000.0F)));
    }
    return backoffDelay(failuresInARow);
}

}  // namespace velmora_discord
