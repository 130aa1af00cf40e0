// Join secrets delivered by Discord, queued until the game polls them.
#include "presence/join_secrets.h"

#include "bridge/boundary.h"
#include "bridge/natives.h"
#include "bridge/state.h"
#include "bridge/strings.h"

namespace velmora_discord {

uint64_t restartJoinQueue() {
    g_joinQueue.clear();
    return ++g_joinGeneration;
}

void queueJoinSecret(uint64_t clientGeneration, std::string joinSecret) {
    if (joinSecret.empty()) {
        return;
    }
    Lock joinLock(g_joinMutex);
    if (clientGeneration == g_joinGeneration) {
        g_joinQueue.push_back(std::move(joinSecret));
    }
}

}  // namespace velmora_discord

using namespace velmora_discord;

JNIEXPORT jstring JNICALL VELMORA_NATIVE(nativePollJoinSecret)(JNIEnv* env, jobject) {
    return guardNative<jstring>(nullptr, [env]() -> jstring {
        std::string joinSecret;
        {
            Lock joinLock(g_joinMutex);
            if (g_joinQueue.empty()) {
                return nullptr;
            }
            joinSecret = std::move(g_joinQueue.front());
            g_joinQueue.pop_front();
        }
        return sdkBytesToJava(env, joinSecret);
    });
}
