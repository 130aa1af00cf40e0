#include "bridge/discord/discord_failure.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "bridge/base/diagnostic.h"

namespace velmora_discord {
namespace {

using discordpp::ErrorType;

constexpr std::chrono::milliseconds kFirstDelay{1000};
constexpr std::chrono::milliseconds kLongestBackoff{60'000};
// A disabled feature comes back in its own time; a minute spares Discord.
constexpr std::chrono::milliseconds kDisabledWait{60'000};
// A RetryAfter beyond this is not Discord's meaning; an hour bounds the wait.
constexpr float kLongestRetryAfterSeconds = 3600;

constexpr int kBadRequest = 400;
constexpr int kUnauthorized = 401;
constexpr int kRequestTimeout = 408;
constexpr int kTooManyRequests = 429;
constexpr char kInvalidGrant[] = "invalid_grant";

int httpStatus(discordpp::ClientResult const& result) {
    return result.Type() == ErrorType::HTTPError ? static_cast<int>(result.Status()) : 0;
}

bool refusesTheGrant(discordpp::ClientResult const& failure, int status) {
    return status == kUnauthorized ||
           (status == kBadRequest && failure.ResponseBody().find(kInvalidGrant) != std::string::npos);
}

// What Discord asked for with RetryAfter, if it asked.
std::optional<std::chrono::milliseconds> askedWait(discordpp::ClientResult const& failure) {
    float const asked = failure.RetryAfter();
    if (!std::isfinite(asked) || asked <= 0) {
        return std::nullopt;
    }
    return std::chrono::milliseconds(
        static_cast<long long>(std::ceil(std::min(asked, kLongestRetryAfterSeconds) * 1000.0F)));
}

}  // namespace

FailureKind classify(discordpp::ClientResult const& failure) {
    switch (failure.Type()) {
        case ErrorType::NetworkError:
            return FailureKind::Transient;
        case ErrorType::Disabled:
            return FailureKind::Disabled;
        case ErrorType::ClientNotReady:
            return FailureKind::NotReady;
        case ErrorType::ValidationError:
        case ErrorType::AuthorizationFailed:
        case ErrorType::Aborted:
        case ErrorType::ClientDestroyed:
            return FailureKind::Final;
        default:
            break;
    }
    int const status = httpStatus(failure);
    if (refusesTheGrant(failure, status)) {
        return FailureKind::Refused;
    }
    if (failure.Retryable()) {
        return FailureKind::Transient;
    }
    bool const serverSide = status == kRequestTimeout || status == kTooManyRequests || (status >= 500 && status < 600);
    if (status >= 400 && status < 500 && !serverSide) {
        return FailureKind::Final;
    }
    return FailureKind::Unclear;
}

void reportFailure(std::string_view call, discordpp::ClientResult const& failure) noexcept {
    // The type's digits and the closing parenthesis, in one piece.
    char status[16];
    char* const digitsEnd = std::to_chars(status, status + sizeof status - 1, static_cast<int>(failure.Type())).ptr;
    *digitsEnd = ')';
    diagnostic(call, " failed (status=", std::string_view(status, static_cast<size_t>(digitsEnd + 1 - status)));
}

std::chrono::milliseconds backoffDelay(int failuresInARow) {
    int const doublings = std::clamp(failuresInARow - 1, 0, 6);
    return std::min(kFirstDelay * (1 << doublings), kLongestBackoff);
}

Retries::Verdict Retries::afterFailure(discordpp::ClientResult const& failure) {
    FailureKind const kind = classify(failure);
    switch (kind) {
        case FailureKind::Final:
        case FailureKind::Refused:
            return {kind, std::nullopt};
        case FailureKind::Unclear:
            if (++unclearFailures_ >= kMostUnclearTries) {
                return {kind, std::nullopt};
            }
            break;
        case FailureKind::Transient:
        case FailureKind::Disabled:
        case FailureKind::NotReady:
            break;
    }
    ++failuresInARow_;
    std::optional<std::chrono::milliseconds> const asked = askedWait(failure);
    std::chrono::milliseconds const wait = asked.value_or(backoffDelay(failuresInARow_));
    if (kind == FailureKind::Disabled) {
        return {kind, std::max(wait, kDisabledWait), true};
    }
    return {kind, wait, asked.has_value()};
}

}  // namespace velmora_discord
