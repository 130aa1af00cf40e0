// The status line the game shows, and its reader.
#include "bridge/boundary.h"
#include "bridge/natives.h"
#include "bridge/state.h"
#include "bridge/strings.h"

namespace velmora_discord {

bool socialStatus(uint64_t epoch, std::string_view text) {
    Lock socialLock(g_socialMutex);
    if (!isCurrentEpoch(epoch)) {
        return false;
    }
    g_socialStatus->assign(text);
    return true;
}

}  // namespace velmora_discord

using namespace velmora_discord;

JNIEXPORT jstring JNICALL VELMORA_NATIVE(nativeSocialStatus)(JNIEnv* env, jobject) {
    return guardNative<jstring>(nullptr, [env] {
        Lock socialLock(g_socialMutex);
        return toJavaUtf16(env, *g_socialStatus);
    });
}
