// One helper for every request the library tries again by itself: a road
// keeps what its request needs, with a Retry, in a value that knows how to
// send it again; after a failure a later try may get past, the pump sends it
// again once the wait the failure asks for has passed, for as long as the
// client it is for is the current one and lives.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <utility>

#include "bridge/client/due_work.h"
#include "bridge/client/pump.h"
#include "bridge/sdk/discord_failure.h"
#include "discordpp.h"

namespace velmora_discord {

// Whose request it is, and how often in a row it has failed.
struct Retry {
    std::weak_ptr<discordpp::Client> client;
    uint64_t epoch = 0;
    int failuresInARow = 0;

    // The wait before the next try after this failed one: what Discord
    // asked for, or the backoff.
    std::chrono::milliseconds delayAfter(discordpp::ClientResult const& failure) {
        return retryDelay(failure, ++failuresInARow);
    }
    // The wait before the next try after one that could not be sent at all.
    std::chrono::milliseconds delayAfterUnsent() { return backoffDelay(++failuresInARow); }
};

// A request: a copyable value with a Retry named retry and
// void sendAgain(discordpp::Client&), called from a pump inside the SDK.
template <class Request>
concept RetriedRequest = std::copy_constructible<Request> && requires(Request request, discordpp::Client& client) {
    { request.retry } -> std::convertible_to<Retry>;
    request.sendAgain(client);
};

// Sends request again from a pump once delay has passed, if its client is
// still the current one and alive then; otherwise it is dropped.
template <RetriedRequest Request>
void sendAgainAfter(std::chrono::milliseconds delay, Request request) VELMORA_EXCLUDES(g_socialMutex) {
    uint64_t const epoch = request.retry.epoch;
    scheduleDueWork(epoch, delay, [request = std::move(request)]() mutable {
        runByThePump();
        if (CallbackClient const client{request.retry.client}) {
            request.sendAgain(*client);
        }
    });
}

}  // namespace velmora_discord
