/*
 * Relies on SecureZeroMemory, because a plain memset could be optimised away.
 */
#include <windows.h>

#include "bridge/base/platform.h"

namespace velmora_discord {

void wipeBytes(void* bytes, size_t size) noexcept { SecureZeroMemory(bytes, size); }

}  // namespace velmora_discord
