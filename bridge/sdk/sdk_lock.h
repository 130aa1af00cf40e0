// One thread inside the SDK at a time. The SDK promises no thread safety, so
// every call into it, every read of one of its values and every run of its
// pump holds g_sdkMutex; the callbacks a pump runs, and the SDK calls they
// make, run inside the pump's holding. A client's end is such a call too:
// every holder of one lets go of it inside the SDK.
#pragma once

#include "bridge/sdk/sdk_mutex.h"

namespace velmora_discord {

extern SdkMutex g_sdkMutex;

// Holds g_sdkMutex for the scope. Never taken again by a thread that holds it.
class VELMORA_SCOPED_CAPABILITY SdkLock {
public:
    SdkLock() VELMORA_ACQUIRE(g_sdkMutex) { g_sdkMutex.lock(); }
    SdkLock(SdkLock const&) = delete;
    SdkLock& operator=(SdkLock const&) = delete;
    ~SdkLock() VELMORA_RELEASE() { g_sdkMutex.unlock(); }
};

// Tells the checker what the pump guarantees: a callback the SDK runs finds
// g_sdkMutex held for it by the pumping thread.
inline void runByThePump() VELMORA_ASSERT_CAPABILITY(g_sdkMutex) {}

}  // namespace velmora_discord
