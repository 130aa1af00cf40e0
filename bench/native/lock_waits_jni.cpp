// Bench-only natives of net.quorvane.Velmora.discord.bench.LockWaits: how
// long a thread waits for the lock the library enters the SDK under, and
// what a lock and unlock cost under contention, beside the platform's own
// mutex doing the same, in the same run. Waits are answered per trial in
// nanoseconds.
#include <jni.h>

#include <mutex>
#include <vector>

#include "bench/native/lock_scenarios.h"
#include "bridge/discord/sdk_lock.h"

namespace {

// The array's length is the vector's, so an empty result becomes an empty array; null comes back
// only when the allocation fails.
jlongArray toJava(JNIEnv* env, std::vector<long long> const& nanos) {
    jlongArray const array = env->NewLongArray(static_cast<jsize>(nanos.size()));
    // On failure NewLongArray leaves an OutOfMemoryError pending, so the copy is skipped and the
    // null returned for Java to raise it.
    if (array != nullptr) {
        // jlong may be a different type from long long, as it is long on 64-bit Linux, so the
        // values are converted one by one rather than the pointer cast.
        std::vector<jlong> const values(nanos.begin(), nanos.end());
        env->SetLongArrayRegion(array, 0, static_cast<jsize>(values.size()), values.data());
    }
    return array;
}

}  // namespace

// The lock type is a template argument: the flag picks one of two instantiations before the
// scenario starts, so no test of it falls inside a measured wait.
extern "C" JNIEXPORT jlongArray JNICALL Java_net_quorvane_Velmora_discord_bench_LockWaits_handOffNanos(
    JNIEnv* env, jclass, jboolean sdkLock, jint trials, jlong holdMicros) {
    // The hold comes in microseconds but the waits go back in nanoseconds: a holdMicros of 500 is
    // 500,000 in the answer's unit.
    std::chrono::microseconds const hold(holdMicros);
    return toJava(env, sdkLock == JNI_TRUE ? velmora_bench::handOffs<velmora_discord::SdkMutex>(trials, hold)
                                           : velmora_bench::handOffs<std::mutex>(trials, hold));
}

extern "C" JNIEXPORT jlongArray JNICALL Java_net_quorvane_Velmora_discord_bench_LockWaits_besideRetakerNanos(
    JNIEnv* env, jclass, jboolean sdkLock, jint trials, jlong holdMicros) {
    std::chrono::microseconds const hold(holdMicros);
    return toJava(env, sdkLock == JNI_TRUE ? velmora_bench::waitsBesideRetaker<velmora_discord::SdkMutex>(trials, hold)
                                           : velmora_bench::waitsBesideRetaker<std::mutex>(trials, hold));
}

extern "C" JNIEXPORT jlongArray JNICALL Java_net_quorvane_Velmora_discord_bench_LockWaits_frameWaitNanos(
    JNIEnv* env, jclass, jboolean sdkLock, jint trials, jboolean lowPriorityLoader) {
    bool const lowPriority = lowPriorityLoader == JNI_TRUE;
    return toJava(env, sdkLock == JNI_TRUE
                           ? velmora_bench::frameWaitsBehindPreempted<velmora_discord::SdkMutex>(trials, lowPriority)
                           : velmora_bench::frameWaitsBehindPreempted<std::mutex>(trials, lowPriority));
}

// Answers a single double, so unlike its siblings it needs no Java array and leaves the JNIEnv
// unused.
extern "C" JNIEXPORT jdouble JNICALL Java_net_quorvane_Velmora_discord_bench_LockWaits_nanosPerLock(JNIEnv*, jclass,
                                                                                                    jboolean sdkLock,
                                                                                                    jint threads,
                                                                                                    jlong millis) {
    std::chrono::milliseconds const duration(millis);
    return sdkLock == JNI_TRUE ? velmora_bench::nanosPerLock<velmora_discord::SdkMutex>(threads, duration)
                               : velmora_bench::nanosPerLock<std::mutex>(threads, duration);
}
