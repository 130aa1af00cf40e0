// The reader of the status line the game shows.
#include "bridge/client/state.h"
#include "bridge/jni/boundary.h"
#include "bridge/jni/natives.h"

using namespace velmora_discord;

// The texts are ASCII constants, so NewStringUTF takes them as they are.
JNIEXPORT jstring JNICALL VELMORA_NATIVE(nativeSocialStatus)(JNIEnv* env, jobject) {
    return env->NewStringUTF(currentStatus());
}
