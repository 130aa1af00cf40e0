// The natives of the sign-in: the player's click on Connect, each new
// refresh token handed to the game, and the sign-out.
#include "auth/refresh_handoff.h"
#include "bridge/discord/sdk_lock.h"
#include "bridge/jni/boundary.h"
#include "bridge/jni/java_strings.h"
#include "natives/natives.h"
#include "session/session.h"

using namespace velmora_discord;

JNIEXPORT jboolean JNICALL VELMORA_NATIVE(nativeAuthorize)(JNIEnv*, jobject) {
    return javaBoolean(guardNative(false, [] {
        SdkLock const sdk;
        Session* const session = currentSession();
        return session != nullptr && session->click();
    }));
}

JNIEXPORT jboolean JNICALL VELMORA_NATIVE(nativeSignOut)(JNIEnv*, jobject) {
    return javaBoolean(guardNative(false, [] {
        SdkLock const sdk;
        Session* const session = currentSession();
        return session != nullptr && session->signOut();
    }));
}

JNIEXPORT jstring JNICALL VELMORA_NATIVE(nativeTakeRefreshToken)(JNIEnv* env, jobject) {
    return guardNative<jstring>(nullptr, [env]() -> jstring {
        std::optional<Secret> const token = takeRefreshToken();
        if (!token) {
            return nullptr;
        }
        jstring javaToken = nullptr;
        try {
            javaToken = sdkBytesToJava(env, token->text());
        } catch (...) {
        }
        if (javaToken == nullptr) {
            // No string for the game: the token stays its, unless a newer one came meanwhile.
            giveBackRefreshToken(*token);
        }
        return javaToken;
    });
}
