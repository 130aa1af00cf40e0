#include "bridge/client/pump.h"

#include "bridge/client/due_work.h"

namespace velmora_discord {

struct CallbackClient::Held {
    std::shared_ptr<discordpp::Client> client;
    Held* next = nullptr;
};

namespace {

// What the running pump's callbacks let go of. One pump runs at a time, as
// it holds the SDK.
CallbackClient::Held* g_releaseAfterPump VELMORA_GUARDED_BY(g_sdkMutex) = nullptr;

// Releases them however the pump ends.
class ReleaseAfterPump {
public:
    ReleaseAfterPump() = default;
    ReleaseAfterPump(ReleaseAfterPump const&) = delete;
    ReleaseAfterPump& operator=(ReleaseAfterPump const&) = delete;
    ~ReleaseAfterPump() VELMORA_REQUIRES(g_sdkMutex) {
        while (CallbackClient::Held* const held = g_releaseAfterPump) {
            g_releaseAfterPump = held->next;
            delete held;
        }
    }
};

}  // namespace

void runCallbackPump() {
    ReleaseAfterPump const releasing;
    runDueWork();
    Discord_RunCallbacks();
}

CallbackClient::CallbackClient(std::weak_ptr<discordpp::Client> const& client) {
    // The node first: a failing allocation must not drop a reference just taken.
    auto held = std::make_unique<Held>();
    held->client = client.lock();
    if (held->client) {
        held_ = std::move(held);
    }
}

CallbackClient::~CallbackClient() {
    if (held_) {
        held_->next = g_releaseAfterPump;
        g_releaseAfterPump = held_.release();
    }
}

discordpp::Client* CallbackClient::operator->() const noexcept { return held_->client.get(); }

}  // namespace velmora_discord
