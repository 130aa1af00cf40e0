// Test-only: natives that misuse JNI on purpose, so a test can prove that the
// JVM's -Xcheck:jni reports reach the pattern the JUnit tests fail on.
#include <jni.h>

extern "C" {

JNIEXPORT void JNICALL Java_net_quorvane_Velmora_discord_testing_JniCheckCanary_callWithExceptionPending(JNIEnv* env,
                                                                                                         jclass) {
    jclass const thrown = env->FindClass("java/lang/IllegalStateException");
    env->ThrowNew(thrown, "canary");
    env->FindClass("java/lang/String");
    env->ExceptionClear();
}

JNIEXPORT void JNICALL Java_net_quorvane_Velmora_discord_testing_JniCheckCanary_exceedLocalCapacity(JNIEnv* env,
                                                                                                    jclass) {
    for (int made = 0; made < 40; ++made) {
        env->NewStringUTF("canary");
    }
}

}  // extern "C"
