// The player's rich presence: built afresh from the game's arguments and
// kept, in the game's order, until Discord shows it.
#include "bridge/client/state.h"
#include "bridge/jni/boundary.h"
#include "bridge/jni/java_strings.h"
#include "bridge/jni/natives.h"
#include "bridge/discord/sdk_lock.h"
#include "presence/activity.h"
#include "presence/presence_queue.h"

using namespace velmora_discord;

JNIEXPORT void JNICALL VELMORA_NATIVE(nativeUpdatePresence)(JNIEnv* env, jobject, jstring details, jstring state,
                                                            jlong startTimestamp, jstring largeImage, jstring largeText,
                                                            jstring smallImage, jstring smallText, jstring partyId,
                                                            jint partySize, jint partyMax, jboolean partyPublic,
                                                            jstring joinSecret) {
    guardNative([&] {
        ClientCopy copy = copyClient();
        if (!copy) {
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
            EnteredClient const sdk(copy);
            requestPresence(copy, std::move(fitted));
        });
    });
}

JNIEXPORT void JNICALL VELMORA_NATIVE(nativeClearPresence)(JNIEnv*, jobject) {
    guardNative([] {
        ClientCopy copy = copyClient();
        if (!copy) {
            return;
        }
        EnteredClient const sdk(copy);
        requestPresence(copy, ClearPresence{});
    });
}
