#include "bridge/base/wipe.h"

#include "bridge/base/platform.h"

namespace velmora_discord {

void wipe(std::string& secret) noexcept {
    size_t const length = secret.size();
    // Within the capacity, so nothing is allocated and nothing can throw.
    secret.resize(secret.capacity());
    wipeBytes(secret.data(), secret.size());
    secret.resize(length);
}

}  // namespace velmora_discord
