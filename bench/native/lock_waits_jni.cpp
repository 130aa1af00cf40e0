// Bench-only natives of net.quorvane.Velmora.discord.bench.LockWaits: how
// long a thread waits for the lock the library enters the SDK under, beside
// the platform's own mutex doing the same, in the same run. Each answers the
// waits of its trials in nanoseconds.
#include <jni.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "bridge/discord/sdk_lock.h"

namespace {

using Clock = std::chrono::steady_clock;

// Holds the lock without sleeping, as a pump that is busy does.
void busyFor(std::chrono::microseconds hold) {
    Clock::time_point const end = Clock::now() + hold;
    while (Clock::now() < end) {
    }
}

long long nanosBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(to - from).count();
}

// A waiter asleep on the lock while another thread holds it for hold: how
// long after the release it is inside.
template <class Lock>
std::vector<long long> handOffs(int trials, std::chrono::microseconds hold) {
    std::vector<long long> delays;
    Lock lock;
    for (int trial = 0; trial < trials; ++trial) {
        std::atomic<bool> waiting{false};
        Clock::time_point released;  // written before the release, read after the waiter's entry
        lock.lock();
        std::thread waiter([&] {
            waiting.store(true);
            lock.lock();
            Clock::time_point const inside = Clock::now();
            delays.push_back(nanosBetween(released, inside));
            lock.unlock();
        });
        while (!waiting.load()) {
        }
        busyFor(hold);
        released = Clock::now();
        lock.unlock();
        waiter.join();
    }
    return delays;
}

// One thread takes the lock again the moment it lets go, holding it for
// hold each time, as a game that pumps in a tight loop on a thread of its
// own; another thread comes by now and then: how long it waits to get in.
template <class Lock>
std::vector<long long> waitsBesideRetaker(int trials, std::chrono::microseconds hold) {
    std::vector<long long> waits;
    Lock lock;
    std::atomic<bool> stop{false};
    std::thread retaker([&] {
        while (!stop.load(std::memory_order_relaxed)) {
            lock.lock();
            busyFor(hold);
            lock.unlock();
        }
    });
    for (int trial = 0; trial < trials; ++trial) {
        // Arrivals spread over the re-taker's cycle.
        std::this_thread::sleep_for(std::chrono::microseconds(200 + 37 * (trial % 7)));
        Clock::time_point const arrived = Clock::now();
        lock.lock();
        Clock::time_point const inside = Clock::now();
        lock.unlock();
        waits.push_back(nanosBetween(arrived, inside));
    }
    stop.store(true);
    retaker.join();
    return waits;
}

jlongArray toJava(JNIEnv* env, std::vector<long long> const& nanos) {
    jlongArray const array = env->NewLongArray(static_cast<jsize>(nanos.size()));
    if (array != nullptr) {
        std::vector<jlong> const values(nanos.begin(), nanos.end());
        env->SetLongArrayRegion(array, 0, static_cast<jsize>(values.size()), values.data());
    }
    return array;
}

}  // namespace

extern "C" JNIEXPORT jlongArray JNICALL Java_net_quorvane_Velmora_discord_bench_LockWaits_handOffNanos(
    JNIEnv* env, jclass, jboolean sdkLock, jint trials, jlong holdMicros) {
    std::chrono::microseconds const hold(holdMicros);
    return toJava(env, sdkLock == JNI_TRUE ? handOffs<velmora_discord::SdkMutex>(trials, hold)
                                           : handOffs<std::mutex>(trials, hold));
}

extern "C" JNIEXPORT jlongArray JNICALL Java_net_quorvane_Velmora_discord_bench_LockWaits_besideRetakerNanos(
    JNIEnv* env, jclass, jboolean sdkLock, jint trials, jlong holdMicros) {
    std::chrono::microseconds const hold(holdMicros);
    return toJava(env, sdkLock == JNI_TRUE ? waitsBesideRetaker<velmora_discord::SdkMutex>(trials, hold)
                                           : waitsBesideRetaker<std::mutex>(trials, hold));
}
