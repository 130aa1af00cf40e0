#include "bridge/sdk/sdk_mutex.h"

#include "bridge/base/platform.h"

namespace velmora_discord {

void SdkMutex::waitForTurn(uint32_t ticket) noexcept {
    for (uint32_t serving = nowServing_.load(); serving != ticket; serving = nowServing_.load()) {
        waitWhileEqual(nowServing_, serving, ticket);
    }
}

void SdkMutex::wakeTurn(uint32_t ticket) noexcept { wakeWaitersFor(nowServing_, ticket); }

}  // namespace velmora_discord
