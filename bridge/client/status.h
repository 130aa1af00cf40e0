// The status line: always one of the fixed texts in status_texts.h. Written
// under g_socialMutex, where it changes with the state it reports; read
// without a lock, as the pointer to its text is published whole.
#pragma once

#include <cstdint>

#include "bridge/client/state.h"

namespace velmora_discord {

void showStatus(char const* text) VELMORA_REQUIRES(g_socialMutex);
char const* currentStatus() noexcept;

// Shows text on behalf of the client of epoch; false, and no change, once a
// newer client has taken over.
bool socialStatus(uint64_t epoch, char const* text) VELMORA_EXCLUDES(g_socialMutex);

}  // namespace velmora_discord
