#include "bridge/client/state.h"

#include "bridge/client/due_work.h"
#include "bridge/client/status_texts.h"

namespace velmora_discord {
namespace {

std::atomic<uint64_t> g_clientEpoch{0};
std::atomic<char const*> g_socialStatus{status_text::kNotSignedIn};

}  // namespace

Mutex g_socialMutex;
Mutex g_joinMutex;
Mutex g_clientMutex;

NoDestructor<std::shared_ptr<discordpp::Client>> g_client;

NoDestructor<std::deque<std::string>> g_joinQueue;

uint64_t g_appId = 0;
NoDestructor<std::string> g_inviteResult;
NoDestructor<Secret> g_refreshPending;

std::atomic<bool> g_joinSecretWaiting{false};
std::atomic<bool> g_inviteResultWaiting{false};
std::atomic<bool> g_refreshTokenWaiting{false};

uint64_t beginClientEpoch() {
    dropDueWork();
    return g_clientEpoch.fetch_add(1, std::memory_order_relaxed) + 1;
}

bool isCurrentEpoch(uint64_t epoch) noexcept { return g_clientEpoch.load(std::memory_order_relaxed) == epoch; }

ClientCopy copyClient() {
    Lock clientLock(g_clientMutex);
    return ClientCopy(*g_client, g_clientEpoch.load(std::memory_order_relaxed));
}

void showStatus(char const* text) { g_socialStatus.store(text, std::memory_order_release); }

char const* currentStatus() noexcept { return g_socialStatus.load(std::memory_order_acquire); }

bool socialStatus(uint64_t epoch, char const* text) {
    Lock socialLock(g_socialMutex);
    if (!isCurrentEpoch(epoch)) {
        return false;
    }
    showStatus(text);
    return true;
}

}  // namespace velmora_discord
