// Test-only: the one native a build of the library for the JVM tests adds to
// the twelve, so a test reaches a backoff, the presence's pace or a
// reconnect's limit without waiting it out. Never in a shipped library.
#include <jni.h>

#include <chrono>

#include "bridge/base/due_work.h"

extern "C" JNIEXPORT void JNICALL Java_net_quorvane_Velmora_discord_testing_Clocks_advanceLibrary(JNIEnv*, jclass,
                                                                                                  jlong millis) {
    velmora_discord::advanceDueClock(std::chrono::milliseconds(millis));
}
