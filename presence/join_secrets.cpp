// Join secrets delivered by Discord, queued until the game polls them.
#include "presence/join_secrets.h"

#include "bridge/client/state.h"
#include "bridge/jni/boundary.h"
#include "bridge/jni/java_strings.h"
#include "bridge/jni/natives.h"

namespace velmora_discord {

void queueJoinSecret(uint64_t epoch, std::string joinSecret) {
    if (joinSecret.empty()) {
        return;
    }
    Lock joinLock(g_joinMutex);
    if (isCurrentEpoch(epoch)) {
        g_joinQueue->push_back(std::move(joinSecret));
        g_joinSecretWaiting.store(true, std::memory_order_release);
    }
}

}  // namespace velmora_discord

using namespace velmora_discord;

JNIEXPORT jstring JNICALL VELMORA_NATIVE(nativePollJoinSecret)(JNIEnv* env, jobject) {
    return guardNative<jstring>(nullptr, [env]() -> jstring {
        if (!g_joinSecretWaiting.load(std::memory_order_acquire)) {
            return nullptr;
        }
        std::string joinSecret;
        {
            Lock joinLock(g_joinMutex);
            if (g_joinQueue->empty()) {
                g_joinSecretWaiting.store(false, std::memory_order_relaxed);
                return nullptr;
            }
            joinSecret = std::move(g_joinQueue->front());
            g_joinQueue->pop_front();
            g_joinSecretWaiting.store(!g_joinQueue->empty(), std::memory_order_relaxed);
        }
        return sdkBytesToJava(env, joinSecret);
    });
}
