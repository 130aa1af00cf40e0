#pragma once

#include <cstdint>

#include "discordpp.h"

namespace velmora_discord {

// Submits the activity the game last asked for again, to the client of epoch
// that has just become Ready: connecting clears presence set before.
void submitRequestedPresence(discordpp::Client& client, uint64_t epoch);

}  // namespace velmora_discord
