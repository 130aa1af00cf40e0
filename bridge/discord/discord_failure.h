// What a failed request tells: whether Discord refused it for good, a later
// try may get past it, or neither is known; and when to try again.
#pragma once

#include <chrono>

#include "discordpp.h"

namespace velmora_discord {

enum class FailureKind {
    // The same request will never succeed: the inputs failed validation, the
    // client cannot make it, Discord refused the grant or the authorization
    // (an HTTP 4xx that is not retryable and not 408), or it was aborted or
    // its client destroyed.
    Final,
    // A later try may get past it: the network, anything Discord calls
    // retryable, a timeout (HTTP 408), a rate limit (429), its server (5xx).
    Transient,
    // Neither: tried again a few times, then given up (kMostUnclearRetries).
    Unclear,
};

FailureKind classify(discordpp::ClientResult const& failure);

// How many times a failure of unclear kind is tried again before it counts as final.
inline constexpr int kMostUnclearRetries = 5;

// How long to wait after the failuresInARow-th failure in a row: 1 s
// doubling up to 60 s.
std::chrono::milliseconds backoffDelay(int failuresInARow);

// The same, unless Discord asks for a wait of its own with RetryAfter.
std::chrono::milliseconds retryDelay(discordpp::ClientResult const& failure, int failuresInARow);

}  // namespace velmora_discord
