/*
 * Treats the class's one pointer as an SRWLOCK; the assertion stops the build if size or alignment
 * differ.
 */
#include "platform_mutex.h"

#include <windows.h>

namespace velmora_discord {

static_assert(sizeof(SRWLOCK) == sizeof(void*) && alignof(SRWLOCK) == alignof(void*));

void PlatformMutex::lock() noexcept { AcquireSRWLockExclusive(reinterpret_cast<PSRWLOCK>(&srwlock_)); }

void PlatformMutex::unlock() noexcept { ReleaseSRWLockExclusive(reinterpret_cast<PSRWLOCK>(&srwlock_)); }

}  // namespace velmora_discord
