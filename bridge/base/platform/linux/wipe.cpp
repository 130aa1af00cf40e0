/*
 * Relies on explicit_bzero, because a plain memset could be optimised away.
 */
#include <string.h>

#include "bridge/base/platform.h"

namespace velmora_discord {

void wipeBytes(void* bytes, size_t size) noexcept { explicit_bzero(bytes, size); }

}  // namespace velmora_discord
