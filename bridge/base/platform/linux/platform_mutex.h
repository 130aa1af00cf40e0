// Linux: glibc's std::mutex is constant-initialised and needs no destroying.
#pragma once

#include <mutex>

namespace velmora_discord {

using PlatformMutex = std::mutex;

}  // namespace velmora_discord
