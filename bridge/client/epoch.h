// Which client the shared state belongs to. Each nativeInit and nativeShutdown
// begins a new epoch (state.h), which also drops the due work of the old one;
// every callback carries the epoch of the client it was issued for, and every
// write on behalf of a client happens only while its epoch is current,
// checked under the lock that guards the write. The epoch changes only while
// g_clientMutex and g_socialMutex are held, and before the mailboxes are
// emptied under their own locks, so holding any of those keeps the answer.
#pragma once

#include <cstdint>

namespace velmora_discord {

// Without one of those locks the answer may be stale at once: use it then
// only to skip work that a later check would refuse anyway.
bool isCurrentEpoch(uint64_t epoch) noexcept;

}  // namespace velmora_discord
