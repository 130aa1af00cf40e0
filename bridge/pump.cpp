#include "bridge/pump.h"

#include "bridge/due_work.h"

namespace velmora_discord {

struct CallbackClient::Held {
    std::shared_ptr<discordpp::Client> client;
    Held* next = nullptr;
};

namespace {

// Per pumping thread; plain values, so nothing runs at thread exit.
thread_local int t_pumpDepth = 0;
thread_local CallbackClient::Held* t_releaseAfterPump = nullptr;

class PumpScope {
public:
    PumpScope() noexcept { ++t_pumpDepth; }
    PumpScope(PumpScope const&) = delete;
    PumpScope& operator=(PumpScope const&) = delete;
    ~PumpScope() {
        if (--t_pumpDepth > 0) {
            return;
        }
        while (CallbackClient::Held* const held = t_releaseAfterPump) {
            t_releaseAfterPump = held->next;
            delete held;
        }
    }
};

}  // namespace

void runCallbackPump() {
    PumpScope const scope;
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
    if (held_ && t_pumpDepth > 0) {
        held_->next = t_releaseAfterPump;
        t_releaseAfterPump = held_.release();
    }
}

discordpp::Client* CallbackClient::operator->() const noexcept { return held_->client.get(); }

}  // namespace velmora_discord
