// The natives of net.quorvane.Velmora.discord.SocialSdkBackend, the
// library's whole interface: the twelve, and nativeSignOut. The receiver is
// never read, so the game may declare them static or as instance methods.
#pragma once

#include <jni.h>

#define VELMORA_NATIVE(name) Java_net_quorvane_Velmora_discord_SocialSdkBackend_##name

extern "C" {

JNIEXPORT jboolean JNICALL VELMORA_NATIVE(nativeInit)(JNIEnv* env, jobject receiver, jlong applicationId,
                                                      jstring launchCommand, jstring savedRefreshToken);
JNIEXPORT void JNICALL VELMORA_NATIVE(nativeRunCallbacks)(JNIEnv* env, jobject receiver);
JNIEXPORT void JNICALL VELMORA_NATIVE(nativeShutdown)(JNIEnv* env, jobject receiver);
JNIEXPORT jstring JNICALL VELMORA_NATIVE(nativeSocialStatus)(JNIEnv* env, jobject receiver);
JNIEXPORT jboolean JNICALL VELMORA_NATIVE(nativeAuthorize)(JNIEnv* env, jobject receiver);
JNIEXPORT jstring JNICALL VELMORA_NATIVE(nativeTakeRefreshToken)(JNIEnv* env, jobject receiver);
JNIEXPORT void JNICALL VELMORA_NATIVE(nativeUpdatePresence)(JNIEnv* env, jobject receiver, jstring details,
                                                            jstring state, jlong startTimestamp, jstring largeImage,
                                                            jstring largeText, jstring smallImage, jstring smallText,
                                                            jstring partyId, jint partySize, jint partyMax,
                                                            jboolean partyPublic, jstring joinSecret);
JNIEXPORT void JNICALL VELMORA_NATIVE(nativeClearPresence)(JNIEnv* env, jobject receiver);
JNIEXPORT jboolean JNICALL VELMORA_NATIVE(nativeSendActivityInvite)(JNIEnv* env, jobject receiver, jstring userId);
JNIEXPORT jstring JNICALL VELMORA_NATIVE(nativePollInviteResult)(JNIEnv* env, jobject receiver);
JNIEXPORT jstring JNICALL VELMORA_NATIVE(nativePollJoinSecret)(JNIEnv* env, jobject receiver);
JNIEXPORT jobjectArray JNICALL VELMORA_NATIVE(nativeGetFriends)(JNIEnv* env, jobject receiver);
// Beyond the twelve: a game that does not declare it loses nothing else.
JNIEXPORT jboolean JNICALL VELMORA_NATIVE(nativeSignOut)(JNIEnv* env, jobject receiver);

}  // extern "C"

inline jboolean javaBoolean(bool value) { return value ? JNI_TRUE : JNI_FALSE; }
