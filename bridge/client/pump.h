// The SDK's callback pump, and the rule that no client ends inside one of
// its own callbacks: nothing in the binding promises that an SDK survives it.
#pragma once

#include <memory>

#include "bridge/client/state.h"
#include "discordpp.h"

namespace velmora_discord {

// Runs the SDK's callbacks on this thread; the clients they let go of are
// released after it returns.
void runCallbackPump() VELMORA_REQUIRES(g_sdkMutex);

// The strong reference a callback takes from its weak one for its work.
// Callbacks run only inside a pump, which holds the SDK; let go, the
// reference goes to that pump, which releases it once the SDK's callbacks
// have returned: another thread may have dropped every other reference
// meanwhile.
class CallbackClient {
public:
    explicit CallbackClient(std::weak_ptr<discordpp::Client> const& client);
    CallbackClient(CallbackClient const&) = delete;
    CallbackClient& operator=(CallbackClient const&) = delete;
    ~CallbackClient() VELMORA_REQUIRES(g_sdkMutex);

    explicit operator bool() const noexcept { return held_ != nullptr; }
    discordpp::Client* operator->() const noexcept VELMORA_REQUIRES(g_sdkMutex);
    discordpp::Client& operator*() const noexcept VELMORA_REQUIRES(g_sdkMutex) { return *operator->(); }

    struct Held;

private:
    // Allocated when the client is taken, so letting go never allocates.
    std::unique_ptr<Held> held_;
};

}  // namespace velmora_discord
