#include "bridge/sdk/sdk_mutex.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace velmora_discord {
namespace {

// Most SDK calls are short: the other thread is often out after a few yields.
constexpr int kYields = 64;
constexpr std::chrono::microseconds kFirstSleep{20};
constexpr std::chrono::microseconds kLongestSleep{1000};

}  // namespace

void SdkMutex::lockHeld() noexcept {
    auto const getsIn = [this] {
        return !held_.load(std::memory_order_relaxed) && !held_.exchange(true, std::memory_order_acquire);
    };
    for (int yield = 0; yield < kYields; ++yield) {
        std::this_thread::yield();
        if (getsIn()) {
            return;
        }
    }
    for (auto sleep = kFirstSleep;; sleep = std::min(sleep * 2, kLongestSleep)) {
        std::this_thread::sleep_for(sleep);
        if (getsIn()) {
            return;
        }
    }
}

}  // namespace velmora_discord
