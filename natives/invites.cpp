// The natives of invites and joins: an invite to a friend and its outcome,
// and the join secrets Discord delivers.
#include "presence/invites.h"
#include "bridge/discord/sdk_lock.h"
#include "bridge/jni/boundary.h"
#include "bridge/jni/java_strings.h"
#include "natives/natives.h"
#include "presence/join_secrets.h"
#include "presence/user_id.h"
#include "session/session.h"

using namespace velmora_discord;

JNIEXPORT jboolean JNICALL VELMORA_NATIVE(nativeSendActivityInvite)(JNIEnv* env, jobject, jstring userId) {
    return javaBoolean(guardNative(false, [&] {
        if (!sessionMayExist()) {
            return false;
        }
        std::optional<uint64_t> const recipient = parseUserId(jstrToUtf8(env, userId));
        SdkLock const sdk;
        Session* const session = currentSession();
        if (session == nullptr || !session->ready() || !recipient) {
            return false;
        }
        session->invite(*recipient);
        return true;
    }));
}

JNIEXPORT jstring JNICALL VELMORA_NATIVE(nativePollInviteResult)(JNIEnv* env, jobject) {
    return guardNative<jstring>(nullptr, [env]() -> jstring {
        std::optional<std::string> const outcome = takeInviteOutcome();
        return outcome ? toJavaUtf16(env, *outcome) : nullptr;
    });
}

JNIEXPORT jstring JNICALL VELMORA_NATIVE(nativePollJoinSecret)(JNIEnv* env, jobject) {
    return guardNative<jstring>(nullptr, [env]() -> jstring {
        std::optional<std::string> const joinSecret = takeJoinSecret();
        return joinSecret ? sdkBytesToJava(env, *joinSecret) : nullptr;
    });
}
