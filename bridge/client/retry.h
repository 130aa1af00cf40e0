// One helper for every request the library tries again by itself: a road
// keeps what its request needs, with a Retry, in a value that knows how to
// send it again; after a failure a later try may get past, the pump sends it
// again once the wait the failure asks for has passed, for as long as the
// client it is for is the current one and lives.
#pragma once

#include <chrono>
#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "bridge/client/due_work.h"
#include "bridge/client/pump.h"
#include "bridge/discord/discord_failure.h"
#include "discordpp.h"

namespace velmora_discord {

// Whose request it is, and how often in a row it has failed.
struct Retry {
    std::weak_ptr<discordpp::Client> client;
    uint64_t epoch = 0;
    int failuresInARow = 0;
    int unclearFailures = 0;

    // After a failed try: the wait before the next one (what Discord asked
    // for, or the backoff), or std::nullopt when the failure is final, as a
    // failure of unclear kind is once it has been tried again often enough.
    std::optional<std::chrono::milliseconds> afterFailure(discordpp::ClientResult const& failure) {
        FailureKind const kind = classify(failure);
        if (kind == FailureKind::Final || (kind == FailureKind::Unclear && ++unclearFailures > kMostUnclearRetries)) {
            return std::nullopt;
        }
        return retryDelay(failure, ++failuresInARow);
    }
    // The wait before the next try after one that could not be sent at all,
    // or that failed with no result to read (a connection that dropped).
    std::chrono::milliseconds backoff() { return backoffDelay(++failuresInARow); }
};

// A request: a copyable value with a Retry named retry and
// void sendAgain(discordpp::Client&), called from a pump inside the SDK.
template <class Request>
concept RetriedRequest = std::copy_constructible<Request> && requires(Request request, discordpp::Client& client) {
    { request.retry } -> std::convertible_to<Retry>;
    request.sendAgain(client);
};

// Runs work(client) from a pump, inside the SDK, once delay has passed, if
// the client of epoch is still the current one and alive then; otherwise
// drops it. Every wait of the library's for a client goes through here.
template <class Work>
requires std::invocable<Work&, discordpp::Client&>
void runForClientAfter(std::weak_ptr<discordpp::Client> client, uint64_t epoch, std::chrono::milliseconds delay,
                       Work work) VELMORA_EXCLUDES(g_socialMutex) {
    scheduleDueWork(epoch, delay, [client = std::move(client), work = std::move(work)]() mutable {
        runByThePump();
        if (CallbackClient const entered{client}) {
            work(*entered);
        }
    });
}

// Sends request again from a pump once delay has passed, if its client is
// still the current one and alive then; otherwise it is dropped.
template <RetriedRequest Request>
void sendAgainAfter(std::chrono::milliseconds delay, Request request) VELMORA_EXCLUDES(g_socialMutex) {
    std::weak_ptr<discordpp::Client> client = request.retry.client;
    uint64_t const epoch = request.retry.epoch;
    runForClientAfter(std::move(client), epoch, delay,
                      [request = std::move(request)](discordpp::Client& entered) mutable {
                          // GCC takes no annotation on a mutable lambda, so the holding is asserted.
                          runByThePump();
                          request.sendAgain(entered);
                      });
}

}  // namespace velmora_discord
