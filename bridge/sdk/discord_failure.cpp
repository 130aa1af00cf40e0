/*
 * Sorts a failed SDK result by error type, HTTP status and retry flag, and works out the wait
 * before another try; a result can fail both tests.
 */
#include "bridge/sdk/discord_failure.h"

#include <algorithm>
#include <cmath>

namespace velmora_discord {
namespace {

using discordpp::ErrorType;

constexpr std::chrono::milliseconds kFirstDelay{1000};
constexpr std::chrono::milliseconds kLongestBackoff{60'000};
// A RetryAfter beyond this is not Discord's meaning; an hour bounds the wait.
constexpr float kLongestRetryAfterSeconds = 3600;

// Zero for other error types, so no status range below matches them.
int httpStatus(discordpp::ClientResult const& result) {
    return result.Type() == ErrorType::HTTPError ? static_cast<int>(result.Status()) : 0;
}

}  // namespace

bool isRefusal(discordpp::ClientResult const& result) {
    if (result.Type() == ErrorType::AuthorizationFailed) {
        return true;
    }
    int const status = httpStatus(result);
    return status >= 400 && status < 500 && !result.Retryable();
}

bool isTransient(discordpp::ClientResult const& result) {
    int const status = httpStatus(result);
    return result.Type() == ErrorType::NetworkError || result.Retryable() || (status >= 500 && status < 600);
}

std::chrono::milliseconds backoffDelay(int failuresInARow) {
    // Counts of zero or less wait like the first failure; the sixth waits 32 s, and from the
    // seventh on 64 s is cut to 60 s.
    int const doublings = std::clamp(failuresInARow - 1, 0, 6);
    return std::min(kFirstDelay * (1 << doublings), kLongestBackoff);
}

std::chrono::milliseconds retryDelay(discordpp::ClientResult const& result, int failuresInARow) {
    float const asked = result.RetryAfter();
    // A NaN, infinite, zero or negative wait falls back to the backoff.
    if (std::isfinite(asked) && asked > 0) {
        // Capping first bounds the cast; rounding up turns 0.0015 s into 2 ms, not 1.
        return std::chrono::milliseconds(
            static_cast<long long>(std::ceil(std::min(asked, kLongestRetryAfterSeconds) * 1000.0F)));
    }
    return backoffDelay(failuresInARow);
}

}  // namespace velmora_discord
