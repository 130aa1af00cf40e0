#include "bridge/sdk/sdk_lock.h"

namespace velmora_discord {

constinit SdkMutex g_sdkMutex;

}  // namespace velmora_discord
