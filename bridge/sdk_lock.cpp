#include "bridge/sdk_lock.h"

namespace velmora_discord {
namespace {

// Plain, so nothing runs at thread exit.
thread_local bool t_insideSdk = false;

// A client's end is a call into the SDK like any other.
struct EndInsideSdk {
    void operator()(discordpp::Client* client) const noexcept {
        if (insideSdk()) {
            delete client;
            return;
        }
        SdkLock const sdk;
        delete client;
    }
};

}  // namespace

Mutex g_sdkMutex;

SdkLock::SdkLock() {
    g_sdkMutex.lock();
    t_insideSdk = true;
}

SdkLock::~SdkLock() {
    t_insideSdk = false;
    g_sdkMutex.unlock();
}

bool insideSdk() noexcept { return t_insideSdk; }

std::shared_ptr<discordpp::Client> newClient() {
    // The deleter is in place before the client exists, so no path ends it outside.
    std::unique_ptr<discordpp::Client, EndInsideSdk> made(new discordpp::Client);
    return std::shared_ptr<discordpp::Client>(std::move(made));
}

}  // namespace velmora_discord
