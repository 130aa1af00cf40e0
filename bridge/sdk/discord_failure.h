// What a failed request tells: whether Discord refused it for good or a later
// try may get through, and when to try again.
#pragma once

#include <chrono>

#include "discordpp.h"

namespace velmora_discord {

// Discord refused the request, and the same request will never succeed:
// AuthorizationFailed, or an HTTP 4xx that is not retryable (a spent or
// unknown grant is HTTP 400 invalid_grant).
bool isRefusal(discordpp::ClientResult const& result);

// A failure a later try may get past: the network, anything Discord calls
// retryable (a rate limit among them), or an HTTP 5xx.
bool isTransient(discordpp::ClientResult const& result);

// How long to wait after the failuresInARow-th failure in a row: 1 s
// doubling up to 60 s.
std::chrono::milliseconds backoffDelay(int failuresInARow);

// The same, unless Discord asks for a wait of its own with RetryAfter.
std::chrono::milliseconds retryDelay(discordpp::ClientResult const& result, int failuresInARow);

}  // namespace velmora_discord
