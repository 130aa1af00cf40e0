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
    g_joinQueue->deliver(epoch, std::move(joinSecret));
}

}  // namespace velmora_discord

using namespace velmora_discord;

JNIEXPORT jstring JNICALL VELMORA_NATIVE(nativePollJoinSecret)(JNIEnv* env, jobject) {
    return guardNative<jstring>(nullptr, [env]() -> jstring {
        std::optional<std::string> const joinSecret = g_joinQueue->take();
        return joinSecret ? sdkBytesToJava(env, *joinSecret) : nullptr;
    });
}
