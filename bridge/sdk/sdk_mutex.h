// The lock the SDK is entered under. The game's pump takes it every frame,
// so taking it when nobody else is inside is one atomic read-modify-write
// and letting it go one store. A thread that finds it held yields, then
// sleeps in growing steps of at most a millisecond until it gets in: SDK
// calls and pumps are short, and nothing then needs waking.
#pragma once

#include <atomic>

#include "bridge/base/thread_safety.h"

namespace velmora_discord {

class VELMORA_CAPABILITY("mutex") SdkMutex {
public:
    constexpr SdkMutex() noexcept = default;
    SdkMutex(SdkMutex const&) = delete;
    SdkMutex& operator=(SdkMutex const&) = delete;

    void lock() VELMORA_ACQUIRE() {
        if (held_.exchange(true, std::memory_order_acquire)) {
            lockHeld();
        }
    }

    void unlock() VELMORA_RELEASE() { held_.store(false, std::memory_order_release); }

private:
    void lockHeld() noexcept;

    std::atomic<bool> held_{false};
};

}  // namespace velmora_discord
