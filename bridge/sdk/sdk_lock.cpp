#include "bridge/sdk/sdk_lock.h"

namespace velmora_discord {

SdkMutex g_sdkMutex;

ClientCopy::~ClientCopy() {
    if (client_) {
        SdkLock const sdk;
        client_.reset();
    }
}

}  // namespace velmora_discord
