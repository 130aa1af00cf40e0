#include "bridge/state.h"

#include "bridge/status_texts.h"

namespace velmora_discord {

std::mutex g_clientMutex;
std::shared_ptr<discordpp::Client> g_client;

std::mutex g_joinMutex;
std::deque<std::string> g_joinQueue;
uint64_t g_joinGeneration = 0;

std::mutex g_socialMutex;
std::string g_socialStatus = status_text::kNotSignedIn;
uint64_t g_appId = 0;
bool g_authorizing = false;
std::string g_inviteResult;
std::string g_refreshPending;

std::atomic<bool> g_joinSecretWaiting{false};
std::atomic<bool> g_inviteResultWaiting{false};
std::atomic<bool> g_refreshTokenWaiting{false};

std::shared_ptr<discordpp::Client> copyClient() {
    Lock clientLock(g_clientMutex);
    return g_client;
}

}  // namespace velmora_discord
