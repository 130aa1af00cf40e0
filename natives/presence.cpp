// The natives of the player's rich presence.
#include "bridge/discord/sdk_lock.h"
#include "bridge/jni/boundary.h"
#include "bridge/jni/java_strings.h"
#include "natives/natives.h"
#include "presence/activity.h"
#include "session/session.h"

using namespace velmora_discord;

JNIEXPORT void JNICALL VELMORA_NATIVE(nativeUpdatePresence)(JNIEnv* env, jobject, jstring details, jstring state,
                                                            jlong startTimestamp, jstring largeImage, jstring largeText,
                                                            jstring smallImage, jstring smallText, jstring partyId,
                                                            jint partySize, jint partyMax, jboolean partyPublic,
                                                            jstring joinSecret) {
    guardNative([&] {
        if (!sessionMayExist()) {
            return;
        }
        // Braced initialisation converts the texts in argument order.
        PresenceArguments const presence{jstrToUtf8(env, details),
                                         jstrToUtf8(env, state),
                                         jstrToUtf8(env, largeImage),
                                         jstrToUtf8(env, largeText),
                                         jstrToUtf8(env, smallImage),
                                         jstrToUtf8(env, smallText),
                                         jstrToUtf8(env, partyId),
                                         jstrToUtf8(env, joinSecret),
                                         startTimestamp,
                                         partySize,
                                         partyMax,
                                         partyPublic == JNI_TRUE};
        reportingRegion("nativeUpdatePresence", [&] {
            FittedPresence fitted = fitPresence(presence);
            SdkLock const sdk;
            if (Session* const session = currentSession()) {
                session->askPresence(std::move(fitted));
            }
        });
    });
}

JNIEXPORT void JNICALL VELMORA_NATIVE(nativeClearPresence)(JNIEnv*, jobject) {
    guardNative([] {
        SdkLock const sdk;
        if (Session* const session = currentSession()) {
            session->askPresence(ClearPresence{});
        }
    });
}
