#include "bridge/state.h"

#include "bridge/status_texts.h"

namespace velmora_discord {
namespace {

std::atomic<uint64_t> g_clientEpoch{0};

}  // namespace

Mutex g_socialMutex;
Mutex g_joinMutex;
Mutex g_clientMutex;

NoDestructor<std::shared_ptr<discordpp::Client>> g_client;

NoDestructor<std::deque<std::string>> g_joinQueue;

NoDestructor<std::string> g_socialStatus{status_text::kNotSignedIn};
uint64_t g_appId = 0;
bool g_authorizing = false;
NoDestructor<std::string> g_inviteResult;
NoDestructor<Secret> g_refreshPending;
NoDestructor<std::optional<discordpp::Activity>> g_requestedPresence;

std::atomic<bool> g_joinSecretWaiting{false};
std::atomic<bool> g_inviteResultWaiting{false};
std::atomic<bool> g_refreshTokenWaiting{false};

uint64_t beginClientEpoch() { return g_clientEpoch.fetch_add(1, std::memory_order_relaxed) + 1; }

bool isCurrentEpoch(uint64_t epoch) noexcept { return g_clientEpoch.load(std::memory_order_relaxed) == epoch; }

ClientCopy copyClient() {
    Lock clientLock(g_clientMutex);
    return {*g_client, g_clientEpoch.load(std::memory_order_relaxed)};
}

}  // namespace velmora_discord
