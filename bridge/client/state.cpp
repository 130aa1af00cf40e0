#include "bridge/client/state.h"

#include <atomic>

#include "bridge/client/due_work.h"

namespace velmora_discord {
namespace {

std::atomic<uint64_t> g_clientEpoch{0};

}  // namespace

constinit Mutex g_clientMutex;
constinit Mutex g_socialMutex;

NoDestructor<std::shared_ptr<discordpp::Client>> g_client;

uint64_t g_appId = 0;

NoDestructor<Mailbox<KeepNewest<Secret>>> g_refreshPending;
NoDestructor<Mailbox<KeepNewest<std::string>>> g_inviteResult;
NoDestructor<Mailbox<KeepAllInOrder<std::string>>> g_joinQueue;

uint64_t beginClientEpoch() {
    dropDueWork();
    uint64_t const epoch = g_clientEpoch.fetch_add(1, std::memory_order_relaxed) + 1;
    g_inviteResult->clear();
    g_joinQueue->clear();
    return epoch;
}

bool isCurrentEpoch(uint64_t epoch) noexcept { return g_clientEpoch.load(std::memory_order_relaxed) == epoch; }

ClientCopy::~ClientCopy() {
    if (client_) {
        SdkLock const sdk;
        client_.reset();
    }
}

ClientCopy copyClient() {
    Lock clientLock(g_clientMutex);
    return ClientCopy(*g_client, g_clientEpoch.load(std::memory_order_relaxed));
}

}  // namespace velmora_discord
