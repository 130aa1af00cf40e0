#include "bridge/sdk_lock.h"

namespace velmora_discord {
namespace {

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
std::atomic<std::thread::id> g_sdkHolder{};

std::shared_ptr<discordpp::Client> newClient() {
    // The deleter is in place before the client exists, so no path ends it outside.
    std::unique_ptr<discordpp::Client, EndInsideSdk> made(new discordpp::Client);
    return std::shared_ptr<discordpp::Client>(std::move(made));
}

}  // namespace velmora_discord
