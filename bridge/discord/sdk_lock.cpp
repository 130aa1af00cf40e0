#include "bridge/discord/sdk_lock.h"

#include <chrono>

#include "bridge/base/platform.h"

namespace velmora_discord {
namespace {

// Most SDK calls and idle pumps are over within this: the thread next in
// line waits that long awake, so it is in the moment the holder lets go, and
// only then sleeps until it is woken.
constexpr std::chrono::microseconds kLongestSpin{50};
constexpr int kPausesBetweenClockReads = 32;

}  // namespace

bool SdkMutex::spinWhileNextInLine(uint32_t ticket) noexcept {
    auto const giveUpAt = std::chrono::steady_clock::now() + kLongestSpin;
    for (;;) {
        for (int pause = 0; pause < kPausesBetweenClockReads; ++pause) {
            uint32_t const serving = nowServing_.load(std::memory_order_acquire);
            if (serving == ticket) {
                return true;
            }
            if (serving != ticket - 1) {
                return false;
            }
            relaxCpu();
        }
        if (std::chrono::steady_clock::now() >= giveUpAt) {
            return false;
        }
    }
}

void SdkMutex::waitForTurn(uint32_t ticket) noexcept {
    if (spinWhileNextInLine(ticket)) {
        return;
    }
    for (uint32_t serving = nowServing_.load(); serving != ticket; serving = nowServing_.load()) {
        waitWhileEqual(nowServing_, serving, ticket);
    }
}

void SdkMutex::wakeTurn(uint32_t ticket) noexcept { wakeWaitersFor(nowServing_, ticket); }

constinit SdkMutex g_sdkMutex;

}  // namespace velmora_discord
