// One thread inside the SDK at a time. The SDK promises no thread safety, so
// every call into it, every read of one of its values and every run of its
// pump holds g_sdkMutex; the callbacks a pump runs, and the SDK calls they
// make, run inside the pump's holding.
#pragma once

#include <atomic>
#include <memory>
#include <thread>

#include "bridge/state.h"
#include "discordpp.h"

namespace velmora_discord {

// The thread that holds g_sdkMutex; written by it alone, while it holds it,
// so a thread that reads its own id here holds the lock. An atomic rather
// than a thread_local: a shared library's thread_local costs a call on every
// access, and the pump takes this lock every frame.
extern std::atomic<std::thread::id> g_sdkHolder;

// Holds g_sdkMutex for the scope. Never taken again by a thread that holds it.
class VELMORA_SCOPED_CAPABILITY SdkLock {
public:
    SdkLock() VELMORA_ACQUIRE(g_sdkMutex) {
        g_sdkMutex.lock();
        g_sdkHolder.store(std::this_thread::get_id(), std::memory_order_relaxed);
    }
    SdkLock(SdkLock const&) = delete;
    SdkLock& operator=(SdkLock const&) = delete;
    ~SdkLock() VELMORA_RELEASE() {
        g_sdkHolder.store(std::thread::id(), std::memory_order_relaxed);
        g_sdkMutex.unlock();
    }
};

// Whether this thread holds g_sdkMutex.
inline bool insideSdk() noexcept {
    return g_sdkHolder.load(std::memory_order_relaxed) == std::this_thread::get_id();
}

// Tells the checker what the pump guarantees: a callback the SDK runs finds
// g_sdkMutex held for it by the pumping thread.
inline void runByThePump() VELMORA_ASSERT_CAPABILITY(g_sdkMutex) {}

// A new client. Whichever holder lets go of it last, it ends inside the SDK.
std::shared_ptr<discordpp::Client> newClient() VELMORA_REQUIRES(g_sdkMutex);

}  // namespace velmora_discord
