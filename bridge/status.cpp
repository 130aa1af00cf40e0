// The status line the game shows, and its reader.
#include "bridge/boundary.h"
#include "bridge/natives.h"
#include "bridge/state.h"
#include "bridge/strings.h"

namespace velmora_discord {

void socialStatus(std::string const& text) {
    Lock socialLock(g_socialMutex);
    g_socialStatus = text;
}

}  // namespace velmora_discord

using namespace velmora_discord;

JNIEXPORT jstring JNICALL VELMORA_NATIVE(nativeSocialStatus)(JNIEnv* env, jobject) {
    return guardNative<jstring>(nullptr, [env] {
        Lock socialLock(g_socialMutex);
        return toJavaUtf16(env, g_socialStatus);
    });
}
