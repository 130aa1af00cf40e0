// What a failed request tells, as Discord documents its results: whether a
// later try may get past it, and when to try again.
#pragma once

#include <chrono>
#include <optional>
#include <string_view>

#include "discordpp.h"

namespace velmora_discord {

enum class FailureKind {
    // The same request will never succeed: its inputs failed validation, it
    // was aborted or its client destroyed, the authorization failed, or an
    // HTTP 4xx Discord does not call retryable.
    Final,
    // Final, and Discord refused the token or code itself: HTTP 400
    // invalid_grant, or 401. The grant it belongs to is no more.
    Refused,
    // A later try may get past it: the network, or anything Discord calls
    // retryable. Tried again after the wait Discord asks for (RetryAfter), or
    // the backoff.
    Transient,
    // "Temporarily disabled for stability reasons": tried again, no sooner
    // than a minute after.
    Disabled,
    // The client is not ready: tried again once it is Ready (or after the
    // backoff, so that a client that needs the request to become Ready is
    // not left waiting for good).
    NotReady,
    // An HTTP 408 or 5xx, or 429, that Discord does not call retryable, or
    // anything else: tried again a few times (kMostUnclearTries in all), then
    // final.
    Unclear,
};

FailureKind classify(discordpp::ClientResult const& failure);

// Writes "<call> failed (status=<the result's type>)" to the diagnostic
// stream: which call failed and how, nothing of what it carried.
void reportFailure(std::string_view call, discordpp::ClientResult const& failure) noexcept;

inline constexpr int kMostUnclearTries = 5;

// How long to wait after the failuresInARow-th failure in a row: 1 s
// doubling up to 60 s.
std::chrono::milliseconds backoffDelay(int failuresInARow);

// The failures in a row of one request, and the wait each asks for.
class Retries {
public:
    struct Verdict {
        FailureKind kind;
        // The wait before the next try; std::nullopt when the failure ends the
        // request (a final one, or an unclear one tried often enough).
        std::optional<std::chrono::milliseconds> wait;
        // The wait is Discord's own (RetryAfter, or a disabled feature's),
        // not a backoff an outage left: it holds when the client is next Ready.
        bool firm = false;
    };

    Verdict afterFailure(discordpp::ClientResult const& failure);
    // The wait after a try that never reached Discord (the SDK threw).
    std::chrono::milliseconds afterNotSent() { return backoffDelay(++failuresInARow_); }

private:
    int failuresInARow_ = 0;
    int unclearFailures_ = 0;
};

}  // namespace velmora_discord
