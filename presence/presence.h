#pragma once

#include <cstdint>

#include "bridge/state.h"
#include "discordpp.h"

namespace velmora_discord {

// Submits the activity the game last asked for again, to the client of epoch
// that has just become Ready: connecting clears presence set before.
void submitRequestedPresence(discordpp::Client& client, uint64_t epoch) VELMORA_EXCLUDES(g_socialMutex);

}  // namespace velmora_discord
